// Shell commands for tests: popen, all of the standard output, the exit status.
#include "ShellCommand.h"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <sys/wait.h>

namespace vossik::testing {

std::pair<std::string, int> Shell(const std::string& Command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(::popen(Command.c_str(), "r"), ::pclose);
    if (!Pipe)
        throw std::runtime_error("cannot run " + Command);
    std::string Output;
    char Buffer[4096];
    for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) > 0;)
        Output.append(Buffer, Read);
    const int Status = ::pclose(Pipe.release());
    return {Output, WIFEXITED(Status) ? WEXITSTATUS(Status) : -1};
}

} // namespace vossik::testing
