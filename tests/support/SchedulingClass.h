// Test helpers for the scheduling class: which class a thread has, whether the real-time class is granted, and taking it away.
#pragma once

#include <string>
#include <sys/resource.h>

namespace vossik::testing {

// The calling thread's scheduling class, as "SCHED_FIFO 1" (with its priority) or "SCHED_OTHER".
std::string SchedulingClass();

// Whether a thread started now from the calling thread would be granted the real-time class.
bool RealTimeGranted();

// While it lives, threads that the creating thread starts are refused the real-time class, as on a
// system where the user has no CAP_SYS_NICE and an RLIMIT_RTPRIO of 0: it lowers the soft limit
// for the process and drops CAP_SYS_NICE from this thread's effective set. Both come back after.
class TRealTimeRefused {
public:
    TRealTimeRefused();
    ~TRealTimeRefused();
    TRealTimeRefused(const TRealTimeRefused&) = delete;
    TRealTimeRefused& operator=(const TRealTimeRefused&) = delete;

private:
    rlimit FLimit{};
    bool FHadSysNice = false;
};

} // namespace vossik::testing
