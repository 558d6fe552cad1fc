// TMorsePlayer plays one sequence live on a worker thread, loops on request and publishes the sounding position.
#pragma once

#include "MidiOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vossik {

struct TMorseSequence;

class TMorsePlayer {
public:
    // Created suspended, on the default output.
    TMorsePlayer(const TMorseSequence& Sequence, std::uint8_t Note);
    // Created suspended, on the given output (tests, or an output the user named).
    TMorsePlayer(const TMorseSequence& Sequence, std::uint8_t Note, std::unique_ptr<TMidiOutput> Output);
    // Stops, waits for the worker's clean-up, then releases the stop event.
    ~TMorsePlayer();
    TMorsePlayer(const TMorsePlayer&) = delete;
    TMorsePlayer& operator=(const TMorsePlayer&) = delete;

    // Runs playback on the worker thread; a second call does nothing. Should the process exit()
    // meanwhile, the player is stopped and its output reset and closed before the process ends.
    void Start();
    // Asks the worker to stop; returns at once, any number of times.
    void Stop();
    // Blocks until the worker has finished (or returns at once if it never started); not from the handler.
    void WaitFor();
    void SetLoopEnabled(bool Enabled);
    // DisplayStart of the note heard now, or -1 while nothing sounds: it follows the sound, later
    // than the note's deadline by the output's latency (HeardAfterNs).
    std::int32_t CurrentDisplayPosition() const;
    // Empty, or the reason playback ended; read once the worker has finished.
    const std::string& ErrorText() const;
    // Runs on the worker after playback has ended; set before Start, cleared by an owner going away.
    // Once a call that clears it returns, the handler is not running and will not run; the
    // handler itself must not call SetOnTerminate, WaitFor or destroy the player.
    void SetOnTerminate(std::function<void(TMorsePlayer&)> Handler);

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

} // namespace vossik
