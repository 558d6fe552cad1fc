// Start-up probe: runs a program and prints the milliseconds from its exec until it maps a top-level window,
// and the processor time it used meanwhile.
#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fputs("usage: startup_map_timer PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    Display* const X = XOpenDisplay(nullptr);
    if (!X) {
        std::fputs("startup_map_timer: no X display (set DISPLAY)\n", stderr);
        return 2;
    }
    // Every window mapped as a child of the root is a top-level window of some client.
    XSelectInput(X, DefaultRootWindow(X), SubstructureNotifyMask);
    XSync(X, False);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point Started = Clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    if (Child < 0) {
        std::perror("startup_map_timer: fork");
        return 2;
    }

    // Waits for the first map of a top-level window that is not a menu or tooltip, for at most 30 s.
    const Clock::time_point GiveUp = Started + std::chrono::seconds(30);
    bool Mapped = false;
    while (!Mapped && Clock::now() < GiveUp) {
        if (XPending(X) == 0) {
            pollfd Connection{ConnectionNumber(X), POLLIN, 0};
            poll(&Connection, 1, 100);
            continue;
        }
        XEvent Event;
        XNextEvent(X, &Event);
        Mapped = Event.type == MapNotify && !Event.xmap.override_redirect;
    }
    const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - Started).count();

    // Processor time is far less disturbed by other work on the machine than the wall clock.
    // Between its map and the signal the program only paints its window, so the account is its start's.
    kill(Child, SIGTERM);
    rusage Usage{};
    wait4(Child, nullptr, 0, &Usage);
    const auto CpuMs = [](const timeval& Time) { return Time.tv_sec * 1000.0 + Time.tv_usec / 1000.0; };
    XCloseDisplay(X);
    if (!Mapped) {
        std::fprintf(stderr, "startup_map_timer: %s mapped no window within 30 s\n", argv[1]);
        return 1;
    }
    std::printf("%.1f %.1f\n", Ms, CpuMs(Usage.ru_utime) + CpuMs(Usage.ru_stime));
}
