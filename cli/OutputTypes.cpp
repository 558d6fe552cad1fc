// The table of output types: MIDI and sheet music by their extensions, and the audio types libsndfile offers.
#include "OutputTypes.h"

#include "FileExtension.h"
#include "MorseAudio.h"

#include <map>

namespace vossik {

namespace {

const std::map<std::string, TOutputType>& OutputTypes()
{
    static const std::map<std::string, TOutputType> Types = [] {
        // A name without an extension is a MIDI file, as vossik-cli always wrote.
        std::map<std::string, TOutputType> Table = {
            {"", {TOutputKind::okMidi}},
            {"mid", {TOutputKind::okMidi}},
            {"musicxml", {TOutputKind::okScore, TScoreFormat::sfPlain}},
            {"mxl", {TOutputKind::okScore, TScoreFormat::sfCompressed}},
        };
        for (const std::string& Extension : AudioFileExtensions())
            Table.emplace(Extension, TOutputType{TOutputKind::okAudio, TScoreFormat::sfPlain, AudioFileFormat(Extension)});
        return Table;
    }();
    return Types;
}

} // namespace

TOutputType OutputTypeOf(const std::string& FileName)
{
    const auto Found = OutputTypes().find(LowerCaseExtension(FileName));
    return Found == OutputTypes().end() ? TOutputType{} : Found->second;
}

std::string SupportedOutputTypes()
{
    std::string Supported = ".mid, .musicxml, .mxl";
    for (const std::string& Extension : AudioFileExtensions())
        Supported += ", ." + Extension;
    return Supported;
}

std::string UnknownOutputTypeMessage(const std::string& FileName)
{
    return "The file type of \"" + FileName + "\" is not known from its extension. Supported: " + SupportedOutputTypes() + ".";
}

} // namespace vossik
