// The files that -o names, written all or nothing: checked and staged first, then MIDI bytes, sheet music or
// audio renders, then moved into place together.
#include "OutputFiles.h"

#include "MorseEngine.h"
#include "RenderProgress.h"
#include "SafeFileWriter.h"
#include "TextDecoding.h"
#include "TextSource.h"

#include <cstdio>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace vossik {

namespace {

// libsndfile prints some of its complaints on the standard output, which holds only the product: while
// a library renders audio, the standard output points at /dev/null. Nothing of ours is written meanwhile.
class TStandardOutputShield {
public:
    TStandardOutputShield() : FSaved(::dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int Null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (Null >= 0) {
            ::dup2(Null, STDOUT_FILENO);
            ::close(Null);
        }
    }
    TStandardOutputShield(const TStandardOutputShield&) = delete;
    TStandardOutputShield& operator=(const TStandardOutputShield&) = delete;
    ~TStandardOutputShield()
    {
        std::fflush(stdout);
        if (FSaved >= 0) {
            ::dup2(FSaved, STDOUT_FILENO);
            ::close(FSaved);
        }
    }

private:
    int FSaved;
};

// The text that was sent as one line of UTF-8: each line break (CR LF, LF or CR) becomes a space.
std::string SentTextLine(std::u16string_view Text)
{
    std::u16string Line;
    Line.reserve(Text.size());
    for (std::size_t P = 0; P < Text.size(); ++P) {
        if (Text[P] == u'\r' && P + 1 < Text.size() && Text[P + 1] == u'\n')
            continue;
        Line += Text[P] == u'\r' || Text[P] == u'\n' ? u' ' : Text[P];
    }
    return EncodeUtf8(Line) + '\n';
}

} // namespace

void WriteStandardOutput(std::ostream& Out, std::string_view Bytes)
{
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.flush();
    if (!Out)
        throw Exception("Cannot write to the standard output.");
}

void CheckOutputFiles(const std::vector<TOutputTarget>& Targets, const TOutputSource& Source, const TAudioSettings& Audio)
{
    for (const TOutputTarget& Target : Targets) {
        switch (Target.Type.Kind) {
        case TOutputKind::okMidi:
            BuildMorseMidi(Source.Sequence, Source.Note, Audio.Program);
            break;
        case TOutputKind::okScore:
            CheckMorseMusicXml(Source.Sequence, Source.Settings, Source.Note, Source.Text);
            break;
        case TOutputKind::okAudio:
            CheckMorseAudio(Target.Name, Target.Type.AudioFormat, Source.Sequence, Source.Note, Audio);
            break;
        case TOutputKind::okText:
            break;
        case TOutputKind::okUnknown:
            throw Exception(UnknownOutputTypeMessage(Target.Name));
        }
    }
}

int WriteOutputFiles(const std::vector<TOutputTarget>& Targets, const TOutputSource& Source, const TAudioSettings& Audio,
                     std::ostream& Out, std::ostream& Err, bool ErrIsTerminal)
{
    const TMorseSequence& Sequence = Source.Sequence;
    const std::uint8_t Note = Source.Note;
    const TStopSignals Signals;
    try {
        TFileTransaction Transaction(Signals.WakeFd());
        // Every target is checked and staged before any is written.
        std::vector<const TStagedFile*> Staged;
        bool ToStandardOutput = false;
        for (const TOutputTarget& Target : Targets) {
            const bool Standard = Target.Name == StandardStreamName;
            ToStandardOutput = ToStandardOutput || Standard;
            Staged.push_back(Standard ? nullptr : &Transaction.Stage(Target.Name));
        }
        for (std::size_t I = 0; I < Targets.size() && !Signals.Caught(); ++I) {
            const TOutputTarget& Target = Targets[I];
            if (!Staged[I])
                continue;
            switch (Target.Type.Kind) {
            case TOutputKind::okMidi:
                WriteParts(Staged[I]->Fd(), {BuildMorseMidi(Sequence, Note, Audio.Program)}, Staged[I]->Shown());
                break;
            case TOutputKind::okScore:
                WriteParts(Staged[I]->Fd(),
                           {BuildMorseMusicXmlFile(Target.Type.Score, Sequence, Source.Settings, Note,
                                                   Source.NoteNameWithFlat, Source.Text)},
                           Staged[I]->Shown());
                break;
            case TOutputKind::okText:
                WriteParts(Staged[I]->Fd(), {SentTextLine(Source.Text)}, Staged[I]->Shown());
                break;
            case TOutputKind::okUnknown:
                throw Exception(UnknownOutputTypeMessage(Target.Name));
            case TOutputKind::okAudio: {
                const TStandardOutputShield Shield;
                TRenderProgress Progress(Err, ErrIsTerminal, Target.Name);
                WriteMorseAudio(Staged[I]->Fd(), Target.Name, Target.Type.AudioFormat, Sequence, Note, Audio,
                                [&](double Done) {
                                    Progress.Report(Done);
                                    return Signals.Caught() == 0;
                                });
                break;
            }
            }
        }
        if (Signals.Caught())
            return Signals.Caught();
        // Standard output cannot be taken back, so it is written once every file is complete, and a
        // failure there still changes no file.
        if (ToStandardOutput)
            WriteStandardOutput(Out, BuildMorseMidi(Sequence, Note, Audio.Program));
        Transaction.Commit();
    } catch (const EAudioStopped& Stopped) {
        Err << Stopped.what() << '\n';
    } catch (const EWriteStopped& Stopped) {
        Err << Stopped.what() << '\n';
    }
    return Signals.Caught();
}

} // namespace vossik
