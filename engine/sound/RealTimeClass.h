// The real-time scheduling class a timing or audio thread holds while it works.
#pragma once

namespace vossik {

// Puts the calling thread into the real-time class for as long as the object lives, so its
// deadlines hold on a busy machine, and gives the normal class back when it goes. Where the
// system refuses (no CAP_SYS_NICE and an RLIMIT_RTPRIO of 0), the thread quietly keeps the
// class it had. Create and destroy it on the same thread.
class TRealTimeClass {
public:
    TRealTimeClass();
    ~TRealTimeClass();
    TRealTimeClass(const TRealTimeClass&) = delete;
    TRealTimeClass& operator=(const TRealTimeClass&) = delete;

private:
    bool FGranted = false;
};

} // namespace vossik
