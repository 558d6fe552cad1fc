// A plain zip archive (no extensions, no encryption) with stored or deflated entries, compressed by zlib.
#include "ZipArchive.h"

#include "EngineError.h"

#include <zlib.h>

#include <cstdint>
#include <limits>

namespace vossik {

namespace {

constexpr std::uint16_t VersionNeeded = 20; // deflate
constexpr std::uint16_t Stored = 0, Deflate = 8;
constexpr std::uint16_t DosDate1980 = (1 << 5) | 1; // 1 January 1980, the earliest a zip date can say

void WriteLE16(std::string& Out, std::uint16_t Value)
{
    Out.push_back(static_cast<char>(Value & 0xFF));
    Out.push_back(static_cast<char>(Value >> 8));
}

void WriteLE32(std::string& Out, std::uint32_t Value)
{
    WriteLE16(Out, static_cast<std::uint16_t>(Value & 0xFFFF));
    WriteLE16(Out, static_cast<std::uint16_t>(Value >> 16));
}

std::uint32_t ZipSize(std::size_t Size)
{
    if (Size > std::numeric_limits<std::uint32_t>::max())
        throw ERangeError("The sheet music is too large for a compressed file.");
    return static_cast<std::uint32_t>(Size);
}

// Raw deflate data, without the zlib header and checksum, as zip stores it.
std::string DeflateRaw(std::string_view Data)
{
    z_stream Stream{};
    if (deflateInit2(&Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw Exception("Cannot start the compression: out of memory.");
    struct TEnd {
        z_stream& Stream;
        ~TEnd() { deflateEnd(&Stream); }
    } End{Stream};
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    Stream.avail_in = ZipSize(Data.size());
    // In pieces, so a large score is not held twice over while it is compressed.
    std::string Out;
    Bytef Piece[1 << 16];
    for (int Result = Z_OK; Result != Z_STREAM_END;) {
        Stream.next_out = Piece;
        Stream.avail_out = sizeof Piece;
        Result = deflate(&Stream, Z_FINISH);
        if (Result != Z_OK && Result != Z_STREAM_END)
            throw Exception("Cannot compress the sheet music.");
        Out.append(reinterpret_cast<const char*>(Piece), sizeof Piece - Stream.avail_out);
    }
    return Out;
}

// The fields that the local header and the central directory share, from "version needed" to the extra length.
void WriteEntryFields(std::string& Out, const TZipEntry& Entry, std::uint32_t Crc, std::size_t PackedSize)
{
    WriteLE16(Out, VersionNeeded);
    WriteLE16(Out, 0); // flags
    WriteLE16(Out, Entry.Deflated ? Deflate : Stored);
    WriteLE16(Out, 0); // time 00:00
    WriteLE16(Out, DosDate1980);
    WriteLE32(Out, Crc);
    WriteLE32(Out, ZipSize(PackedSize));
    WriteLE32(Out, ZipSize(Entry.Data.size()));
    WriteLE16(Out, static_cast<std::uint16_t>(Entry.Name.size()));
    WriteLE16(Out, 0); // extra field length
}

} // namespace

std::string BuildZipArchive(const std::vector<TZipEntry>& Entries)
{
    std::string Archive, Directory;
    for (const TZipEntry& Entry : Entries) {
        const std::uint32_t Crc = static_cast<std::uint32_t>(
            crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(Entry.Data.data()), Entry.Data.size()));
        const std::string Packed = Entry.Deflated ? DeflateRaw(Entry.Data) : std::string();
        const std::string_view Contents = Entry.Deflated ? std::string_view(Packed) : Entry.Data;
        const std::uint32_t Offset = ZipSize(Archive.size());

        WriteLE32(Archive, 0x04034B50); // local file header
        WriteEntryFields(Archive, Entry, Crc, Contents.size());
        Archive += Entry.Name;
        Archive += Contents;

        WriteLE32(Directory, 0x02014B50); // central directory header
        WriteLE16(Directory, VersionNeeded); // made by: MS-DOS attributes, version 2.0
        WriteEntryFields(Directory, Entry, Crc, Contents.size());
        WriteLE16(Directory, 0); // comment length
        WriteLE16(Directory, 0); // disk number
        WriteLE16(Directory, 0); // internal attributes
        WriteLE32(Directory, 0); // external attributes
        WriteLE32(Directory, Offset);
        Directory += Entry.Name;
    }
    const std::uint32_t DirectoryOffset = ZipSize(Archive.size());
    Archive += Directory;
    WriteLE32(Archive, 0x06054B50); // end of central directory
    WriteLE16(Archive, 0);          // this disk
    WriteLE16(Archive, 0);          // the directory's disk
    WriteLE16(Archive, static_cast<std::uint16_t>(Entries.size()));
    WriteLE16(Archive, static_cast<std::uint16_t>(Entries.size()));
    WriteLE32(Archive, ZipSize(Directory.size()));
    WriteLE32(Archive, DirectoryOffset);
    WriteLE16(Archive, 0); // comment length
    ZipSize(Archive.size());
    return Archive;
}

} // namespace vossik
