// The files that -o names, written all or nothing: checked and staged first, then MIDI bytes, sheet music or
// audio renders, then moved into place together.
#include "OutputFiles.h"

#include "MorseEngine.h"
#include "RenderProgress.h"
#include "SafeFileWriter.h"
#include "TextSource.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace vossik {

namespace fs = std::filesystem;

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

// An unnamed temporary file, gone with its descriptor: what standard output gets, complete before any of it goes out.
class TAnonymousFile {
public:
    TAnonymousFile()
    {
        const fs::path Folder = fs::temp_directory_path();
        FFd = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (FFd < 0)
            throw Exception("Cannot create a temporary file in \"" + Folder.string() + "\". " + std::strerror(errno) + ".");
    }
    TAnonymousFile(const TAnonymousFile&) = delete;
    TAnonymousFile& operator=(const TAnonymousFile&) = delete;
    ~TAnonymousFile() { ::close(FFd); }

    int Fd() const { return FFd; }

    // Writes the whole content to Out, from the start.
    void CopyTo(std::ostream& Out) const
    {
        std::vector<char> Buffer(1 << 16);
        for (off_t Offset = 0;;) {
            const ssize_t Read = ::pread(FFd, Buffer.data(), Buffer.size(), Offset);
            if (Read < 0 && errno == EINTR)
                continue;
            if (Read < 0)
                throw Exception(std::string("Cannot read the temporary file of the standard output. ") +
                                std::strerror(errno) + ".");
            if (Read == 0)
                return;
            WriteStandardOutput(Out, std::string_view(Buffer.data(), static_cast<std::size_t>(Read)));
            Offset += Read;
        }
    }

private:
    int FFd;
};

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
        case TOutputKind::okUnknown:
            throw Exception(UnknownOutputTypeMessage(Target.Name));
        }
    }
}

int WriteOutputFiles(const std::vector<TOutputTarget>& Targets, const TOutputSource& Source, const TAudioSettings& Audio,
                     std::ostream& Out, std::ostream& Err, bool ErrIsTerminal)
{
    const TStopSignals Signals;
    const auto Write = [&](int Fd, const fs::path& Shown, const TOutputTarget& Target) {
        switch (Target.Type.Kind) {
        case TOutputKind::okMidi:
            WriteParts(Fd, {BuildMorseMidi(Source.Sequence, Source.Note, Audio.Program)}, Shown);
            break;
        case TOutputKind::okScore:
            WriteParts(Fd,
                       {BuildMorseMusicXmlFile(Target.Type.Score, Source.Sequence, Source.Settings, Source.Note,
                                               Source.Spelling, Source.Text)},
                       Shown);
            break;
        case TOutputKind::okUnknown:
            throw Exception(UnknownOutputTypeMessage(Target.Name));
        case TOutputKind::okAudio: {
            const TStandardOutputShield Shield;
            TRenderProgress Progress(Err, ErrIsTerminal, Target.Name);
            WriteMorseAudio(Fd, Shown, Target.Type.AudioFormat, Source.Sequence, Source.Note, Audio, [&](double Done) {
                Progress.Report(Done);
                return Signals.Caught() == 0;
            });
            break;
        }
        }
    };
    try {
        TFileTransaction Transaction(Signals.WakeFd());
        // Every target is checked and staged before any is written; standard output's content waits in a
        // temporary file of its own.
        std::vector<const TStagedFile*> Staged;
        std::unique_ptr<TAnonymousFile> StandardOutput;
        for (const TOutputTarget& Target : Targets) {
            const bool Standard = Target.Name == StandardStreamName;
            if (Standard)
                StandardOutput = std::make_unique<TAnonymousFile>();
            Staged.push_back(Standard ? nullptr : &Transaction.Stage(Target.Name));
        }
        for (std::size_t I = 0; I < Targets.size() && !Signals.Caught(); ++I) {
            if (Staged[I])
                Write(Staged[I]->Fd(), Staged[I]->Shown(), Targets[I]);
            else
                Write(StandardOutput->Fd(), "standard output", Targets[I]);
        }
        if (Signals.Caught())
            return Signals.Caught();
        // Standard output cannot be taken back, so it is written once every file is complete, and a
        // failure there still changes no file.
        if (StandardOutput)
            StandardOutput->CopyTo(Out);
        Transaction.Commit();
    } catch (const EAudioStopped& Stopped) {
        Err << Stopped.what() << '\n';
    } catch (const EWriteStopped& Stopped) {
        Err << Stopped.what() << '\n';
    }
    return Signals.Caught();
}

} // namespace vossik
