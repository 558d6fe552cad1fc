// The display check: connects to the X server or Wayland compositor the environment names, as Qt would, and hangs up.
#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string_view Env(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value ? Value : "";
}

// The whole X handshake, authorisation included, on the display DISPLAY names.
bool XServerAnswers()
{
    xcb_connection_t* Connection = xcb_connect(nullptr, nullptr);
    const bool Answers = xcb_connection_has_error(Connection) == 0;
    xcb_disconnect(Connection);
    return Answers;
}

// The compositor's socket: WAYLAND_DISPLAY (wayland-0 by default) in XDG_RUNTIME_DIR, or a full path.
bool WaylandCompositorAnswers()
{
    // A connection handed over by whoever started the program.
    if (!Env("WAYLAND_SOCKET").empty())
        return true;
    const std::string_view Name = Env("WAYLAND_DISPLAY").empty() ? "wayland-0" : Env("WAYLAND_DISPLAY");
    std::string Path(Name);
    if (!Name.starts_with('/')) {
        if (Env("XDG_RUNTIME_DIR").empty())
            return false;
        Path = std::string(Env("XDG_RUNTIME_DIR")) + '/' + Path;
    }
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.data(), Path.size());
    const int Socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return false;
    const bool Answers = connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
    close(Socket);
    return Answers;
}

// One entry of QT_QPA_PLATFORM, such as "xcb" or "wayland:option"; other platforms are Qt's to judge.
bool PlatformCanStart(std::string_view Entry)
{
    const std::string_view Name = Entry.substr(0, Entry.find(':'));
    if (Name == "xcb")
        return XServerAnswers();
    if (Name.starts_with("wayland"))
        return WaylandCompositorAnswers();
    return true;
}

} // namespace

bool CanOpenWindow()
{
    // Qt tries the platforms listed, separated by semicolons, in order.
    std::string_view Requested = Env("QT_QPA_PLATFORM");
    if (!Requested.empty()) {
        for (;;) {
            const std::size_t End = Requested.find(';');
            if (PlatformCanStart(Requested.substr(0, End)))
                return true;
            if (End == std::string_view::npos)
                return false;
            Requested.remove_prefix(End + 1);
        }
    }
    // Unasked, Qt tries Wayland first in a Wayland session, then X.
    const bool WaylandSession = !Env("WAYLAND_DISPLAY").empty() || Env("XDG_SESSION_TYPE") == "wayland";
    return (WaylandSession && WaylandCompositorAnswers()) || XServerAnswers();
}
