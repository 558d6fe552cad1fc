// The text to encode or decode, from the TEXT argument, a file or standard input, within a limit.
#include "TextSource.h"

#include "MorseEngine.h"
#include "TextDecoding.h"

#include <cerrno>
#include <cstdio>
#include <istream>
#include <memory>

namespace vossik {

namespace {

// No unit takes more than three bytes (UTF-8 in the BMP); a byte order mark and a final CR LF add five.
// More bytes than this cannot decode to a text within the limit.
std::size_t MaxTextBytes(const TTextLimit& Limit)
{
    return 3 * Limit.Length + 5;
}

[[noreturn]] void ThrowTooLong(const TTextLimit& Limit)
{
    throw Exception(std::string("The text is too long to ") + Limit.Purpose + ". The limit is " +
                    std::to_string(Limit.Length) + " characters.");
}

// Reads chunks until ReadChunk returns 0, but never much beyond the limit's bytes: an endless source
// such as /dev/zero is refused as soon as it has given more.
template <typename TReadChunk>
std::string ReadBounded(const TTextLimit& Limit, TReadChunk ReadChunk)
{
    std::string Bytes;
    char Buffer[65536];
    while (const std::size_t Read = ReadChunk(Buffer, sizeof Buffer)) {
        Bytes.append(Buffer, Read);
        if (Bytes.size() > MaxTextBytes(Limit))
            ThrowTooLong(Limit);
    }
    return Bytes;
}

std::string ReadFileBytes(const std::string& FileName, const TTextLimit& Limit)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> File(std::fopen(FileName.c_str(), "rb"), &std::fclose);
    if (!File)
        ThrowFileError("read", FileName, errno);
    std::string Bytes = ReadBounded(Limit, [&File](char* Buffer, std::size_t Size) {
        return std::fread(Buffer, 1, Size, File.get());
    });
    if (std::ferror(File.get()))
        ThrowFileError("read", FileName, errno);
    return Bytes;
}

std::string ReadStreamBytes(std::istream& In, const TTextLimit& Limit)
{
    std::string Bytes = ReadBounded(Limit, [&In](char* Buffer, std::size_t Size) {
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

std::u16string ReadText(const std::optional<std::string>& Argument, const std::string& InputFile, std::istream& In,
                        const TTextLimit& Limit)
{
    std::u16string Text;
    if (Argument) {
        Text = DecodeUtf8(*Argument);
    } else {
        const bool Standard = InputFile.empty() || InputFile == StandardStreamName;
        Text = DecodeText(Standard ? ReadStreamBytes(In, Limit) : ReadFileBytes(InputFile, Limit));
        DropFinalLineBreak(Text);
    }
    if (Text.size() > Limit.Length)
        ThrowTooLong(Limit);
    return Text;
}

bool IsBlankText(std::u16string_view Text)
{
    for (const char16_t Unit : Text)
        if (Unit > u' ')
            return false;
    return true;
}

} // namespace vossik
