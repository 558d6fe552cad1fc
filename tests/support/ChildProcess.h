// A program run by a test: its own environment, its standard output on a pipe, its errors in a file, its end as a shell sees it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vossik::testing {

class TChildProcess {
public:
    // Starts Program with Args in this process's environment changed by Env: "NAME=value" sets a
    // variable, "NAME" alone removes it. Standard input is empty.
    TChildProcess(const std::string& Program, const std::vector<std::string>& Args, const std::vector<std::string>& Env = {});
    // A child still running is killed and reaped.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return FPid; }
    // Reads one byte of the standard output, at most 30 s; false at its end or on time-out.
    bool ReadOutputByte();
    // Reads the standard output to its end (each wait for more at most 30 s) and returns it.
    std::string ReadOutput();
    // Closes this end of the standard output, as a reader going away does.
    void CloseOutput();
    // Waits for the end, at most Timeout: the status as a shell shows it (128 + N for signal N).
    std::optional<int> Wait(std::chrono::milliseconds Timeout);
    // Everything written to the standard error so far.
    std::string Errors() const;

private:
    pid_t FPid = -1;
    int FOutput = -1;
    std::string FErrorFile;
};

} // namespace vossik::testing
