// The vossik-cli command: the command line parsed, the help and version, then the command it names.
#include "CliApp.h"

#include "CliOptions.h"
#include "ConvertCommand.h"
#include "CopyCommand.h"
#include "DecodeCommand.h"
#include "ListenCommand.h"
#include "PlayCommand.h"

#include <ostream>

namespace vossik {

namespace {

// Error messages are printed as one line whatever they contain.
std::string OneLine(std::string Message)
{
    for (char& Ch : Message)
        if (Ch == '\n' || Ch == '\r')
            Ch = ' ';
    return Message;
}

} // namespace

int RunCli(int ArgCount, const char* const* Args, std::istream& In, std::ostream& Out, std::ostream& Err,
           TTerminals Terminals)
{
    // App's callbacks write into Options through references that AddCliOptions captures, so both
    // objects live here until the parse is done.
    CLI::App App{"", "vossik-cli"};
    TCliOptions Options;
    // Keeps the raw arguments joined by single blanks, so --koch 5 gives "--koch 5"; Args[0] is
    // left out.
    for (int I = 1; I < ArgCount; ++I)
        Options.Material += (I == 1 ? "" : " ") + std::string(Args[I]);
    AddCliOptions(App, Options);
    try {
        App.parse(ArgCount, Args);
        // Must run before CheckCombination, whose tests read fields derived here, such as
        // Audio.Instrument and Live.Play.
        CompleteOptions(App, Options);
        CheckCombination(App, Options);
    } catch (const CLI::CallForHelp&) {
        // Help and version requests arrive as exceptions derived from CLI::ParseError, so their
        // handlers must stand before the general one or they would end as usage errors.
        DescribeAudioOptions(App);
        Out << WrapHelp(App.help(), Terminals.Columns);
        return ExitOk;
    } catch (const CLI::CallForVersion& Version) {
        Out << Version.what() << '\n';
        return ExitOk;
    } catch (const CLI::ParseError& Error) {
        Err << OneLine(Error.what()) << '\n';
        return ExitUsage;
    }
    // From here on an exception means that the work failed, not the command line, hence
    // ExitFailure instead of ExitUsage.
    try {
        // Comes first because --midi-output list also sets Live.Play.
        if (ListOutputsIfAsked(Options.Live, Out))
            return ExitOk;
        if (Options.Listen)
            return RunListen(Options, Out, Err);
        if (Options.Decode && IsAudioInput(Options))
            return RunDecodeAudio(Options, Out, Err);
        if (Options.Decode)
            return RunDecode(Options, In, Out, Err);
        if (Options.History)
            return RunHistory(Out, Err);
        if (Options.Copy) {
            if (!Terminals.In) {
                Err << "--copy reads your answers from a terminal; run it in one, with standard input not redirected.\n";
                return ExitUsage;
            }
            return RunCopy(Options, Out, Err);
        }
        return RunConvert(Options, In, Out, Err, Terminals);
    } catch (const std::exception& Error) {
        Err << OneLine(Error.what()) << '\n';
        return ExitFailure;
    }
}

} // namespace vossik
