// The extension of a file name as the writers compare it: lower case, without the dot.
#pragma once

#include <filesystem>
#include <string>

namespace vossik {

// "flac" for "Song.FLAC", empty for a name without an extension.
std::string LowerCaseExtension(const std::filesystem::path& FileName);

} // namespace vossik
