// TStopSignals: a handler that records the first stop signal and writes to a pipe, nothing more, as a handler may.
#include "StopSignals.h"

#include "EngineError.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vossik {
namespace {

std::atomic<int> CaughtSignal = 0;
std::atomic<int> WakeWriteFd = -1;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler may only touch lock-free atomics");

void OnStopSignal(int Signal)
{
    const int SavedErrno = errno;
    int None = 0;
    CaughtSignal.compare_exchange_strong(None, Signal);
    const char Byte = 1;
    // The pipe is non-blocking: once it is full, the reader is awake anyway.
    [[maybe_unused]] const ssize_t Written = write(WakeWriteFd.load(), &Byte, 1);
    errno = SavedErrno;
}

} // namespace

TStopSignals::TStopSignals()
{
    if (pipe(FPipe) != 0)
        throw Exception(std::string("Cannot watch for signals: ") + std::strerror(errno));
    for (const int Fd : FPipe) {
        fcntl(Fd, F_SETFD, FD_CLOEXEC);
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    }
    CaughtSignal = 0;
    WakeWriteFd = FPipe[1];
    struct sigaction Action {};
    Action.sa_handler = OnStopSignal;
    // Restarted system calls keep the libraries whose threads take the signal undisturbed.
    Action.sa_flags = SA_RESTART;
    sigemptyset(&Action.sa_mask);
    for (std::size_t I = 0; I < std::size(Handled); ++I)
        sigaction(Handled[I], &Action, &FPrevious[I]);
}

TStopSignals::~TStopSignals()
{
    for (std::size_t I = 0; I < std::size(Handled); ++I)
        sigaction(Handled[I], &FPrevious[I], nullptr);
    WakeWriteFd = -1;
    close(FPipe[0]);
    close(FPipe[1]);
}

int TStopSignals::Caught() const
{
    return CaughtSignal.load();
}

void ExitBySignal(int Signal)
{
    signal(Signal, SIG_DFL);
    sigset_t Only;
    sigemptyset(&Only);
    sigaddset(&Only, Signal);
    pthread_sigmask(SIG_UNBLOCK, &Only, nullptr);
    raise(Signal);
    // Only reached if the signal could not end the process: the status a shell would show.
    std::_Exit(128 + Signal);
}

} // namespace vossik
