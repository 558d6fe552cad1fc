// vossik-cli --decode: reads the code, prints its text and names every code of no sign.
#include "DecodeCommand.h"

#include "CliStatus.h"
#include "OutputFiles.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <ostream>

namespace vossik {

// Refuses the audio-only pitch option and blank input before anything is decoded. The text goes to
// Out first and one line for each unknown code to Err after it, so a run that returns ExitFailure
// has still printed what it could decode.
int RunDecode(const TCliOptions& Options, std::istream& In, std::ostream& Out, std::ostream& Err)
{
    if (Options.PitchHz)
        throw Exception("--pitch is for audio; the input is Morse code written as text.");
    const std::u16string Morse = ReadText(Options.Text, Options.InputFile, In, DecodeLimit);
    if (IsBlankText(Morse))
        throw Exception("Enter Morse code to decode.");
    const TDecodedMorse Decoded = DecodeMorse(Morse, Options.Alphabet);
    WriteStandardOutput(Out, EncodeUtf8(Decoded.Text) + '\n');
    for (const TUnknownMorseCode& Unknown : Decoded.Unknown)
        Err << UnknownMorseCodeMessage(Unknown) << '\n';
    return Decoded.Unknown.empty() ? ExitOk : ExitFailure;
}

} // namespace vossik
