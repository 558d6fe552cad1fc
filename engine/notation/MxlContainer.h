// The compressed MusicXML container (.mxl): a zip archive of the score, written through libzip.
#pragma once

#include <string>
#include <string_view>

namespace vossik {

// The bytes of an .mxl file holding Score: the media type first and stored (so a reader can tell the
// type from the file's start), META-INF/container.xml naming the score, then the score, both deflated.
// Every entry carries the same time stamp (1 January 1980), so equal scores give equal bytes. Throws
// Exception with libzip's reason when the archive cannot be built (a score beyond what zip holds).
std::string BuildMxlContainer(std::string_view Score);

} // namespace vossik
