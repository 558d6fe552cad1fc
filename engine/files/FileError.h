// File errors for users: the full path of the file and the system's reason.
#pragma once

#include <filesystem>

namespace vossik {

// The absolute, normalised form of FileName, as users see it in messages.
std::filesystem::path FullPath(const std::filesystem::path& FileName);

// Throws Exception with the message: Cannot <Action> file "<full path>". <reason for Error>
[[noreturn]] void ThrowFileError(const char* Action, const std::filesystem::path& FileName, int Error);

} // namespace vossik
