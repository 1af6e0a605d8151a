// The game's sound manager and the player's progress as the shell reaches
// them, through the shell's own calls: the photo camera's mute and restore,
// and the tracking of an open-graph post's answer.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/ShellCalls.h"
#include "app/testing/ShellFakes.h"
#include "game/core/graphics/LevelRecord.h"
#include "larkhollow/ShellSound.h"

namespace {

// The social graph that keeps its request's completion, and the tracking
// client that records its events.
class GraphAndTracking : public app::SocialGraph, public app::TrackingEvents {
public:
    void StartGraphRequest(const std::string&, const std::string&,
                           const std::vector<std::pair<std::string, std::string>>&,
                           app::GraphCompletion completion) override {
        pending = std::move(completion);
    }
    void AddEvent(int id, int value) override {
        events.push_back(std::to_string(id) + " " + std::to_string(value));
    }
    app::GraphCompletion pending;
    std::vector<std::string> events;
};

class ShellGamePartsTest : public shell_test::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        game::ResetLevelRecordForTests();
        neighbours.Install(services);
        services.sound = &sound;
        services.progress = &progress;
        services.facebookGraph = &graph;
        services.tracking = &graph;
        Launch();
    }
    void TearDown() override {
        game::ResetLevelRecordForTests();
        ShellFixture::TearDown();
    }
    game::ShellSound sound;
    game::ShellProgress progress;
    GraphAndTracking graph;
};

TEST_F(ShellGamePartsTest, TheCamerasMuteKeepsTheMasterGainInTheGamesSoundManagerAndItsRestoreGivesItBack) {
    neighbours.masterGain = 0.6f;
    app::MuteForCamera();
    EXPECT_EQ(neighbours.masterGain, 0.0f);
    EXPECT_EQ(sound.GetSavedMasterGain(), 0.6f);
    app::RestoreAfterCamera();
    EXPECT_EQ(neighbours.masterGain, 0.6f);
}

TEST_F(ShellGamePartsTest, TheCrossPromotionPausesTheGamesMusicAndEffectGroups) {
    log->clear();
    app::PauseSoundsForCrossPromotion();
    EXPECT_EQ(*log, (shell_test::Log{"PauseGroup 1 0.000000", "PauseGroup 268435454 0.000000"}));
}

TEST_F(ShellGamePartsTest, AnOpenGraphPostsAnswerIsTrackedWithThePlayersTrackingLevel) {
    app::PublishOpenGraphAction("reach", "level", "https://example.invalid/level");
    ASSERT_TRUE(graph.pending);
    graph.pending("{\"id\":\"1\"}", "");
    EXPECT_EQ(graph.events, std::vector<std::string>{std::to_string(app::kOpenGraphTrackingEvent) + " " +
                                                     std::to_string(game::kInitialTrackingLevelValue)});
}

}  // namespace
