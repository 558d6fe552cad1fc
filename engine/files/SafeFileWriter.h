// Saves a file so that it holds either its complete new content or, after any failure, its old one.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace vossik {

// Writes the parts, in order, as the whole new content of FileName. A regular file (or a new one)
// is written beside the target under a temporary name, flushed to disk and renamed over it, keeping
// the old file's permission bits; devices and pipes are written in place. Failures throw Exception
// naming the full path and the system's reason; no temporary file outlives the call.
void SaveFileContents(const std::filesystem::path& FileName, std::initializer_list<std::string_view> Parts);

// Saves like SaveFileContents, for writers that open a file by name: Write receives the path to write the
// whole new content to (the temporary file, or the target itself for devices and pipes) and throws on
// failure. Whatever it wrote is flushed to disk before the rename.
void SaveFileThrough(const std::filesystem::path& FileName, const std::function<void(const std::filesystem::path& Path)>& Write);

} // namespace vossik
