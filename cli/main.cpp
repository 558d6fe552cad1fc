// vossik-cli: converts text to Morse code, MIDI and audio files, and Morse code back to text, from a shell.
#include "CliApp.h"

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const int Status = vossik::RunCli(argc, argv, std::cin, std::cout, std::cerr,
                                      {.Out = ::isatty(STDOUT_FILENO) == 1, .Err = ::isatty(STDERR_FILENO) == 1});
    if (Status > vossik::ExitSignalBase)
        vossik::ExitBySignal(Status - vossik::ExitSignalBase);
    return Status;
}
