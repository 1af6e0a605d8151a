#pragma once
// The window stack drawn in one headless GL frame, read back and kept as a
// screenshot in the states' shot folder, for the window tests that check
// pixels.

#include <string>

#include "game/core/graphics/testing/GraphicsTestSupport.h"

namespace statestest {

class WindowFrameTest : public gametest::GraphicsTest {
protected:
    // A 960 x 640 frame, with the colour boxes' technique in the main group.
    void SetUp() override;
    // `<stem>.bsprite`: one 8 x 8 frame over `<stem>.tga`, solid `colour`.
    void PutIcon(const std::string& stem, const gametest::Pixel& colour);
    // Draws the stack's windows and writes the frame as `name`; pixels are
    // read with At() afterwards.
    void DrawWindowStack(const std::string& name);
};

}  // namespace statestest
