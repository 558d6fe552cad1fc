// The default MIDI output, chosen when it is opened, and the list of outputs a user can name.
#include "MidiOutputChoice.h"

#include "BuiltinSynthOutput.h"
#include "KeyedToneOutput.h"
#include "MidiOutputBackends.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vossik {
namespace {

const char* const BuiltinName = "builtin";
const char* const GeneralMidiName = "gm";

std::string Lowered(std::string_view Text)
{
    std::string Result(Text);
    std::transform(Result.begin(), Result.end(), Result.begin(), [](unsigned char C) { return std::tolower(C); });
    return Result;
}

// Says that no output matches Name and what to do: the outputs there are, and how to pick one of
// them or add the one meant. A name from the environment is changed there, one from the caller
// (a command line, say) where the caller took it from.
std::string NoMatchingOutputText(const std::string& Name, bool FromEnvironment)
{
    std::string Text = "No MIDI output matches \"" + Name + "\"";
    if (FromEnvironment)
        Text += " (the value of VOSSIK_MIDI_OUTPUT)";
    const std::vector<std::string> Found = ListMidiOutputs();
    if (Found.empty())
        return Text + ", and no MIDI output was found. Start a synthesizer, or connect a MIDI device.";
    Text += ". Outputs found:";
    for (std::size_t I = 0; I < Found.size(); ++I)
        Text += (I == 0 ? " \"" : ", \"") + Found[I] + "\"";
    return Text + ". " + (FromEnvironment ? "Set VOSSIK_MIDI_OUTPUT to" : "Name") +
           " one of them (part of its name is enough), or start the synthesizer you meant.";
}

// Picks the output when opened, so a synthesizer connected after start-up is found, and
// then passes everything on to the output it picked.
class TDefaultMidiOutput : public TDescribedMidiOutput {
public:
    TDefaultMidiOutput(std::string Name, std::optional<TLiveSound> Sound) : FName(std::move(Name)), FSound(std::move(Sound)) {}

    std::uint32_t Open() override
    {
        QuietenAudioLibraries();
        std::string Name = FName;
        const char* Chosen = std::getenv("VOSSIK_MIDI_OUTPUT");
        const bool FromEnvironment = Name.empty() && Chosen;
        if (FromEnvironment)
            Name = Chosen;
        const std::string Wanted = Lowered(Name);

        std::unique_ptr<TMidiOutput> Output;
        bool Fallback = false;
        if (Wanted == BuiltinName) {
            Output = CreateKeyedToneOutput(FSound.value_or(TLiveSound{}));
        } else if (Wanted == GeneralMidiName) {
            if (FSound)
                return SoundNotPlayed(GeneralMidiName);
            Output = CreateBuiltinSynthOutput();
        } else {
            const auto Ports = ListMidiPorts();
            const auto Port = std::find_if(Ports.begin(), Ports.end(), [&](const TMidiPort& Port) {
                return Wanted.empty() ? !IsPassThroughPort(Port) : Lowered(Port.Name).find(Wanted) != std::string::npos;
            });
            if (Port != Ports.end()) {
                if (FSound)
                    return SoundNotPlayed(Port->Name);
                Output = CreateMidiPortOutput(*Port);
            } else if (Wanted.empty()) {
                Output = CreateKeyedToneOutput(FSound.value_or(TLiveSound{}));
                Fallback = true;
            } else {
                return Fail(meNoMatchingOutput, NoMatchingOutputText(Name, FromEnvironment));
            }
        }

        if (const std::uint32_t Code = Output->Open()) {
            std::string Reason = Output->DescribeError(Code).value_or("MIDI error " + std::to_string(Code));
            if (Fallback)
                return Fail(meNoOutput, "No MIDI port was found, and the built-in output failed: " + Reason);
            return Fail(Code, std::move(Reason));
        }
        FOutput = std::move(Output);
        return 0;
    }

    std::uint32_t SendShort(std::uint32_t Message) override { return FOutput->SendShort(Message); }
    std::uint32_t SendShortAt(std::uint32_t Message, std::int64_t DueNs) override { return FOutput->SendShortAt(Message, DueNs); }
    std::int64_t HeardAfterNs() const override { return FOutput ? FOutput->HeardAfterNs() : 0; }

    void Interrupt() override
    {
        if (FOutput)
            FOutput->Interrupt();
    }

    void Reset() override
    {
        if (FOutput)
            FOutput->Reset();
    }

    void Close() override
    {
        if (FOutput)
            FOutput->Close();
        FOutput.reset();
    }

    // Codes of the open output are its own; codes of a failed choice are kept here.
    std::optional<std::string> DescribeError(std::uint32_t Code) const override
    {
        if (auto Text = TDescribedMidiOutput::DescribeError(Code))
            return Text;
        return FOutput ? FOutput->DescribeError(Code) : std::nullopt;
    }

private:
    // Only the built-in output has a tone to set and a band to put it on; any other would play
    // without them, unasked.
    std::uint32_t SoundNotPlayed(const std::string& Output)
    {
        return Fail(meNoMatchingOutput, "The tone's frequency, rise time and volume and the band's noise, fading and other "
                                        "stations apply to the built-in output (\"" + std::string(BuiltinName) +
                                            "\") only; \"" + Output + "\" plays its own sound.");
    }

    std::string FName;
    std::optional<TLiveSound> FSound;
    std::unique_ptr<TMidiOutput> FOutput;
};

} // namespace

std::unique_ptr<TMidiOutput> CreateMidiOutput(std::string_view Name, std::optional<TLiveSound> Sound)
{
    return std::make_unique<TDefaultMidiOutput>(std::string(Name), std::move(Sound));
}

void PrepareMidiOutputs()
{
    QuietenAudioLibraries();
    PrepareKeyedToneOutput();
}

std::vector<std::string> ListMidiOutputs()
{
    std::vector<std::string> Names;
    for (auto& Port : ListMidiPorts())
        Names.push_back(std::move(Port.Name));
    Names.push_back(BuiltinName);
    // The General MIDI instrument needs its SoundFont; the tone needs nothing more.
    std::error_code Ignored;
    if (std::filesystem::exists(BuiltinSoundFontPath, Ignored))
        Names.push_back(GeneralMidiName);
    return Names;
}

} // namespace vossik
