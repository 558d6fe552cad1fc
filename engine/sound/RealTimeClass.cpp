// The real-time scheduling class of a timing thread: asked for quietly, given back on every way out.
#include "RealTimeClass.h"

#include <pthread.h>
#include <sched.h>

namespace vossik {
namespace {

// The lowest real-time priority. It already runs the thread ahead of every thread of the normal
// class, which is all that punctual playback needs, and keeps it below every audio thread it
// may feed: the JACK server's (10 under jackd -R) and its clients' (5), PulseAudio's (5),
// FluidSynth's audio (60) and MIDI (50) threads. A higher priority could take the processor
// from the synthesizer the notes go to.
constexpr int TimingPriority = 1;

} // namespace

TRealTimeClass::TRealTimeClass()
{
    int Policy;
    sched_param Param;
    // Only a thread of the normal class asks: one that was given another class (a program
    // started with chrt) keeps it.
    if (pthread_getschedparam(pthread_self(), &Policy, &Param) != 0 || Policy != SCHED_OTHER)
        return;
    Param.sched_priority = TimingPriority;
    FGranted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &Param) == 0;
}

TRealTimeClass::~TRealTimeClass()
{
    if (!FGranted)
        return;
    // Leaving the real-time class is always allowed; the thread's nice value was kept meanwhile.
    const sched_param Normal{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &Normal);
}

} // namespace vossik
