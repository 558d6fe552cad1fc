// Test helpers for the scheduling class, through the kernel's own checks.
#include "SchedulingClass.h"

#include <linux/capability.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace vossik::testing {
namespace {

// Sets or clears CAP_SYS_NICE in the calling thread's effective set; returns whether it was set.
// The kernel keeps capabilities per thread, and a new thread starts with its creator's.
bool SetSysNice(bool Enabled)
{
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3] = {};
    syscall(SYS_capget, &Header, Data);
    const std::uint32_t Bit = 1u << CAP_SYS_NICE;
    const bool WasSet = Data[0].effective & Bit;
    // Only a capability still in the permitted set can come back.
    if (Enabled && !(Data[0].permitted & Bit))
        return WasSet;
    Data[0].effective = Enabled ? Data[0].effective | Bit : Data[0].effective & ~Bit;
    syscall(SYS_capset, &Header, Data);
    return WasSet;
}

} // namespace

std::string SchedulingClass()
{
    int Policy;
    sched_param Param;
    pthread_getschedparam(pthread_self(), &Policy, &Param);
    switch (Policy) {
    case SCHED_OTHER: return "SCHED_OTHER";
    case SCHED_FIFO: return "SCHED_FIFO " + std::to_string(Param.sched_priority);
    case SCHED_RR: return "SCHED_RR " + std::to_string(Param.sched_priority);
    default: return "policy " + std::to_string(Policy);
    }
}

bool RealTimeGranted()
{
    bool Granted = false;
    std::thread([&] {
        sched_param Param{};
        Param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        Granted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &Param) == 0;
    }).join();
    return Granted;
}

TRealTimeRefused::TRealTimeRefused()
{
    getrlimit(RLIMIT_RTPRIO, &FLimit);
    rlimit None = FLimit;
    None.rlim_cur = 0;
    setrlimit(RLIMIT_RTPRIO, &None);
    FHadSysNice = SetSysNice(false);
}

TRealTimeRefused::~TRealTimeRefused()
{
    SetSysNice(FHadSysNice);
    setrlimit(RLIMIT_RTPRIO, &FLimit);
}

} // namespace vossik::testing
