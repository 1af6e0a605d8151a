// The fairy style window on its layout: the counts, the two buttons that
// move one fairy between the styles (greyed out when there is none to
// move), and the ways it closes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/gui/FairyStyleGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/map/WorkerFairyManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CFairyStyleGui;
using game::GUIStack;
using Texts = std::vector<std::string>;

// Keeps a real fairy manager on a temporary user folder, so the window's buttons change counts
// that the tests can read back.
class FairyStyleTest : public guitest::WindowTest {
protected:
    // The keys have to match the window's lookups letter for letter, STYTLE included; the drawn
    // "Pick" shows that this one is found.
    FairyStyleTest() { m_texts = "STR_FAIRY_STYLE_TITLE#$#Fairies\n#$#STR_FAIRY_STYTLE_DESC#$#Pick\n"; }
    void SetUp() override {
        WindowTest::SetUp();
        // Must come before the manager loads, so that user files are looked for in the temporary
        // folder.
        kesto::System::SetShell(&m_shell);
        AddLayoutsUpTo(CFairyStyleGui::kLayout, {CFairyStyleGui::kLayout});
        m_fairies = std::make_unique<CWorkerFairyManager>();
        m_fairies->Load();
    }
    void TearDown() override {
        // Windows go first, while the manager they take their counts from still exists. The shell
        // is detached before the fixture destroys m_shell.
        GUIStack::ResetForTests();
        m_fairies.reset();
        kesto::System::SetShell(nullptr);
        WindowTest::TearDown();
    }
    CFairyStyleGui* Open() {
        CFairyStyleGui::Open();  // as a fashion house's tap does, through the game's element screens
        auto* window =
            dynamic_cast<CFairyStyleGui*>(GUIStack::GetInstance()->FindGuiByLayout(CFairyStyleGui::kLayout));
        // EXPECT, because gtest's ASSERT can't be used in a function that returns a value. A
        // caller may therefore get null.
        EXPECT_NE(window, nullptr);
        Steps(10);
        return window;
    }
    bool Enabled(int zone) { return Layout(CFairyStyleGui::kLayout).IsElementEnabled(zone); }

    kesto_test::TempDir m_user;
    // Built from m_user's path, so m_user has to be declared first.
    kesto_test::UserFolderShell m_shell{m_user.Path() + "/"};
    std::unique_ptr<CWorkerFairyManager> m_fairies;
};

TEST_F(FairyStyleTest, TheButtonsMoveOneFairyAndGreyOutWithNoneToMove) {
    for (int i = 0; i < 3; ++i) m_fairies->AddFairies(1, false);
    CFairyStyleGui* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsModal());
    EXPECT_EQ(window->GetOrder(), 3);
    // Title, description, then the normal count and the blond count.
    EXPECT_EQ(DrawnTexts(), (Texts{"Fairies", "Pick", "3", "0"}));
    EXPECT_FALSE(Enabled(CFairyStyleGui::kToNormalButton)) << "no blond fairy to turn normal";
    EXPECT_TRUE(Enabled(CFairyStyleGui::kToBlondButton));

    TapElement(CFairyStyleGui::kLayout, CFairyStyleGui::kToBlondButton);
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 1);
    // One of three is 33.3 percent, shown as 33. Further down two of three, 66.7, gives 67, so the
    // percentage is rounded and not cut off.
    EXPECT_EQ(m_fairies->GetPercentage(), 33);
    EXPECT_EQ(DrawnTexts(), (Texts{"Fairies", "Pick", "2", "1"}));
    EXPECT_TRUE(Enabled(CFairyStyleGui::kToNormalButton));
    TapElement(CFairyStyleGui::kLayout, CFairyStyleGui::kToBlondButton);
    TapElement(CFairyStyleGui::kLayout, CFairyStyleGui::kToBlondButton);
    // Runs a frame before the greyed-out state is read.
    Step();
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 3);
    EXPECT_FALSE(Enabled(CFairyStyleGui::kToBlondButton)) << "every fairy is blond";
    TapElement(CFairyStyleGui::kLayout, CFairyStyleGui::kToNormalButton);
    EXPECT_EQ(m_fairies->GetBlondFairyCount(), 2);
    EXPECT_EQ(m_fairies->GetPercentage(), 67);
    EXPECT_TRUE(IsOpen(window));
}

TEST_F(FairyStyleTest, TheCloseButtonATapOutsideOrTheBackKeyClose) {
    CFairyStyleGui* window = Open();
    TapElement(CFairyStyleGui::kLayout, CFairyStyleGui::kCloseButton);
    Step();
    EXPECT_FALSE(IsOpen(window));

    // A tap inside the bubble that misses every button does nothing.
    window = Open();
    // Three steps give the window time to close if it were going to; checking at once would prove
    // little.
    m_game->Tap(1, 480.0f, 230.0f);
    Steps(3);
    EXPECT_TRUE(IsOpen(window));
    // This point lies outside the bubble, so the same wait must now end with the window closed.
    m_game->Tap(1, 40.0f, 600.0f);
    Steps(3);
    EXPECT_FALSE(IsOpen(window));

    window = Open();
    m_game->Key(CFairyStyleGui::kBackKey, 2);
    Steps(2);
    EXPECT_FALSE(IsOpen(window));
}

}  // namespace
