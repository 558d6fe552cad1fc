// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP), turned into a request its own loop answers.
#pragma once

#include <iterator>
#include <signal.h>

namespace vossik {

// For as long as it lives, SIGINT, SIGTERM and SIGHUP no longer end the process: the handler
// only records the first of them and wakes whoever watches WakeFd, so the program can stop
// playback the ordinary way and then end by that signal. One instance at a time.
class TStopSignals {
public:
    // Throws Exception when the wake-up pipe cannot be made.
    TStopSignals();
    // Puts the previous handlers back.
    ~TStopSignals();
    TStopSignals(const TStopSignals&) = delete;
    TStopSignals& operator=(const TStopSignals&) = delete;

    // The first signal caught, or 0.
    int Caught() const;
    // Becomes readable once a signal is caught, for an event loop to watch.
    int WakeFd() const { return FPipe[0]; }

    // Ctrl+C, kill's default, and the terminal or session going away.
    static constexpr int Handled[] = {SIGINT, SIGTERM, SIGHUP};

private:
    int FPipe[2] = {-1, -1};
    struct sigaction FPrevious[std::size(Handled)] = {};
};

// Ends the process as Signal's default action does, so its parent sees it ended by that
// signal (a shell shows 128 + Signal). For main, once everything is cleaned up.
[[noreturn]] void ExitBySignal(int Signal);

} // namespace vossik
