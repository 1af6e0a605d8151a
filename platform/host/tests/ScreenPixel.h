#pragma once
// Reads what an X server shows; kept apart because Xlib's macros clash with GoogleTest.

#include <string>

namespace shell_test {

// The pixel value the X server `display` shows at (x, y) of its screen.
bool ReadScreenPixel(const std::string& display, int x, int y, unsigned long& pixel);

}  // namespace shell_test
