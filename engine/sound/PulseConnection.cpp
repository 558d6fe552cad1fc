// TPulseConnection: connecting to the sound server, and the one connection kept for the next play.
#include "PulseConnection.h"

#include "RealTimeClass.h"

#include <mutex>

namespace vossik {
namespace {

struct TKept {
    std::mutex Mutex;
    std::unique_ptr<TPulseConnection> Connection;
};

// Made after the client library is loaded, so it ends (at the process's exit) while the library's
// functions are still at hand.
TKept& Kept()
{
    PulseLibrary();
    static TKept Kept;
    return Kept;
}

} // namespace

std::unique_ptr<TPulseConnection> TPulseConnection::Connect(std::string& Error)
{
    if (!PulseLibrary()) {
        Error = "PulseAudio's client library (libpulse0) is not installed";
        return nullptr;
    }
    std::unique_ptr<TPulseConnection> Connection(new TPulseConnection);
    if (!Connection->Start(Error))
        return nullptr;
    return Connection;
}

bool TPulseConnection::Start(std::string& Error)
{
    FLoop = Pulse().pa_threaded_mainloop_new();
    if (!FLoop || !(FContext = Pulse().pa_context_new(Pulse().pa_threaded_mainloop_get_api(FLoop), "Vossik"))) {
        Error = "the sound server's client could not start";
        return false;
    }
    Pulse().pa_context_set_state_callback(FContext, StateChanged, FLoop);
    // Started in the real-time class, the client library's thread keeps it.
    {
        const TRealTimeClass Inherited;
        if (Pulse().pa_threaded_mainloop_start(FLoop) < 0) {
            Error = "the sound server's client could not start";
            return false;
        }
    }
    // Only whether a server answers is waited for. The greeting, and the stream that follows once
    // the connection is ready, take a server up to a few hundred milliseconds (a sink waking from
    // suspension): they go on while the player waits out its lead before the first note.
    Pulse().pa_threaded_mainloop_lock(FLoop);
    bool Answered = Pulse().pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    pa_context_state_t State = PA_CONTEXT_UNCONNECTED;
    while (Answered && (State = Pulse().pa_context_get_state(FContext)) <= PA_CONTEXT_CONNECTING)
        Pulse().pa_threaded_mainloop_wait(FLoop);
    Answered = Answered && PA_CONTEXT_IS_GOOD(State);
    if (!Answered)
        Error = std::string("no sound server answered (") + Pulse().pa_strerror(Pulse().pa_context_errno(FContext)) + ")";
    Pulse().pa_threaded_mainloop_unlock(FLoop);
    return Answered;
}

void TPulseConnection::StateChanged(pa_context*, void* Loop)
{
    Pulse().pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(Loop), 0);
}

bool TPulseConnection::Holds() const
{
    Pulse().pa_threaded_mainloop_lock(FLoop);
    const bool Good = PA_CONTEXT_IS_GOOD(Pulse().pa_context_get_state(FContext));
    Pulse().pa_threaded_mainloop_unlock(FLoop);
    return Good;
}

TPulseConnection::~TPulseConnection()
{
    if (!FLoop)
        return;
    if (FContext) {
        Pulse().pa_threaded_mainloop_lock(FLoop);
        Pulse().pa_context_set_state_callback(FContext, nullptr, nullptr);
        Pulse().pa_context_disconnect(FContext);
        Pulse().pa_context_unref(FContext);
        Pulse().pa_threaded_mainloop_unlock(FLoop);
    }
    Pulse().pa_threaded_mainloop_stop(FLoop);
    Pulse().pa_threaded_mainloop_free(FLoop);
}

void KeepPulseConnection()
{
    {
        const std::lock_guard Lock(Kept().Mutex);
        if (Kept().Connection)
            return;
    }
    std::string Ignored;
    KeepPulseConnection(TPulseConnection::Connect(Ignored));
}

std::unique_ptr<TPulseConnection> TakePulseConnection(std::string& Error)
{
    std::unique_ptr<TPulseConnection> Connection;
    {
        const std::lock_guard Lock(Kept().Mutex);
        Connection = std::move(Kept().Connection);
    }
    // A server that went away since leaves a connection that no longer holds: what answers now
    // is another server, or none.
    if (Connection && Connection->Holds())
        return Connection;
    Connection.reset();
    return TPulseConnection::Connect(Error);
}

void KeepPulseConnection(std::unique_ptr<TPulseConnection> Connection)
{
    if (!Connection || !Connection->Holds())
        return;
    const std::lock_guard Lock(Kept().Mutex);
    if (!Kept().Connection)
        Kept().Connection = std::move(Connection);
}

} // namespace vossik
