// What an output file name means: the one table from extensions to the kinds of output that -o writes.
#pragma once

#include "MusicXmlWriter.h"

#include <string>
#include <vector>

namespace vossik {

enum class TOutputKind {
    okMidi,   // a Standard MIDI File: .mid, no extension, and standard output
    okScore,  // sheet music, plain or compressed
    okAudio,  // an audio file in one of libsndfile's formats
    okUnknown // an extension of none of these
};

struct TOutputType {
    TOutputKind Kind = TOutputKind::okUnknown;
    TScoreFormat Score = TScoreFormat::sfPlain; // for okScore
    int AudioFormat = 0;                         // libsndfile's format, for okAudio
};

// An output as given to -o, with the type its name means, looked up once when the option is read.
struct TOutputTarget {
    std::string Name; // "-" is standard output
    TOutputType Type;
};

// The type FileName's extension names, in any letter case.
TOutputType OutputTypeOf(const std::string& FileName);

// Every extension that can be written, as messages list them: ".mid, .musicxml, .mxl, .aiff, ...".
std::string SupportedOutputTypes();

// The message for a target of okUnknown type: its name and every extension that can be written.
std::string UnknownOutputTypeMessage(const std::string& FileName);

} // namespace vossik
