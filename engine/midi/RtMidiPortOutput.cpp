// MIDI ports through RtMidi: listing them and sending to one of them.
#include "MidiOutputBackends.h"

#include <RtMidi.h>

#ifdef __LINUX_ALSA__
#include <alsa/asoundlib.h>
#endif
#ifdef __UNIX_JACK__
#include <jack/jack.h>
#endif

namespace vossik {
namespace {

const char* const ClientName = "Vossik";

// RtMidi prints a warning for an API that cannot start (no ALSA sequencer, no JACK server),
// so each is asked quietly first.
bool CanStart(RtMidi::Api Api)
{
#ifdef __LINUX_ALSA__
    if (Api == RtMidi::LINUX_ALSA) {
        snd_seq_t* Sequencer;
        if (snd_seq_open(&Sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
            return false;
        snd_seq_close(Sequencer);
    }
#endif
#ifdef __UNIX_JACK__
    if (Api == RtMidi::UNIX_JACK) {
        jack_client_t* Client = jack_client_open(ClientName, JackNoStartServer, nullptr);
        if (!Client)
            return false;
        jack_client_close(Client);
    }
#endif
    return Api != RtMidi::RTMIDI_DUMMY;
}

// Collects RtMidi's errors and warnings instead of letting it throw or print them.
struct TRtMidiErrors {
    std::string Text;

    static void Collect(RtMidiError::Type, const std::string& Message, void* Self)
    {
        auto& Errors = *static_cast<TRtMidiErrors*>(Self);
        if (Errors.Text.empty())
            Errors.Text = Message;
    }
};

// Constructing an RtMidiOut throws when its API cannot start (no ALSA sequencer).
std::unique_ptr<RtMidiOut> ConnectRtMidi(RtMidi::Api Api, TRtMidiErrors& Errors)
{
    QuietenAudioLibraries();
    if (!CanStart(Api)) {
        Errors.Text = RtMidi::getApiDisplayName(Api) + " is not available";
        return nullptr;
    }
    try {
        auto Midi = std::make_unique<RtMidiOut>(Api, ClientName);
        Midi->setErrorCallback(&TRtMidiErrors::Collect, &Errors);
        return Midi;
    } catch (const RtMidiError& Error) {
        Errors.Text = Error.getMessage();
        return nullptr;
    }
}

class TMidiPortOutput : public TDescribedMidiOutput {
public:
    explicit TMidiPortOutput(TMidiPort Port) : FPort(std::move(Port)) {}
    ~TMidiPortOutput() override { Close(); }

    std::uint32_t Open() override
    {
        FErrors.Text.clear();
        FMidi = ConnectRtMidi(static_cast<RtMidi::Api>(FPort.Api), FErrors);
        if (!FMidi)
            return OpenFailed();
        // The port list may have changed since the port was chosen; with JACK, asking for a
        // port that does not exist crashes, so only a counted index is ever used.
        const unsigned Count = FMidi->getPortCount();
        for (unsigned Index = 0; Index < Count; ++Index) {
            if (FMidi->getPortName(Index) != FPort.Name)
                continue;
            FMidi->openPort(Index, ClientName);
            if (!FErrors.Text.empty() || !FMidi->isPortOpen())
                return OpenFailed();
            return 0;
        }
        FMidi.reset();
        return Fail(mePortOpen, "The MIDI port \"" + FPort.Name + "\" is no longer available.");
    }

    std::uint32_t SendShort(std::uint32_t Message) override
    {
        const unsigned char Bytes[] = {static_cast<unsigned char>(Message), static_cast<unsigned char>(Message >> 8),
                                       static_cast<unsigned char>(Message >> 16)};
        // Program change and channel pressure carry one data byte, every other channel message two.
        const std::size_t Size = (Bytes[0] & 0xE0) == 0xC0 ? 2 : 3;
        FErrors.Text.clear();
        FMidi->sendMessage(Bytes, Size);
        if (FErrors.Text.empty())
            return 0;
        return Fail(mePortSend, "Could not send to the MIDI port \"" + FPort.Name + "\": " + FErrors.Text);
    }

    void Reset() override
    {
        if (!FMidi)
            return;
        // All Notes Off on every channel, as a reset of the output does.
        for (unsigned char Channel = 0; Channel < 16; ++Channel) {
            const unsigned char AllNotesOff[] = {static_cast<unsigned char>(0xB0 | Channel), 123, 0};
            FMidi->sendMessage(AllNotesOff, sizeof AllNotesOff);
        }
    }

    void Close() override
    {
        if (FMidi)
            FMidi->closePort();
        FMidi.reset();
    }

private:
    std::uint32_t OpenFailed()
    {
        FMidi.reset();
        return Fail(mePortOpen, "Could not open the MIDI port \"" + FPort.Name + "\": " + FErrors.Text);
    }

    TMidiPort FPort;
    TRtMidiErrors FErrors;
    std::unique_ptr<RtMidiOut> FMidi;
};

} // namespace

std::vector<TMidiPort> ListMidiPorts()
{
    std::vector<RtMidi::Api> Apis;
    RtMidi::getCompiledApi(Apis);
    std::vector<TMidiPort> Ports;
    for (const RtMidi::Api Api : Apis) {
        TRtMidiErrors Errors;
        const auto Midi = ConnectRtMidi(Api, Errors);
        if (!Midi)
            continue;
        const unsigned Count = Midi->getPortCount();
        for (unsigned Index = 0; Index < Count; ++Index)
            if (auto Name = Midi->getPortName(Index); !Name.empty())
                Ports.push_back({Api, std::move(Name)});
    }
    return Ports;
}

bool IsPassThroughPort(const TMidiPort& Port)
{
    return Port.Name.find("Midi Through") != std::string::npos;
}

std::unique_ptr<TMidiOutput> CreateMidiPortOutput(const TMidiPort& Port)
{
    return std::make_unique<TMidiPortOutput>(Port);
}

} // namespace vossik
