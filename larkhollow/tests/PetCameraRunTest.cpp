// The one camera answer in headless runs of the program, with the stand-in
// camera on (--camera-still) and off: the session's pet camera, the pet
// screen's photo entry and the quests' camera question all give the
// stand-in's answer, and the pet camera opens the shell's camera screen over
// the game only when there is a camera. And the photo of a hatched pet: its
// photo button opens the camera screen with the level's frame (drawn over
// the game: the still as its preview under the frame, its bar of buttons,
// then the shot under review with the other bar), the pet screen lets its
// views go meanwhile, the shot is saved to the album with
// the frame over the still, and the pet screen comes back after the exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/AppController.h"
#include "app/CameraViewController.h"
#include "app/ShellPlatform.h"
#include "datarecords/entities/types/CConditionTemplateEntity.h"
#include "datarecords/entities/types/PetLevels.h"
#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/fonts/FontMgrText.h"
#include "game/fonts/OverlayPainting.h"
#include "game/gui/GUIStack.h"
#include "game/petroom/GS_Pets.h"
#include "game/petroom/PetMainGui.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/GameSoundEngine.h"
#include "larkhollow/ProgramAudio.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellCamera.h"
#include "larkhollow/ShellSound.h"
#include "larkhollow/ShellTexts.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/PetVisit.h"
#include "larkhollow/tests/Screenshot.h"
#include "lib/aurik/src/Engine.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/Screenshot.h"
#include "platform/screens/ScreenHost.h"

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
            // A quest under a camera condition, as the quest manager checks it.
            CConditionTemplateEntity camera;
            camera.SetKind(CConditionTemplateEntity::kVideoCamera);
            if (CQuestManager* quests = CQuestManager::GetInstance())
                questCamera = quests->CheckCondition(camera);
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
    static inline bool questCamera = false;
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
    EXPECT_EQ(CameraGame::questCamera, still) << "a camera quest's condition";
    EXPECT_EQ(screens.find("open camera: Photos, overlay image of 4 bytes") != std::string::npos, still)
        << "the shell's camera screen with the overlay";
}

TEST(PetCameraRun, WithTheStillTheCameraIsOfferedAndItsScreenOpens) {
    ExpectTheOneAnswer(true);
}

TEST(PetCameraRun, WithoutItNoPathOffersOrOpensACamera) {
    ExpectTheOneAnswer(false);
}

constexpr int kWidth = 960, kHeight = 640;
constexpr int kAlbumDrawEvery = 4;
constexpr int kAlbumFrames = kAskFrame + 60;

// A level 1 puppy's photo: taken, saved, the camera left.
class AlbumGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town == nullptr) return;
        if (frames == kAskFrame) {
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            visited = larktest::VisitNewPuppyHouse(*town, [](CPetBuildingEntity& pet) {
                          pet.SetPetXp(PetLevelXpThreshold(0));  // the first of level 1
                      }) != nullptr;
        }
        if (frames == kAskFrame + 2) {
            pets = dynamic_cast<game::GS_Pets*>(town->GetCurrentSubState());
            if (pets == nullptr || pets->GetMainWindow() == nullptr) return;
            petLevel = pets->GetPetData().GetLevel();
            // The camera screen stays up until its exit button.
            auto* screens = dynamic_cast<platform::RecordedScreenHost*>(
                &app::AppController::SharedInstance()->Platform().Screens());
            if (screens != nullptr) screens->SetLifetime(platform::HostedScreen::Camera, -1);
            pets->GetMainWindow()->OnButtonClicked(game::CPetMainGui::kPhotoButton);
        }
        if (pets == nullptr) return;
        app::CameraViewController* camera = app::AppController::SharedInstance()->GetCameraViewController();
        if (frames == kAskFrame + 4 && camera != nullptr) {
            opened = true;
            overlayWidth = camera->OverlayPicture().width;
            overlayHeight = camera->OverlayPicture().height;
            released = pets->GetRoomView() == nullptr && pets->GetMainWindow() == nullptr;
            shutterReady = camera->GetButtons().photo;
            // The overlay unturned (it starts turned for landscape), then the shot saved.
            const app::ScreenRect frame = camera->OverlayFrame();
            const app::ScreenPoint centre{frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f};
            camera->RotateOverlayImage(app::GestureState::kBegan, {centre, centre}, -camera->OverlayAngle());
            camera->RotateOverlayImage(app::GestureState::kEnded, {}, 0.0f);
            camera->TakePhoto();
            camera->UseImage();
            camera->AlertClicked(camera->UseImageAlert(), 1);
        }
        if (frames == kAskFrame + 20 && camera != nullptr) camera->Exit();
        if (frames == kAlbumFrames) {
            rebuilt = pets->GetRoomView() != nullptr && pets->IsActive();
            hudAside = !game::GUIStack::GetInstance()->Contains(town->GetHudWindow());
        }
    }

    static inline int frames = 0;
    static inline bool visited = false;
    static inline game::GS_Pets* pets = nullptr;
    static inline int petLevel = -1;
    static inline bool opened = false, released = false, shutterReady = false, rebuilt = false,
                       hudAside = false;
    static inline int overlayWidth = 0, overlayHeight = 0;
};

TEST(PetCameraRun, APhotoOfAHatchedPetLandsInTheAlbumWithItsFrame) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string still = std::string(LARK_DATA_DIR) + "/camera_still.png";
    // The screen while the camera is open, and the pet screen back after it.
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kAskFrame + 3 << " shot pet-camera-preview\n"
                          << kAskFrame + 10 << " shot pet-camera-open\n";
    const std::string back = std::string(LARK_SHOT_DIR) + "/pet-camera-left.png";
    const std::string frames = std::to_string(kAlbumFrames);
    const std::string every = std::to_string(kAlbumDrawEvery);
    app::GamePetPhotos photos;
    app::GameTexts texts;
    app::ShellServices neighbours;
    neighbours.petPhotos = &photos;
    neighbours.texts = &texts;
    // The camera screen's views are drawn over the game as the program draws them.
    game::FontMgrText overlayText;
    game::GameOverlayPainter overlayPainter(overlayText, [] { return 0; });
    neighbours.overlayPainter = &overlayPainter;
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", every.c_str(), "--size", "960x640",
         "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--camera-still", still.c_str(), "--input",
         script.c_str(), "--screenshot", back.c_str()},
        [&photos] {
            Game::Services services;
            app::AddCameraHooks(services);
            auto game = std::make_unique<AlbumGame>();
            photos.SetGame(game.get(), nullptr);
            return larktest::WithServices(std::move(game), services);
        },
        neighbours);
    photos.SetGame(nullptr, nullptr);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(AlbumGame::visited);
    ASSERT_NE(AlbumGame::pets, nullptr) << "no pet screen";
    EXPECT_EQ(AlbumGame::petLevel, 1);
    ASSERT_TRUE(AlbumGame::opened) << "the photo button opened no camera";
    EXPECT_EQ(AlbumGame::overlayWidth, 240) << "the level's frame, decoded";
    EXPECT_EQ(AlbumGame::overlayHeight, 320);
    EXPECT_TRUE(AlbumGame::released) << "the pet screen keeps its views under the camera";
    EXPECT_TRUE(AlbumGame::shutterReady);
    EXPECT_TRUE(AlbumGame::rebuilt) << "the pet screen did not come back after the camera";
    EXPECT_TRUE(AlbumGame::hudAside) << "the town's HUD over the pet screen";
    // The camera screen as a player sees it, landscape left: the bar of its
    // buttons on the left (44 wide), the still stretched over the 480 x 640
    // preview at (262, 0) with the frame turned on it (320 x 240 round the
    // screen's centre, bars 24 wide), black between them.
    const larktest::Colour sky{96, 160, 224}, meadow{64, 160, 64}, frame{224, 160, 48}, black{0, 0, 0},
        bar{31, 31, 36}, lit{92, 92, 107}, white{255, 255, 255};
    const larktest::Shot preview(std::string(LARK_SHOT_DIR) + "/pet-camera-preview.png");
    ASSERT_TRUE(preview.Valid());
    struct Seen {
        const char* name;
        int x, y;
        larktest::Colour colour;
    };
    const auto expectSeen = [](const larktest::Shot& shot, std::initializer_list<Seen> points) {
        for (const Seen& p : points) {
            const larktest::Colour at = shot.At(p.x, p.y);
            EXPECT_TRUE(shot.Near(p.x, p.y, p.colour))
                << p.name << " at (" << p.x << ", " << p.y << ") is " << at.r << " " << at.g << " " << at.b;
        }
    };
    expectSeen(preview, {{"the sky", 272, 10, sky},
                         {"the meadow", 730, 630, meadow},
                         {"sky inside the frame", 480, 250, sky},
                         {"meadow inside the frame", 480, 400, meadow},
                         {"the frame's left bar", 330, 300, frame},
                         {"the frame's top bar", 480, 210, frame},
                         {"beside the preview", 150, 320, black},
                         {"the bar", 22, 10, bar},
                         {"the exit button", 38, 60, lit},
                         {"the shutter's ring", 5, 320, lit},
                         {"the shutter's middle", 22, 320, white},
                         {"the camera switch", 38, 490, lit}});
    // Reviewing the shot: the other bar, with retake and use.
    const larktest::Shot open(std::string(LARK_SHOT_DIR) + "/pet-camera-open.png");
    ASSERT_TRUE(open.Valid());
    expectSeen(open, {{"the retake button", 38, 90, lit},
                      {"between the buttons", 22, 320, bar},
                      {"the use button", 38, 410, lit},
                      {"no shutter", 22, 300, bar}});
    const larktest::Shot left(back);
    ASSERT_TRUE(left.Valid());
    EXPECT_LT(left.Count(0, 0, kWidth, kHeight, larktest::Colour{0, 0, 0}, 4), kWidth * kHeight / 2)
        << "the pet room is drawn again after the camera";

    // The still (sky over meadow, 160 x 120) shown on the 480 x 640 preview
    // at (262, 0), the unturned 240 x 320 frame (bars 24 wide) centred where
    // the set-up put it, on the screen's centre: at (72.7, 60) of the still,
    // a third of a still pixel a point across, 0.1875 down. All turned
    // upright for landscape left.
    const std::string album = user + "/album/photo-1.png";
    const larktest::Shot photo(album);
    ASSERT_TRUE(photo.Valid()) << "no photo in the album";
    // Kept beside the screenshots, to be looked at.
    std::filesystem::copy_file(album, std::string(LARK_SHOT_DIR) + "/pet-camera-photo.png",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(photo.width, 120);
    ASSERT_EQ(photo.height, 160);
    struct Point {
        const char* name;
        int x, y;  // on the still
        larktest::Colour colour;
    };
    for (const Point& p : {Point{"inside the frame", 42, 45, sky}, Point{"its left bar", 36, 45, frame},
                           Point{"its right bar", 108, 80, frame}, Point{"left of it", 28, 80, meadow},
                           Point{"its top bar", 72, 32, frame}, Point{"its bottom bar", 72, 88, frame},
                           Point{"below it", 72, 95, meadow}}) {
        EXPECT_TRUE(photo.Near(p.y, 159 - p.x, p.colour, 0)) << p.name;
    }
}

// The camera and the sound: the program's sound output written to a WAVE
// file as --audio-out does, one frame's sound mixed a frame; the town's
// sound plays, the camera opened over it silences everything (the master
// gain kept and set to 0), and a tap on its exit button gives the kept gain
// back. On 480 x 320, landscape left: the exit button's middle at (22, 53).
constexpr int kMixRate = 48000;
constexpr int kOpenFrame = 300, kExitFrame = 360, kEndFrame = 450;

class CameraSoundGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (output != nullptr) output->Pump();
        game::GS_Shire* town = larktest::ShownTown(GetCurrentState());
        if (town != nullptr && townFrame < 0) townFrame = frames;
        aurik::Engine* engine = aurik::Engine::GetInstance();
        app::AppController* shell = app::AppController::SharedInstance();
        if (frames == kOpenFrame && town != nullptr) {
            gainBefore = engine->GetMasterGain();
            // The camera screen stays up until its exit button.
            auto* screens = dynamic_cast<platform::RecordedScreenHost*>(&shell->Platform().Screens());
            if (screens != nullptr) screens->SetLifetime(platform::HostedScreen::Camera, -1);
            town->GetSession().petCamera.Open({0x89, 'P', 'N', 'G'});
            opened = shell->IsCameraViewOpen();
            gainOpen = engine->GetMasterGain();
        }
        // The tap was delivered before this frame.
        if (frames == kExitFrame + 1) {
            closed = !shell->IsCameraViewOpen();
            gainAfter = engine->GetMasterGain();
        }
        if (frames == kEndFrame) RequestExit();
    }

    static inline app::ProgramAudio* output = nullptr;
    static inline int frames = 0, townFrame = -1;
    static inline bool opened = false, closed = false;
    static inline float gainBefore = -1.0f, gainOpen = -1.0f, gainAfter = -1.0f;
};

// The loudest sample of frames [first, last) of the file's 16-bit stereo mix.
int Loudest(const std::vector<std::uint8_t>& wav, int first, int last) {
    constexpr std::size_t kHeader = 44;
    const std::size_t perFrame = kMixRate / 60 * 2 * 2;
    int loudest = 0;
    for (std::size_t at = kHeader + perFrame * static_cast<std::size_t>(first);
         at + 1 < wav.size() && at < kHeader + perFrame * static_cast<std::size_t>(last); at += 2) {
        const auto sample = static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

TEST(PetCameraRun, TheCameraSilencesTheGameAndItsExitGivesTheSoundBack) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string still = std::string(LARK_DATA_DIR) + "/camera_still.png";
    const std::string wav = dir / "camera.wav";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kExitFrame - 1 << " down 1 22 53\n" << kExitFrame << " up 1 22 53\n";
    app::ProgramAudio output(app::ProgramAudio::Clock([] { return CameraSoundGame::frames / 60.0; }), false);
    std::string error;
    ASSERT_TRUE(output.Start(false, wav, &error)) << error;
    CameraSoundGame::output = &output;
    aurik::ShellAudio audio;
    game::ShellSound sound;
    app::ShellServices neighbours;
    neighbours.audio = &audio;
    neighbours.sound = &sound;
    aurik::GameSoundEngine gameSound;
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", "1200", "--draw-every", "60", "--size", "480x320", "--user-dir",
         user.c_str(), "--data", LARK_DATA_DIR, "--camera-still", still.c_str(), "--input", script.c_str()},
        [&gameSound] {
            Game::Services services;
            app::AddCameraHooks(services);
            services.soundEngine = &gameSound;
            return larktest::WithServices(std::make_unique<CameraSoundGame>(), services);
        },
        neighbours);
    CameraSoundGame::output = nullptr;
    ASSERT_TRUE(output.Finish());
    ASSERT_EQ(code, 0);
    ASSERT_GE(CameraSoundGame::townFrame, 0) << "the own town never showed";
    ASSERT_LT(CameraSoundGame::townFrame, kOpenFrame - 60) << "the town showed too late to be heard";
    ASSERT_TRUE(CameraSoundGame::opened) << "the camera did not open";
    EXPECT_TRUE(CameraSoundGame::closed) << "the tap on the exit button did not close the camera";
    EXPECT_GT(CameraSoundGame::gainBefore, 0.0f);
    EXPECT_EQ(CameraSoundGame::gainOpen, 0.0f) << "the sound is not muted under the camera";
    EXPECT_EQ(CameraSoundGame::gainAfter, CameraSoundGame::gainBefore) << "the kept gain is not given back";

    std::ifstream in(wav, std::ios::binary);
    const std::vector<std::uint8_t> mix{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A frame of the mix is mixed a frame after the game's; two frames on each side spare.
    const int before = Loudest(mix, kOpenFrame - 40, kOpenFrame - 2);
    const int muted = Loudest(mix, kOpenFrame + 2, kExitFrame - 2);
    const int back = Loudest(mix, kExitFrame + 4, kEndFrame - 2);
    EXPECT_GT(before, 0) << "no sound in the town before the camera";
    EXPECT_EQ(muted, 0) << "sound while the camera is open";
    EXPECT_GT(back, 0) << "no sound after the camera's exit";
}

}  // namespace
