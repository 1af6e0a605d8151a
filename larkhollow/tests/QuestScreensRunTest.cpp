// The quest screens over the own demo town in a headless run of the
// program: the built stand's quest completes and its complete popup
// celebrates it; once continued, the two quests it opens are listed in the
// quest strip, which the HUD's quests button opens; a tap on the second
// icon, a quest already seen, opens its details window over the town, and
// after those close a tap on the first, a quest not seen yet, opens its
// accept popup, whose accept opens that quest's details. The complete
// popup's screenshot is read back.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/application/Game.h"
#include "game/application/QuestAcceptPopupGui.h"
#include "game/application/QuestCompletePopupGui.h"
#include "game/application/QuestPopupGui.h"
#include "game/application/QuestSideGui.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kOpenFrame = 500;
constexpr int kBuiltFrame = 504;
constexpr int kCompleteFrame = 518;
constexpr int kStripFrame = 530;
constexpr int kStripShotFrame = 546;
constexpr int kDetailsFrame = 566;
constexpr int kAcceptFrame = 680;
constexpr int kFrames = 704;
// The complete popup's continue (data/gui/level72.json, element 19), the
// HUD's quests button (data/gui/level31.json, element 10), the strip's
// second and first cells with two quests (data/gui/level70.json, elements
// 4 and 3), the details' OK (data/gui/level75.json, element 49), the OK of
// the continue of the level-up popup the quest's experience brought
// (data/gui/level35.json; the offer waits under it) and the accept popup's accept
// (data/gui/level74.json, element 10).
constexpr const char* kScript =
    "518 shot quest-complete\n"
    "520 down 1 610 490\n"
    "522 up 1 610 490\n"
    "534 down 1 64 568\n"
    "536 up 1 64 568\n"
    "546 shot quest-strip\n"
    "550 down 1 60 398\n"
    "552 up 1 60 398\n"
    "566 shot quest-details\n"
    "570 down 1 670 488\n"
    "572 up 1 670 488\n"
    "580 down 1 60 298\n"
    "582 up 1 60 298\n"
    "660 down 1 610 508\n"
    "662 up 1 610 508\n"
    "680 shot quest-accept\n"
    "684 down 1 595 450\n"
    "686 up 1 595 450\n";
constexpr int kStand = 2001;
constexpr int kBuildEvent = 10;

class QuestScreensGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        if (frames == kBuiltFrame && opened) session->questEvents.NotifyEvent(kBuildEvent, kStand, 1);
        if (frames == kCompleteFrame) {
            const auto* popup = Top<game::CQuestCompletePopupGui>();
            completeQuest = popup != nullptr ? popup->GetQuestId() : -1;
            completeRewards = popup != nullptr ? popup->GetRewards().GetCount() : -1;
            mapCovered = game::GUIStack::IsMapCovered();
        }
        if (frames == kStripFrame) MarkSecondQuestSeen();
        if (frames == kStripShotFrame) {
            stripOpen = IsQuestStripOpen();
            const game::CQuestSideGui* strip = GetQuestStrip();
            stripIcons = strip != nullptr ? strip->GetIconCount() : -1;
        }
        if (frames == kDetailsFrame) {
            const auto* details = Top<game::CQuestPopupGui>();
            detailsQuest = details != nullptr ? details->GetQuestId() : -1;
            detailsProgress = details != nullptr ? details->GetProgressText(0) : "";
        }
        if (frames == kAcceptFrame) {
            const auto* popup = Top<game::CQuestAcceptPopupGui>();
            acceptQuest = popup != nullptr ? popup->GetQuestId() : -1;
        }
        if (frames == kFrames - 1) {
            const auto* details = Top<game::CQuestPopupGui>();
            acceptedDetailsQuest = details != nullptr ? details->GetQuestId() : -1;
            CQuestManager* quests = CQuestManager::GetInstance();
            const CQuestStatusEntity* status = quests != nullptr ? quests->FindQuestStatus(2) : nullptr;
            acceptedSeen = status != nullptr && status->GetIntroSeen() != 0;
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline std::vector<int32_t> listed;
    static inline bool stripOpen = false;
    static inline int stripIcons = -1;
    static inline int detailsQuest = -1;
    static inline std::string detailsProgress;
    static inline int completeQuest = -1;
    static inline int completeRewards = -1;
    static inline bool mapCovered = false;
    static inline int acceptQuest = -1;
    static inline int acceptedDetailsQuest = -1;
    static inline bool acceptedSeen = false;

private:
    // The top window when it is a `Window`.
    template <class Window>
    static const Window* Top() {
        const auto& windows = game::GUIStack::GetInstance()->GetWindows();
        return windows.empty() ? nullptr : dynamic_cast<const Window*>(windows.back());
    }
    void Open() {
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        CPlayer* player = CPlayer::GetInstance();
        if (town == nullptr || town->IsIntroMode() || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        opened = true;
    }
    void MarkSecondQuestSeen() {
        CQuestManager* quests = CQuestManager::GetInstance();
        if (quests == nullptr) return;
        listed = quests->GetActiveQuests();
        // The second quest was seen before: its icon opens the details.
        if (listed.size() == 2)
            if (CQuestStatusEntity* status = quests->FindQuestStatus(listed[1])) status->SetIntroSeen(1);
    }
};

TEST(QuestScreensRun, CompletionCelebratesThenTheStripOpensASeenQuestsDetailsAndAnUnseenOnesOffer) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/quest-screens-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size", "960x640",
                      "--screenshot", shot.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR,
                      "--input", script.c_str()},
                     [] { return larktest::WithServices(std::make_unique<QuestScreensGame>()); }));
    ASSERT_TRUE(QuestScreensGame::opened) << "the own town did not show by frame " << kOpenFrame;
    EXPECT_EQ(QuestScreensGame::completeQuest, 1) << "the built stand's quest is celebrated";
    EXPECT_EQ(QuestScreensGame::completeRewards, 2) << "its coins and experience";
    EXPECT_TRUE(QuestScreensGame::mapCovered);
    EXPECT_EQ(QuestScreensGame::listed, (std::vector<int32_t>{2, 4}));
    EXPECT_TRUE(QuestScreensGame::stripOpen);
    EXPECT_EQ(QuestScreensGame::stripIcons, 2);
    EXPECT_EQ(QuestScreensGame::detailsQuest, 4) << "the tap on the second icon";
    EXPECT_EQ(QuestScreensGame::detailsProgress, "0/1");
    EXPECT_EQ(QuestScreensGame::acceptQuest, 2) << "the tap on the first icon, a quest not seen yet";
    EXPECT_EQ(QuestScreensGame::acceptedDetailsQuest, 2) << "accept opens its details";
    EXPECT_TRUE(QuestScreensGame::acceptedSeen);

    // The gold reward backdrop covers the screen to its edges, left and
    // right of the popup.
    const larktest::Shot complete(std::string(LARK_SHOT_DIR) + "/quest-complete.png");
    ASSERT_TRUE(complete.Valid());
    const larktest::Colour gold{0xee, 0xdd, 0x88};
    EXPECT_GT(complete.Count(0, 300, 180, 640, gold, 16), 20000) << "left of the popup";
    EXPECT_GT(complete.Count(780, 450, 960, 640, gold, 16), 3000) << "right of the popup";
}

}  // namespace
