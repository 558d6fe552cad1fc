// The extension of a file name, lower case and without the dot, for choosing a file type by name.
#include "FileExtension.h"

#include <algorithm>
#include <cctype>

namespace vossik {

std::string LowerCaseExtension(const std::filesystem::path& FileName)
{
    std::string Extension = FileName.extension().string();
    if (!Extension.empty())
        Extension.erase(0, 1);
    std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                   [](unsigned char Ch) { return static_cast<char>(std::tolower(Ch)); });
    return Extension;
}

} // namespace vossik
