// A zip archive built in memory: the container of compressed MusicXML files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vossik {

struct TZipEntry {
    std::string_view Name; // ASCII, with "/" between folders
    std::string_view Data;
    bool Deflated;         // false: stored as it is
};

// The archive's bytes: the entries in order, then the central directory. Every entry carries the same
// time stamp (1 January 1980), so equal input gives equal bytes. Throws ERangeError for an entry or
// archive beyond the 4 GiB that a zip file without extensions can hold.
std::string BuildZipArchive(const std::vector<TZipEntry>& Entries);

} // namespace vossik
