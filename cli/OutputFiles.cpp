// The files that -o names: checks first, then MIDI bytes, sheet music or FluidSynth renders, one file after another.
#include "OutputFiles.h"

#include "MorseEngine.h"
#include "RenderProgress.h"
#include "TextSource.h"

#include <ostream>

namespace vossik {

bool IsAudioFileName(const std::string& FileName)
{
    return FileName != StandardStreamName && !IsMidiFileName(FileName) && !IsMusicXmlFileName(FileName);
}

void WriteStandardOutput(std::ostream& Out, std::string_view Bytes)
{
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.flush();
    if (!Out)
        throw Exception("Cannot write to the standard output.");
}

void CheckOutputFiles(const std::vector<std::string>& FileNames, const TOutputSource& Source, const TAudioSettings& Audio)
{
    for (const std::string& FileName : FileNames) {
        if (IsAudioFileName(FileName))
            CheckMorseAudio(FileName, Source.Sequence, Source.Note, Audio);
        else if (IsMusicXmlFileName(FileName))
            CheckMorseMusicXml(Source.Sequence, Source.Settings, Source.Note, Source.Text);
        else
            BuildMorseMidi(Source.Sequence, Source.Note);
    }
}

int WriteOutputFiles(const std::vector<std::string>& FileNames, const TOutputSource& Source, const TAudioSettings& Audio,
                     std::ostream& Out, std::ostream& Err, bool ErrIsTerminal)
{
    const TMorseSequence& Sequence = Source.Sequence;
    const std::uint8_t Note = Source.Note;
    const TStopSignals Signals;
    for (const std::string& FileName : FileNames) {
        if (Signals.Caught())
            break;
        if (FileName == StandardStreamName) {
            WriteStandardOutput(Out, BuildMorseMidi(Sequence, Note));
        } else if (IsMidiFileName(FileName)) {
            SaveMorseMidi(FileName, Sequence, Note);
        } else if (IsMusicXmlFileName(FileName)) {
            SaveMorseMusicXml(FileName, Sequence, Source.Settings, Note, Source.NoteNameWithFlat, Source.Text);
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
