// The quest screens over the own demo town in a headless run of the
// program: once the built stand's congratulation is closed, the two quests
// it opens are listed in the quest strip, which the HUD's quests button
// opens, and a tap on the second icon, a quest already seen, opens its
// details window over the town.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/application/Game.h"
#include "game/application/QuestPopupGui.h"
#include "game/application/QuestSideGui.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIStack.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kOpenFrame = 500;
constexpr int kBuiltFrame = 504;
constexpr int kStripFrame = 530;
constexpr int kStripShotFrame = 546;
constexpr int kDetailsFrame = 566;
constexpr int kFrames = 572;
// The congratulation's OK (data/gui/level68.json), the HUD's quests button,
// then the strip's second cell with two quests (data/gui/level70.json,
// element 4).
constexpr const char* kScript =
    "514 down 1 480 460\n"
    "516 up 1 480 460\n"
    "# the HUD's quests button (data/gui/level31.json, element 10)\n"
    "534 down 1 64 568\n"
    "536 up 1 64 568\n"
    "546 shot quest-strip\n"
    "550 down 1 60 398\n"
    "552 up 1 60 398\n"
    "566 shot quest-details\n";
constexpr int kStand = 2001;
constexpr int kBuildEvent = 10;

class QuestScreensGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kOpenFrame) Open();
        if (frames == kBuiltFrame && opened) session->questEvents.NotifyEvent(kBuildEvent, kStand, 1);
        if (frames == kStripFrame) MarkSecondQuestSeen();
        if (frames == kStripShotFrame) {
            stripOpen = IsQuestStripOpen();
            const game::CQuestSideGui* strip = GetQuestStrip();
            stripIcons = strip != nullptr ? strip->GetIconCount() : -1;
        }
        if (frames == kDetailsFrame) {
            const auto& windows = game::GUIStack::GetInstance()->GetWindows();
            const auto* details =
                windows.empty() ? nullptr : dynamic_cast<const game::CQuestPopupGui*>(windows.back());
            detailsQuest = details != nullptr ? details->GetQuestId() : -1;
            detailsProgress = details != nullptr ? details->GetProgressText(0) : "";
        }
    }

    static inline int frames = 0;
    static inline bool opened = false;
    static inline std::vector<int32_t> listed;
    static inline bool stripOpen = false;
    static inline int stripIcons = -1;
    static inline int detailsQuest = -1;
    static inline std::string detailsProgress;

private:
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

TEST(QuestScreensRun, TheStripListsTheTwoOpenQuestsAndATapOpensTheSeenOnesDetails) {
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
    EXPECT_EQ(QuestScreensGame::listed, (std::vector<int32_t>{2, 4}));
    EXPECT_TRUE(QuestScreensGame::stripOpen);
    EXPECT_EQ(QuestScreensGame::stripIcons, 2);
    EXPECT_EQ(QuestScreensGame::detailsQuest, 4) << "the tap on the second icon";
    EXPECT_EQ(QuestScreensGame::detailsProgress, "0/1");
}

}  // namespace
