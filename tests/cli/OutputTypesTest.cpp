// The table of output types: every extension, in any letter case, means one kind of output.
#include "OutputTypes.h"

#include "MorseAudio.h"

#include <gtest/gtest.h>

#include <sndfile.h>

namespace vossik {
namespace {

TEST(OutputTypes, ExtensionsNameTheirKindInAnyCase)
{
    struct TCase {
        const char* Name;
        TOutputKind Kind;
    };
    // Only the last extension of the file name itself counts: "dir.wav/SOS.MiD" is MIDI, and
    // "sos.musicxml/x" has no extension. A name without one, "-" included, means MIDI, while an
    // extension outside the table, even .midi or .xml, is unknown.
    const TCase Cases[] = {
        {"sos.mid", TOutputKind::okMidi},         {"dir.wav/SOS.MiD", TOutputKind::okMidi},
        {"sos", TOutputKind::okMidi},             {"-", TOutputKind::okMidi},
        {"sos.musicxml", TOutputKind::okScore},   {"dir.mid/sos.MXL", TOutputKind::okScore},
        {"sos.FLAC", TOutputKind::okAudio},       {"sos.mp3", TOutputKind::okAudio},
        {"sos.midi", TOutputKind::okUnknown},     {"sos.xml", TOutputKind::okUnknown},
        {"sos.musicxml/x", TOutputKind::okMidi},  {"sos.mxl.mid", TOutputKind::okMidi},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(OutputTypeOf(Case.Name).Kind, Case.Kind) << Case.Name;
    EXPECT_EQ(OutputTypeOf("a.musicxml").Score, TScoreFormat::sfPlain);
    EXPECT_EQ(OutputTypeOf("a.Mxl").Score, TScoreFormat::sfCompressed);
    EXPECT_EQ(OutputTypeOf("a.OGG").AudioFormat, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // Ties the list of audio extensions to the lookup: an extension listed there without a
    // libsndfile format would fail here.
    for (const std::string& Extension : AudioFileExtensions())
        EXPECT_NE(OutputTypeOf("a." + Extension).AudioFormat, 0) << Extension;
}

TEST(OutputTypes, UnknownTypeMessageListsWhatCanBeWritten)
{
    const std::string Message = UnknownOutputTypeMessage("sos.xyz");
    EXPECT_TRUE(Message.starts_with("The file type of \"sos.xyz\" is not known from its extension. Supported: .mid, "))
        << Message;
    // The punctuation is part of the check: entries are parted by commas, and .wav closes the list
    // with a full stop.
    for (const char* Listed : {" .mxl, ", " .flac, ", " .ogg, ", " .wav."})
        EXPECT_NE(Message.find(Listed), std::string::npos) << Listed << " in " << Message;
}

} // namespace
} // namespace vossik
