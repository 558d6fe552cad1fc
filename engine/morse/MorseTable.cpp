// The Morse table: every character the engine can sound, in capital form, with its code.
#include "MorseSequence.h"

#include <utility>

namespace vossik {

namespace {

const std::pair<char16_t, const char*> MorseCodes[] = {
    // Latin capital letters, International Morse code.
    {u'A', ".-"},   {u'B', "-..."}, {u'C', "-.-."}, {u'D', "-.."},  {u'E', "."},    {u'F', "..-."},
    {u'G', "--."},  {u'H', "...."}, {u'I', ".."},   {u'J', ".---"}, {u'K', "-.-"},  {u'L', ".-.."},
    {u'M', "--"},   {u'N', "-."},   {u'O', "---"},  {u'P', ".--."}, {u'Q', "--.-"}, {u'R', ".-."},
    {u'S', "..."},  {u'T', "-"},    {u'U', "..-"},  {u'V', "...-"}, {u'W', ".--"},  {u'X', "-..-"},
    {u'Y', "-.--"}, {u'Z', "--.."},
    // Digits.
    {u'0', "-----"}, {u'1', ".----"}, {u'2', "..---"}, {u'3', "...--"}, {u'4', "....-"},
    {u'5', "....."}, {u'6', "-...."}, {u'7', "--..."}, {u'8', "---.."}, {u'9', "----."},
    // Punctuation; "!" and ";" are common additions to the international set.
    {u'.', ".-.-.-"}, {u',', "--..--"}, {u'?', "..--.."}, {u'!', "-.-.--"}, {u':', "---..."},
    {u';', "-.-.-."}, {u'-', "-....-"}, {u'/', "-..-."},  {u'\'', ".----."}, {u'"', ".-..-."},
    {u'(', "-.--."},  {u')', "-.--.-"}, {u'@', ".--.-."},
    // Cyrillic capital letters, Russian Morse code.
    {u'\u0410', ".-"},    {u'\u0411', "-..."}, {u'\u0412', ".--"},  {u'\u0413', "--."},
    {u'\u0414', "-.."},   {u'\u0415', "."},    {u'\u0401', "."},    {u'\u0416', "...-"},
    {u'\u0417', "--.."},  {u'\u0418', ".."},   {u'\u0419', ".---"}, {u'\u041A', "-.-"},
    {u'\u041B', ".-.."},  {u'\u041C', "--"},   {u'\u041D', "-."},   {u'\u041E', "---"},
    {u'\u041F', ".--."},  {u'\u0420', ".-."},  {u'\u0421', "..."},  {u'\u0422', "-"},
    {u'\u0423', "..-"},   {u'\u0424', "..-."}, {u'\u0425', "...."}, {u'\u0426', "-.-."},
    {u'\u0427', "---."},  {u'\u0428', "----"}, {u'\u0429', "--.-"}, {u'\u042A', "--.--"},
    {u'\u042B', "-.--"},  {u'\u042C', "-..-"}, {u'\u042D', "..-.."}, {u'\u042E', "..--"},
    {u'\u042F', ".-.-"},
};

} // namespace

std::unordered_map<char16_t, std::string> BuildMorseMap()
{
    std::unordered_map<char16_t, std::string> Map;
    Map.reserve(std::size(MorseCodes));
    for (const auto& [Key, Code] : MorseCodes) {
        // A repeated key is a mistake in the table above; fail loudly instead of keeping either code.
        if (!Map.emplace(Key, Code).second)
            throw Exception("Duplicate key in the Morse table.");
    }
    return Map;
}

std::unordered_map<char16_t, std::string> BuildMorseMap(bool Prosigns)
{
    std::unordered_map<char16_t, std::string> Map = BuildMorseMap();
    if (Prosigns)
        Map.emplace(u'=', "-...-");
    return Map;
}

} // namespace vossik
