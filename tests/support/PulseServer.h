// A private PulseAudio server with a null sink, started and ended by a test, and recordings of what the sink plays.
#pragma once

#include "ChildProcess.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossik::testing {

// The rate and channels the null sink runs at and its monitor is recorded with.
inline constexpr int SinkRate = 48000;

// PulseAudio in a folder of its own (runtime folder, home with an .asoundrc that sends ALSA's
// default device to it), as root too. While it lives, this process's environment points there,
// so both this process and the programs it starts play into its null sink.
class TPulseServer {
public:
    // Throws std::runtime_error with the server's log when it does not come up.
    TPulseServer();
    // Kills the server by its id and gives the environment back.
    ~TPulseServer();
    TPulseServer(const TPulseServer&) = delete;
    TPulseServer& operator=(const TPulseServer&) = delete;

    const std::filesystem::path& Folder() const { return FFolder; }

private:
    void End();

    std::filesystem::path FFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> FOldEnvironment;
    std::unique_ptr<TChildProcess> FServer;
};

// The null sink's monitor recorded with parec (16-bit mono) from construction until Stop.
class TSinkRecording {
public:
    explicit TSinkRecording(const TPulseServer& Server);
    // The samples recorded so far; the recording ends.
    std::vector<std::int16_t> Stop();

private:
    std::filesystem::path FFile;
    std::unique_ptr<TChildProcess> FRecorder;
};

} // namespace vossik::testing
