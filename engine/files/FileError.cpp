// File errors for users: the full path of the file and the system's reason.
#include "FileError.h"

#include "EngineError.h"

#include <cstring>
#include <string>

namespace vossik {

std::filesystem::path FullPath(const std::filesystem::path& FileName)
{
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(FileName, Error);
    return Error ? FileName : Absolute.lexically_normal();
}

void ThrowFileError(const char* Action, const std::filesystem::path& FileName, int Error)
{
    throw Exception(std::string("Cannot ") + Action + " file \"" + FullPath(FileName).string() + "\". " +
                    std::strerror(Error));
}

} // namespace vossik
