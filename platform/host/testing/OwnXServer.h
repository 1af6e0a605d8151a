#pragma once
// An X server of the test's own (Xvfb, package xvfb) for the windowed host,
// and what a user sees and does there: the events a user's keys and mouse
// make are sent to the program's window as the server would deliver them. Kept apart from the tests because
// Xlib's macros clash with GoogleTest.

#include <sys/types.h>

#include <string>

namespace host_testing {

class OwnXServer {
public:
    // Starts the server on a free display with one screen of `screen`
    // ("WxHxDEPTH") and waits until it accepts clients; Display() is empty
    // when it could not start.
    explicit OwnXServer(const std::string& screen = "320x240x24");
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", or empty.
    const std::string& Display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

// The pixel value the X server `display` shows at (x, y) of its screen.
bool ReadScreenPixel(const std::string& display, int x, int y, unsigned long& pixel);

// A press and a release of the key named `keysym` (an X key name such as
// "Escape") sent to the first shown top-level window of `display`, as the
// server delivers a user's key stroke to the window; false when there is no
// such window or key.
bool PressKey(const std::string& display, const std::string& keysym);
// A left-button click at (x, y) of that window: the pointer moves there, the
// button goes down and up; false when there is no shown window.
bool Click(const std::string& display, int x, int y);

}  // namespace host_testing
