// The one camera answer in headless runs of the program, with the stand-in
// camera on (--camera-still) and off: the session's pet camera, the pet
// screen's photo entry and the quests' camera question all give the
// stand-in's answer, and the pet camera opens the shell's camera screen over
// the game only when there is a camera.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/petroom/GS_Pets.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/ShellCamera.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PetVisit.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/Screenshot.h"

namespace {

constexpr int kAskFrame = 400;
constexpr int kFrames = 440;

class CameraGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        game::Session& run = town->GetSession();
        if (frames == kAskFrame) {
            asked = true;
            sessionCamera = run.petCamera.HasCamera();
            run.petCamera.Open({0x89, 'P', 'N', 'G'});
            larktest::VisitNewPuppyHouse(*town);
        }
        if (frames == kAskFrame + 2) {
            auto* pets = dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState());
            screenCamera = pets != nullptr ? pets->HasCamera() : !sessionCamera;
        }
    }

    static inline int frames = 0;
    static inline bool asked = false;
    static inline bool sessionCamera = false;
    static inline bool screenCamera = false;
};

// One program run (one a process): with the still or without.
void ExpectTheOneAnswer(bool still) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string picture = dir / "still.png";
    ASSERT_TRUE(app::WritePng(picture, std::vector<unsigned char>(8 * 6 * 4, 0x80), 8, 6));
    const std::string frames = std::to_string(kFrames);
    std::vector<const char*> args = {"--headless", "--frames", frames.c_str(), "--draw-every",
                                     "40",         "--size",   "960x640",      "--user-dir",
                                     user.c_str(), "--data",   LARK_DATA_DIR};
    if (still) {
        args.push_back("--camera-still");
        args.push_back(picture.c_str());
    }
    // The shell's hosted screens are written to standard error as they open.
    testing::internal::CaptureStderr();
    const int code = larktest::RunInProcess(args, [] {
        Game::Services services;
        app::AddCameraHooks(services);
        return larktest::WithServices(std::make_unique<CameraGame>(), services);
    });
    const std::string screens = testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(CameraGame::asked) << "the own town did not show by frame " << kAskFrame;
    EXPECT_EQ(CameraGame::sessionCamera, still);
    EXPECT_EQ(CameraGame::screenCamera, still) << "the pet screen's photo entry";
    EXPECT_EQ(screens.find("open camera: Photos, overlay image of 4 bytes") != std::string::npos, still)
        << "the shell's camera screen with the overlay";
}

TEST(PetCameraRun, WithTheStillTheCameraIsOfferedAndItsScreenOpens) {
    ExpectTheOneAnswer(true);
}

TEST(PetCameraRun, WithoutItNoPathOffersOrOpensACamera) {
    ExpectTheOneAnswer(false);
}

}  // namespace
