// MIDI ports through RtMidi: listing them and sending to one of them.
#include "MidiOutputBackends.h"
#include "MidiPortLibraries.h"

#include <unistd.h>

namespace vossik {
namespace {

const char* const ClientName = "Vossik";

// ALSA's sequencer is its device, or the node that has the kernel load it. Without either,
// opening the sequencer can only fail, and only after reading ALSA's whole configuration (some
// milliseconds on every listing, before a play on the default output can start).
bool HasSequencerDevice()
{
    return ::access("/dev/snd/seq", F_OK) == 0 || ::access("/dev/aloadSEQ", F_OK) == 0;
}

// RtMidi prints a warning for an API that cannot start (no ALSA sequencer, no JACK server),
// so each is asked quietly first.
bool CanStart(RtMidi::Api Api)
{
    if (Api == RtMidi::LINUX_ALSA) {
        const TAlsaLibrary* const Alsa = AlsaLibrary();
        snd_seq_t* Sequencer;
        if (!Alsa || !HasSequencerDevice() || Alsa->snd_seq_open(&Sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
            return false;
        Alsa->snd_seq_close(Sequencer);
    }
    if (Api == RtMidi::UNIX_JACK) {
        const TJackLibrary* const Jack = JackLibrary();
        jack_client_t* const Client = Jack ? Jack->jack_client_open(ClientName, JackNoStartServer, nullptr) : nullptr;
        if (!Client)
            return false;
        Jack->jack_client_close(Client);
    }
    return Api != RtMidi::RTMIDI_DUMMY;
}

std::string ApiName(RtMidi::Api Api)
{
    return RtMidiLibrary()->rtmidi_api_display_name(static_cast<RtMidiApi>(Api));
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

// An RtMidiOut made through RtMidi's C interface, the part of RtMidi looked up by name; the
// object itself is used through its virtual functions.
struct TRtMidiOutFree {
    void operator()(RtMidiWrapper* Wrapper) const { RtMidiLibrary()->rtmidi_out_free(Wrapper); }
};
using TRtMidiOutPtr = std::unique_ptr<RtMidiWrapper, TRtMidiOutFree>;

RtMidiOut& Out(const TRtMidiOutPtr& Midi) { return *static_cast<RtMidiOut*>(Midi->ptr); }

// RtMidiOut's inline setErrorCallback calls a function that only the library has, so the call goes
// through the virtual function of RtMidi, with the object's type hidden from the optimiser: it may
// otherwise guess the type and call the inline copy directly.
void SetErrorCallback(RtMidiOut& Midi, TRtMidiErrors& Errors)
{
    RtMidi* Base = &Midi;
    asm("" : "+r"(Base));
    Base->setErrorCallback(&TRtMidiErrors::Collect, &Errors);
}

// Creating an RtMidiOut fails when its API cannot start (no ALSA sequencer).
TRtMidiOutPtr ConnectRtMidi(RtMidi::Api Api, TRtMidiErrors& Errors)
{
    QuietenAudioLibraries();
    if (!RtMidiLibrary()) {
        Errors.Text = "RtMidi could not be loaded; install the package librtmidi6";
        return nullptr;
    }
    if (!CanStart(Api)) {
        Errors.Text = ApiName(Api) + " is not available";
        return nullptr;
    }
    TRtMidiOutPtr Midi(RtMidiLibrary()->rtmidi_out_create(static_cast<RtMidiApi>(Api), ClientName));
    if (!Midi || !Midi->ok) {
        Errors.Text = ApiName(Api) + " could not start";
        return nullptr;
    }
    SetErrorCallback(Out(Midi), Errors);
    return Midi;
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
        RtMidiOut& Midi = Out(FMidi);
        const unsigned Count = Midi.getPortCount();
        for (unsigned Index = 0; Index < Count; ++Index) {
            if (Midi.getPortName(Index) != FPort.Name)
                continue;
            Midi.openPort(Index, ClientName);
            if (!FErrors.Text.empty() || !Midi.isPortOpen())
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
        Out(FMidi).sendMessage(Bytes, Size);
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
            Out(FMidi).sendMessage(AllNotesOff, sizeof AllNotesOff);
        }
    }

    void Close() override
    {
        if (FMidi)
            Out(FMidi).closePort();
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
    TRtMidiOutPtr FMidi;
};

} // namespace

std::vector<TMidiPort> ListMidiPorts()
{
    std::vector<TMidiPort> Ports;
    const TRtMidiLibrary* const Library = RtMidiLibrary();
    if (!Library)
        return Ports;
    RtMidiApi Apis[RTMIDI_API_NUM];
    const int ApiCount = Library->rtmidi_get_compiled_api(Apis, RTMIDI_API_NUM);
    for (int I = 0; I < ApiCount; ++I) {
        const auto Api = static_cast<RtMidi::Api>(Apis[I]);
        TRtMidiErrors Errors;
        const auto Midi = ConnectRtMidi(Api, Errors);
        if (!Midi)
            continue;
        const unsigned Count = Out(Midi).getPortCount();
        for (unsigned Index = 0; Index < Count; ++Index)
            if (auto Name = Out(Midi).getPortName(Index); !Name.empty())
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
