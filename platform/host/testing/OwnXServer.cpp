/*
 * Starts a private Xvfb, reads its screen and sends input to the window shown there. The
 * constructor runs the server as a child process and learns the display number through a pipe; the
 * destructor ends it. The free functions take that display name and open a connection of their own
 * for each call, so they share no state and need the server object alive while they run.
 */
#include "platform/host/testing/OwnXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host_testing {

OwnXServer::OwnXServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The child inherits the pipe's write end under the same descriptor number, so the number can
    // be passed as text.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          screen.c_str(), "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end belongs to this process alone; the child has no use for it.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed the child holds the last write end, so if the server exits early the
    // read below sees end of file instead of waiting for the timeout.
    close(fds[1]);
    // posix_spawnp returns an error number, and the pid is not to be relied on then; 0 tells the
    // destructor there is nothing to stop.
    if (spawned != 0) {
        m_pid = 0;
        close(fds[0]);
        return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    // The 20000 ms limit applies to each wait for a byte, not to the whole number. The bytes
    // "99\n" give the display ":99"; a timeout or end of file before any digit leaves it empty.
    pollfd wait = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (!number.empty()) m_display = ":" + number;
}

// Waiting after the signal reaps the child, so no zombie stays behind and the server has gone when
// the destructor returns.
OwnXServer::~OwnXServer() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

// Copies a one-by-one image of the root window, which includes the windows shown on it. `pixel` is
// written only on success. The point has to lie on the screen, since the server answers a request
// outside it with an error, not an image.
bool ReadScreenPixel(const std::string& display, int x, int y, unsigned long& pixel) {
    ::Display* server = XOpenDisplay(display.c_str());
    if (server == nullptr) return false;
    XSync(server, False);
    XImage* image = XGetImage(server, DefaultRootWindow(server), x, y, 1, 1, AllPlanes, ZPixmap);
    const bool read = image != nullptr;
    if (read) {
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
    }
    XCloseDisplay(server);
    return read;
}

namespace {

// Walks the root's children, which XQueryTree lists from the bottom of the stack up, and takes the
// first that is viewable and can hold drawing; input-only windows are passed over. 0 means none
// was found.
Window FirstShownWindow(::Display* server) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(server, DefaultRootWindow(server), &root, &parent, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(server, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable && attributes.c_class == InputOutput)
            found = children[i];
    }
    if (children != nullptr) XFree(children);
    return found;
}

// A key, motion or button event of `type` at (x, y) of the window, as the
// server would deliver it there; true when it was sent.
template <class TEvent, class TFill>
bool Send(::Display* server, Window window, int type, long mask, int x, int y, TFill fill) {
    // XSendEvent takes the whole XEvent union, so the typed event is laid over a zeroed one;
    // fields not set below, such as the modifier state, go out as 0.
    XEvent any{};
    TEvent& event = reinterpret_cast<TEvent&>(any);
    event.type = type;
    event.display = server;
    event.window = window;
    event.root = DefaultRootWindow(server);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = x;
    event.y = y;
    event.same_screen = True;
    // Runs last, so it can add to or replace the common fields.
    fill(event);
    // The mask picks the clients that asked for this kind of event. A nonzero result means that
    // the request was formed, not that a client received it.
    return XSendEvent(server, window, True, mask, &any) != 0;
}

template <class TEvent>
bool Send(::Display* server, Window window, int type, long mask, int x, int y) {
    return Send<TEvent>(server, window, type, mask, x, y, [](TEvent&) {});
}

}  // namespace

bool PressKey(const std::string& display, const std::string& keysym) {
    ::Display* server = XOpenDisplay(display.c_str());
    if (server == nullptr) return false;
    const Window window = FirstShownWindow(server);
    const KeySym key = XStringToKeysym(keysym.c_str());
    // Events carry key codes, not symbols, and 0 means the keyboard has no such key. "a" and "A"
    // lie on one key and no Shift state is sent, so both arrive as the unshifted key.
    const KeyCode code = key != NoSymbol ? XKeysymToKeycode(server, key) : 0;
    bool sent = window != 0 && code != 0;
    if (sent) {
        const auto withKey = [code](XKeyEvent& event) { event.keycode = code; };
        sent = Send<XKeyEvent>(server, window, KeyPress, KeyPressMask, 0, 0, withKey);
        // Send stands before `&& sent` so that the release goes out even when the press failed;
        // otherwise the key could seem held down.
        sent = Send<XKeyEvent>(server, window, KeyRelease, KeyReleaseMask, 0, 0, withKey) && sent;
        XSync(server, False);
    }
    XCloseDisplay(server);
    return sent;
}

bool Click(const std::string& display, int x, int y) {
    ::Display* server = XOpenDisplay(display.c_str());
    if (server == nullptr) return false;
    const Window window = FirstShownWindow(server);
    bool sent = window != 0;
    if (sent) {
        // The pointer first: the button's position is where it is.
        sent = Send<XMotionEvent>(server, window, MotionNotify, PointerMotionMask, x, y);
        sent = Send<XButtonEvent>(server, window, ButtonPress, ButtonPressMask, x, y,
                                  [](XButtonEvent& event) { event.button = Button1; }) &&
               sent;
        sent = Send<XButtonEvent>(server, window, ButtonRelease, ButtonReleaseMask, x, y,
                                  [](XButtonEvent& event) {
                                      event.button = Button1;
                                      // An event's state tells the buttons as they were just
                                      // before it: already down for the release, none for the
                                      // press above.
                                      event.state = Button1Mask;
                                  }) &&
               sent;
        XSync(server, False);
    }
    XCloseDisplay(server);
    return sent;
}

}  // namespace host_testing
