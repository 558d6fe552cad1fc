// vossik-cli: converts text to Morse code, MIDI and audio files, and Morse code back to text, from a shell.
#include "CliApp.h"

#include <iostream>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The terminal's width, or the default when standard output is no terminal.
std::size_t HelpColumns()
{
    winsize Size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &Size) == 0 && Size.ws_col > 0)
        return Size.ws_col;
    return vossik::DefaultHelpWidth;
}

} // namespace

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const int Status = vossik::RunCli(argc, argv, std::cin, std::cout, std::cerr,
                                      {.In = ::isatty(STDIN_FILENO) == 1,
                                       .Out = ::isatty(STDOUT_FILENO) == 1, .Err = ::isatty(STDERR_FILENO) == 1,
                                       .Columns = HelpColumns()});
    if (Status > vossik::ExitSignalBase)
        vossik::ExitBySignal(Status - vossik::ExitSignalBase);
    return Status;
}
