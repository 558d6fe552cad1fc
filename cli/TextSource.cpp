// The text to encode, from the TEXT argument, a file or standard input, within the engine's limit.
#include "TextSource.h"

#include "FileError.h"
#include "MorseEngine.h"
#include "TextDecoding.h"

#include <cerrno>
#include <cstdio>
#include <istream>
#include <memory>

namespace vossik {

namespace {

// No unit takes more than three bytes (UTF-8 in the BMP); a byte order mark and a final CR LF add five.
// More bytes than this cannot decode to a text of MaxMorseTextLength units.
constexpr std::size_t MaxTextBytes = 3 * std::size_t{MaxMorseTextLength} + 5;

[[noreturn]] void ThrowTooLong()
{
    throw Exception("The text is too long to encode. The limit is " + std::to_string(MaxMorseTextLength) +
                    " characters.");
}

// Reads chunks until ReadChunk returns 0, but never much beyond MaxTextBytes: an endless source
// such as /dev/zero is refused as soon as it has given more.
template <typename TReadChunk>
std::string ReadBounded(TReadChunk ReadChunk)
{
    std::string Bytes;
    char Buffer[65536];
    while (const std::size_t Read = ReadChunk(Buffer, sizeof Buffer)) {
        Bytes.append(Buffer, Read);
        if (Bytes.size() > MaxTextBytes)
            ThrowTooLong();
    }
    return Bytes;
}

std::string ReadFileBytes(const std::string& FileName)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"), &std::fclose);
    if (!File)
        ThrowFileError("read", FileName, errno);
    std::string Bytes = ReadBounded([&File](char* Buffer, std::size_t Size) {
        return std::fread(Buffer, 1, Size, File.get());
    });
    if (std::ferror(File.get()))
        ThrowFileError("read", FileName, errno);
    return Bytes;
}

std::string ReadStreamBytes(std::istream& In)
{
    std::string Bytes = ReadBounded([&In](char* Buffer, std::size_t Size) {
        In.read(Buffer, static_cast<std::streamsize>(Size));
        return static_cast<std::size_t>(In.gcount());
    });
    if (In.bad())
        throw Exception("Cannot read the standard input.");
    return Bytes;
}

// Only an LF ends a line here: a final lone CR stays, as it would for any other Unix text tool.
void DropFinalLineBreak(std::u16string& Text)
{
    if (Text.ends_with(u"\r\n"))
        Text.resize(Text.size() - 2);
    else if (Text.ends_with(u'\n'))
        Text.pop_back();
}

} // namespace

std::u16string ReadText(const std::optional<std::string>& Argument, const std::string& InputFile, std::istream& In)
{
    std::u16string Text;
    if (Argument) {
        Text = DecodeUtf8(*Argument);
    } else {
        const bool Standard = InputFile.empty() || InputFile == StandardStreamName;
        Text = DecodeText(Standard ? ReadStreamBytes(In) : ReadFileBytes(InputFile));
        DropFinalLineBreak(Text);
    }
    if (Text.size() > static_cast<std::size_t>(MaxMorseTextLength))
        ThrowTooLong();
    return Text;
}

} // namespace vossik
