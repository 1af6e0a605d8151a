/*
 * Opens its own connection to the named X server for a call, copies a one-by-one image from the
 * root window and closes the connection again. `pixel` is written only when the result is true.
 */
#include "platform/host/tests/ScreenPixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace shell_test {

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

}  // namespace shell_test
