// The files that -o names: checks first, then MIDI bytes or audio renders, one file after another.
#include "OutputFiles.h"

#include "MorseEngine.h"
#include "RenderProgress.h"
#include "TextSource.h"

#include <ostream>

namespace vossik {

bool IsAudioFileName(const std::string& FileName)
{
    return FileName != StandardStreamName && !IsMidiFileName(FileName);
}

void WriteStandardOutput(std::ostream& Out, std::string_view Bytes)
{
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.flush();
    if (!Out)
        throw Exception("Cannot write to the standard output.");
}

void CheckOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                      const TAudioSettings& Audio)
{
    for (const std::string& FileName : FileNames) {
        if (IsAudioFileName(FileName))
            CheckMorseAudio(FileName, Sequence, Note, Audio);
        else
            BuildMorseMidi(Sequence, Note, Audio.Program);
    }
}

int WriteOutputFiles(const std::vector<std::string>& FileNames, const TMorseSequence& Sequence, std::uint8_t Note,
                     const TAudioSettings& Audio, std::ostream& Out, std::ostream& Err, bool ErrIsTerminal)
{
    const TStopSignals Signals;
    for (const std::string& FileName : FileNames) {
        if (Signals.Caught())
            break;
        if (FileName == StandardStreamName) {
            WriteStandardOutput(Out, BuildMorseMidi(Sequence, Note, Audio.Program));
        } else if (IsMidiFileName(FileName)) {
            SaveMorseMidi(FileName, Sequence, Note, Audio.Program);
        } else {
            try {
                TRenderProgress Progress(Err, ErrIsTerminal, FileName);
                SaveMorseAudio(FileName, Sequence, Note, Audio, [&](double Done) {
                    Progress.Report(Done);
                    return Signals.Caught() == 0;
                });
            } catch (const EAudioStopped& Stopped) {
                Err << Stopped.what() << '\n';
            }
        }
    }
    return Signals.Caught();
}

} // namespace vossik
