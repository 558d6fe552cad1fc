// Saves a file so that it holds either its complete new content or, after any failure, its old one.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace vossik {

// Writes the parts, in order, as the whole new content of FileName. A regular file (or a new one)
// is written beside the target under a temporary name, flushed to disk and renamed over it, keeping
// the old file's permission bits; devices and pipes are written in place. Failures throw Exception
// naming the full path and the system's reason; no temporary file outlives the call.
void SaveFileContents(const std::filesystem::path& FileName, std::initializer_list<std::string_view> Parts);

} // namespace vossik
