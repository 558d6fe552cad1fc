// vossik-cli: converts text to Morse code and MIDI files from a shell.
#include "CliApp.h"

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const int Status = vossik::RunCli(argc, argv, std::cin, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1);
    if (Status > vossik::ExitSignalBase)
        vossik::ExitBySignal(Status - vossik::ExitSignalBase);
    return Status;
}
