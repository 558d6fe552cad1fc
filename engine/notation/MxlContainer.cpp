// The .mxl container built in memory by libzip: stored media type, deflated container and score.
#include "MxlContainer.h"

#include "EngineError.h"

#include <zip.h>

#include <ctime>
#include <memory>

namespace vossik {

namespace {

constexpr std::string_view MediaType = "application/vnd.recordare.musicxml";
constexpr std::string_view ContainerXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n  <rootfiles>\n"
    "    <rootfile full-path=\"score.musicxml\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
    "  </rootfiles>\n</container>\n";

// 1 January 1980, the earliest a zip time stamp can say, in local time as zip stamps are read.
std::time_t FixedTimeStamp()
{
    std::tm Time{};
    Time.tm_year = 80;
    Time.tm_mday = 1;
    Time.tm_isdst = -1;
    return std::mktime(&Time);
}

[[noreturn]] void ThrowZipError(zip_error_t* Error)
{
    const std::string Reason = zip_error_strerror(Error);
    throw Exception("Cannot build the compressed sheet music (" + Reason + ").");
}

// An error record of libzip's, released on every way out.
struct TZipError {
    zip_error_t Error;
    TZipError() { zip_error_init(&Error); }
    TZipError(const TZipError&) = delete;
    TZipError& operator=(const TZipError&) = delete;
    ~TZipError() { zip_error_fini(&Error); }
};

struct TSourceFree {
    void operator()(zip_source_t* Source) const { zip_source_free(Source); }
};
using TSource = std::unique_ptr<zip_source_t, TSourceFree>;

struct TArchiveDiscard {
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
using TArchive = std::unique_ptr<zip_t, TArchiveDiscard>;

void AddEntry(zip_t* Archive, const char* Name, std::string_view Data, bool Deflated, std::time_t Stamp)
{
    zip_source_t* Source = zip_source_buffer(Archive, Data.data(), Data.size(), 0);
    if (!Source)
        ThrowZipError(zip_get_error(Archive));
    const zip_int64_t Index = zip_file_add(Archive, Name, Source, ZIP_FL_ENC_UTF_8);
    if (Index < 0) {
        zip_source_free(Source); // only a failed add leaves the source with the caller
        ThrowZipError(zip_get_error(Archive));
    }
    const auto Entry = static_cast<zip_uint64_t>(Index);
    if (zip_set_file_compression(Archive, Entry, Deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9) != 0 ||
        zip_file_set_mtime(Archive, Entry, Stamp, 0) != 0)
        ThrowZipError(zip_get_error(Archive));
}

// The whole content of a source that holds a finished archive.
std::string ReadAll(zip_source_t* Source)
{
    zip_stat_t Stat;
    zip_stat_init(&Stat);
    if (zip_source_stat(Source, &Stat) != 0 || !(Stat.valid & ZIP_STAT_SIZE) || zip_source_open(Source) != 0)
        ThrowZipError(zip_source_error(Source));
    std::string Bytes(Stat.size, '\0');
    const zip_int64_t Read = zip_source_read(Source, Bytes.data(), Bytes.size());
    zip_source_close(Source);
    if (Read < 0 || static_cast<zip_uint64_t>(Read) != Stat.size)
        ThrowZipError(zip_source_error(Source));
    return Bytes;
}

} // namespace

std::string BuildMxlContainer(std::string_view Score)
{
    TZipError Error;
    // The archive is written into this buffer source, which outlives the archive to be read back.
    TSource Buffer(zip_source_buffer_create(nullptr, 0, 0, &Error.Error));
    if (!Buffer)
        ThrowZipError(&Error.Error);
    TArchive Archive(zip_open_from_source(Buffer.get(), ZIP_TRUNCATE, &Error.Error));
    if (!Archive)
        ThrowZipError(&Error.Error);
    zip_source_keep(Buffer.get());
    const std::time_t Stamp = FixedTimeStamp();
    AddEntry(Archive.get(), "mimetype", MediaType, false, Stamp);
    AddEntry(Archive.get(), "META-INF/container.xml", ContainerXml, true, Stamp);
    AddEntry(Archive.get(), "score.musicxml", Score, true, Stamp);
    if (zip_close(Archive.get()) != 0)
        ThrowZipError(zip_get_error(Archive.get()));
    Archive.release(); // closed: zip_close freed it
    return ReadAll(Buffer.get());
}

} // namespace vossik
