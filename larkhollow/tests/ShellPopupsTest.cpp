// The shell's alerts land in the game's queue of device alerts with their
// buttons named the game's way: the one button of a one-button alert runs the
// callback the shell gave for it.

#include <gtest/gtest.h>

#include <string>

#include "game/gui/NativePopupMgr.h"
#include "larkhollow/ShellPopups.h"

namespace {

TEST(ShellPopups, TheShellsAlertsAreQueuedWithTheirButtonsAndCallbacks) {
    // No presenter: the alerts stay queued, so each can be read back.
    game::NativePopupMgr alerts(nullptr, {});
    game::ShellPopups popups;
    std::string ran;
    const std::string cancel = "Cancel";
    const std::string alone = "OK";
    popups.AddPopup(
        "ok only", nullptr, "OK", false, [&] { ran += "ok;"; }, [&] { ran += "cancel;"; });
    popups.AddPopup(
        "cancel only", &alone, "", false, [&] { ran += "ok;"; }, [&] { ran += "cancel;"; });
    popups.AddPopup(
        "both", &cancel, "Yes", false, [&] { ran += "yes;"; }, [&] { ran += "no;"; });

    const auto& queue = alerts.GetQueue();
    ASSERT_EQ(queue.size(), 3u);
    const struct {
        const char* message;
        const char* button;  // the one button, or the cancel button of two
        bool hasOk;
        const char* runs;  // what the one (cancel) button runs
    } expected[] = {
        {"ok only", "OK", false, "ok;"},
        {"cancel only", "OK", false, "cancel;"},
        {"both", "Cancel", true, "no;"},
    };
    for (std::size_t i = 0; i < queue.size(); ++i) {
        SCOPED_TRACE(expected[i].message);
        EXPECT_EQ(queue[i].message, expected[i].message);
        EXPECT_EQ(queue[i].cancelCaption, expected[i].button);
        EXPECT_EQ(queue[i].hasOkCaption, expected[i].hasOk);
        ASSERT_TRUE(queue[i].onCancel);
        ran.clear();
        queue[i].onCancel();
        EXPECT_EQ(ran, expected[i].runs);
    }
    EXPECT_EQ(queue[2].okCaption, "Yes");
    ASSERT_TRUE(queue[2].onOk);
    ran.clear();
    queue[2].onOk();
    EXPECT_EQ(ran, "yes;");
}

}  // namespace
