// Saves a file so that it holds either its complete new content or, after any failure, its old one.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace vossik {

// Writes the parts, in order, as the whole new content of FileName, through a TFileTransaction of this
// one file: a regular file (or a new one) is written beside the target without a name, flushed to disk
// and moved over it, keeping the old file's permission bits; devices and pipes get the content once it
// is complete. Failures throw Exception naming the full path and the system's reason; no temporary file
// outlives the call.
void SaveFileContents(const std::filesystem::path& FileName, std::initializer_list<std::string_view> Parts);

// Saves like SaveFileContents, for writers of their own: Write receives the descriptor to write the whole
// new content to (open for reading and writing, at offset 0; it must not close it) and throws on failure.
void SaveFileThrough(const std::filesystem::path& FileName, const std::function<void(int Fd)>& Write);

// Writes the parts to Fd, in order; throws Exception naming Shown and the system's reason.
void WriteParts(int Fd, std::initializer_list<std::string_view> Parts, const std::filesystem::path& Shown);

} // namespace vossik
