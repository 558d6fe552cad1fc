// Text bytes decoded into the UTF-16 text the engine works on, and that text encoded back as UTF-8.
#include "TextDecoding.h"

#include "MorseEngine.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <memory>

namespace vossik {

namespace {

[[noreturn]] void ThrowInvalid(const char* Encoding, std::size_t Offset)
{
    throw Exception(std::string("The text is not valid ") + Encoding + " (byte " + std::to_string(Offset + 1) + ").");
}

// ICU's UTF-16 converter reads the byte order mark, drops it and stops at unpaired surrogates.
std::u16string DecodeUtf16(std::string_view Bytes)
{
    UErrorCode Status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, void (*)(UConverter*)> Converter(ucnv_open("UTF-16", &Status), &ucnv_close);
    ucnv_setToUCallBack(Converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &Status);
    if (U_FAILURE(Status))
        throw Exception(std::string("Cannot decode UTF-16: ") + u_errorName(Status));
    std::u16string Text(Bytes.size() / 2, u'\0'); // two bytes give at most one unit
    char16_t* Target = Text.data();
    const char* Source = Bytes.data();
    ucnv_toUnicode(Converter.get(), &Target, Target + Text.size(), &Source, Source + Bytes.size(), nullptr, true,
                   &Status);
    if (U_FAILURE(Status)) {
        // The source stops just past the bytes that could not be converted.
        char Invalid[8];
        std::int8_t InvalidLength = sizeof Invalid;
        UErrorCode Ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(Converter.get(), Invalid, &InvalidLength, &Ignored);
        ThrowInvalid("UTF-16", static_cast<std::size_t>(Source - Bytes.data()) - static_cast<std::size_t>(InvalidLength));
    }
    Text.resize(static_cast<std::size_t>(Target - Text.data()));
    return Text;
}

} // namespace

std::u16string DecodeUtf8(std::string_view Bytes)
{
    // Editors on some systems start UTF-8 files with a byte order mark; it is not part of the text.
    if (Bytes.starts_with("\xEF\xBB\xBF"))
        Bytes.remove_prefix(3);
    const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    const auto Length = static_cast<std::int64_t>(Bytes.size());
    std::u16string Text;
    Text.reserve(Bytes.size());
    for (std::int64_t Offset = 0; Offset < Length;) {
        const std::int64_t Start = Offset;
        UChar32 CodePoint;
        U8_NEXT(Data, Offset, Length, CodePoint);
        if (CodePoint < 0)
            ThrowInvalid("UTF-8", static_cast<std::size_t>(Start));
        if (U16_LENGTH(CodePoint) == 1) {
            Text += static_cast<char16_t>(CodePoint);
        } else {
            Text += static_cast<char16_t>(U16_LEAD(CodePoint));
            Text += static_cast<char16_t>(U16_TRAIL(CodePoint));
        }
    }
    return Text;
}

std::u16string DecodeText(std::string_view Bytes)
{
    if (Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF"))
        return DecodeUtf16(Bytes);
    return DecodeUtf8(Bytes);
}

std::string EncodeUtf8(std::u16string_view Text)
{
    std::string Bytes;
    Bytes.reserve(Text.size());
    for (std::size_t Offset = 0; Offset < Text.size();) {
        UChar32 CodePoint;
        U16_NEXT(Text.data(), Offset, Text.size(), CodePoint);
        if (U_IS_SURROGATE(CodePoint))
            CodePoint = 0xFFFD;
        char Unit[U8_MAX_LENGTH];
        std::size_t Length = 0;
        U8_APPEND_UNSAFE(Unit, Length, CodePoint);
        Bytes.append(Unit, Length);
    }
    return Bytes;
}

} // namespace vossik
