#include <gtest/gtest.h>

#include "app/EAGLView.h"
#include "app/testing/ShellFakes.h"

namespace shell_test {
namespace {

using app::Touch;
using app::TouchPhase;
using ::testing::ElementsAre;
using EAGLViewTest = ShellFixture;

TEST_F(EAGLViewTest, PointsBecomeFramebufferPixelsTruncatedTowardZero) {
    LaunchAndStart();
    driver->GetState().scaleFactor = 2.0f;
    app::EAGLView& view = *controller->GetView();
    view.TouchesBegan({Touch{7, 100.7f, 50.2f, TouchPhase::Began}});
    view.TouchesMoved({Touch{7, 0.4f, 0.9f, TouchPhase::Moved}});
    view.TouchesEnded({Touch{7, 10.0f, 20.0f, TouchPhase::Ended}});
    EXPECT_THAT(Take(), ElementsAre("Pressed 7 201 100", "Moved 7 0 1", "Released 7 20 40"));
}

TEST_F(EAGLViewTest, EveryChangedTouchOfAnEventIsForwardedByItsPhase) {
    LaunchAndStart();
    app::EAGLView& view = *controller->GetView();
    view.TouchesBegan({Touch{1, 10, 10, TouchPhase::Began}, Touch{2, 20, 20, TouchPhase::Began}});
    // A stationary finger in a multi-touch move is not forwarded.
    view.TouchesMoved({Touch{1, 11, 12, TouchPhase::Moved}, Touch{2, 20, 20, TouchPhase::Stationary}});
    view.TouchesCancelled({Touch{1, 11, 12, TouchPhase::Cancelled}});
    view.TouchesEnded({Touch{2, 21, 22, TouchPhase::Ended}});
    EXPECT_THAT(Take(), ElementsAre("Pressed 1 10 10", "Pressed 2 20 20", "Moved 1 11 12",
                                    "Cancelled 1 11 12", "Released 2 21 22"));
    EXPECT_EQ(view.GetOpenTouchCount(), 0u);
}

TEST_F(EAGLViewTest, TouchesBeforeTheFirstFrameAreDropped) {
    Launch();
    controller->GetView()->TouchesBegan({Touch{1, 10, 10, TouchPhase::Began}});
    EXPECT_TRUE(log->empty());
    controller->DrawView();
    log->clear();
    controller->GetView()->TouchesEnded({Touch{1, 10, 10, TouchPhase::Ended}});
    EXPECT_THAT(Take(), ElementsAre("Released 1 10 10"));
}

// While the community, cross-promotion or a limitation screen is up no touch
// reaches the application; a touch it saw begin gets a cancel instead of
// staying open forever.
TEST_F(EAGLViewTest, GatedTouchesAreDroppedAndOpenOnesCancelled) {
    neighbours.Install(services);
    LaunchAndStart();
    app::EAGLView& view = *controller->GetView();
    const struct {
        const char* name;
        std::function<void(bool)> set;
    } gates[] = {
        {"community", [&](bool up) { driver->GetState().communityOverlayActive = up; }},
        {"cross-promotion", [&](bool up) { driver->GetState().crossPromoOverlayPaused = up; }},
        {"limitation", [&](bool up) { controller->SetIsInLimitation(up); }},
    };
    for (const auto& gate : gates) {
        view.TouchesBegan({Touch{5, 30, 40, TouchPhase::Began}});
        view.TouchesMoved({Touch{5, 31, 41, TouchPhase::Moved}});
        gate.set(true);
        EXPECT_TRUE(view.IsGated()) << gate.name;
        view.TouchesEnded({Touch{5, 50, 60, TouchPhase::Ended}});
        view.TouchesBegan({Touch{6, 1, 1, TouchPhase::Began}});
        EXPECT_THAT(Take(), ElementsAre("Pressed 5 30 40", "Moved 5 31 41", "Cancelled 5 31 41"))
            << gate.name;
        gate.set(false);
        view.TouchesEnded({Touch{6, 1, 1, TouchPhase::Ended}});
        EXPECT_THAT(Take(), ElementsAre("Released 6 1 1")) << gate.name;
    }
}

// A device key is pressed and released on the application; the overlays that
// take the touches take the keys too.
TEST_F(EAGLViewTest, AKeyStrokeReachesTheApplicationUnlessGated) {
    neighbours.Install(services);
    LaunchAndStart();
    app::EAGLView& view = *controller->GetView();
    view.KeyStroke(4);
    EXPECT_THAT(Take(), ElementsAre("OnKeyPressed", "OnKeyReleased"));
    driver->GetState().communityOverlayActive = true;
    view.KeyStroke(4);
    EXPECT_TRUE(Take().empty());
}

TEST_F(EAGLViewTest, ATouchInProgressWhenAnOverlayOpensIsCancelledAtTheNextTick) {
    neighbours.Install(services);
    LaunchAndStart();
    app::EAGLView& view = *controller->GetView();
    view.TouchesBegan({Touch{9, 12, 13, TouchPhase::Began}, Touch{10, 1, 2, TouchPhase::Began}});
    log->clear();
    neighbours.inCrossPromotion = true;
    controller->DrawView();
    EXPECT_THAT(Take(), ElementsAre("Pause", "Cancelled 9 12 13", "Cancelled 10 1 2"));
    EXPECT_EQ(view.GetOpenTouchCount(), 0u);
    controller->DrawView();
    EXPECT_TRUE(log->empty());
}

}  // namespace
}  // namespace shell_test
