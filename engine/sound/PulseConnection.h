// A connection to the desktop's sound server, made ahead of a play and kept between plays, so a play's stream is all that is left to make when Play is clicked.
#pragma once

#include "PulseLibrary.h"

#include <memory>
#include <string>

namespace vossik {

// The client library's thread (in the real-time class where the system allows it, so the streams
// it carries are not starved on a busy machine) and a context on the default server, never
// starting one.
class TPulseConnection {
public:
    // Returns once a server has answered; the greeting goes on by itself, and the context's state
    // tells when it is done. Null with a finished reason in Error when no server answers.
    static std::unique_ptr<TPulseConnection> Connect(std::string& Error);
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    pa_threaded_mainloop* Loop() const { return FLoop; }
    pa_context* Context() const { return FContext; }
    // Neither refused nor lost. Takes the loop's lock.
    bool Holds() const;

private:
    TPulseConnection() = default;
    bool Start(std::string& Error);
    static void StateChanged(pa_context* Context, void* Loop);

    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
};

// Connects and keeps the connection for the next play, unless one is kept already; quietly
// nothing where no server answers.
void KeepPulseConnection();
// The kept connection while it holds, or else a new one (null with Error, as Connect).
std::unique_ptr<TPulseConnection> TakePulseConnection(std::string& Error);
// Keeps a connection a play is done with for the next, while it holds and none is kept. The play
// has taken its own state callback off the context first.
void KeepPulseConnection(std::unique_ptr<TPulseConnection> Connection);

} // namespace vossik
