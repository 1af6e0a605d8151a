// The pet photo camera screen over a known camera: the shutter waits for the
// session, gestures start on the overlay and keep its scale within 0.33-2,
// a shot is reviewed, retaken or used, the composed photo lands in the album
// turned upright, shares go to the language's network with their quest
// events, and without a camera only the exit is offered.

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CameraViewController.h"
#include "app/ShellServices.h"
#include "app/testing/ShellFakes.h"
#include "platform/host/HeadlessPlatform.h"
#include "platform/screens/ScreenHost.h"

namespace shell_test {
namespace {

using app::GestureState;
using app::ScreenPoint;

// The two colours differ, so reading a single pixel tells whether the overlay or the camera's
// still is showing there.
constexpr std::uint32_t kStill = 0x204060FFu;
constexpr std::uint32_t kRed = 0xFF0000FFu;

struct Alert {
    std::string title, message, cancel;
    std::vector<std::string> others;
};

// The headless platform with a camera of the test's and its alerts recorded.
class CameraPlatform : public app::HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    // The platform owns the source, so a screen that uses it must be gone before the platform is.
    platform::ICameraSource* Cameras() override { return &cameras; }
    // Ids are the running count: the first alert gets 1, and the newest one's id always equals
    // alerts.size(). The tests rely on this when they pass that size to AlertClicked, so the list
    // must not be cleared between alerts.
    int ShowAlert(const std::string& title, const std::string& message, const std::string& cancel,
                  const std::vector<std::string>& others) override {
        alerts.push_back({title, message, cancel, others});
        return static_cast<int>(alerts.size());
    }
    platform::StillCameraSource cameras;
    std::vector<Alert> alerts;
};

class Texts : public app::TextSource {
public:
    // Returning the key itself lets the tests compare alert titles and buttons with keys, whatever
    // language is set.
    std::string GetString(const char* key) override { return key; }
    int GetLanguageIndex() override { return language; }
    int language = 0;
};

// The game's side, recording: the decoded overlay is the test's picture.
class RecordingPhotos : public app::PetPhotoServices {
public:
    // The content of the bytes does not matter, just whether there are any. A test that wants
    // another overlay replaces the member before it opens the screen.
    platform::RgbaImage DecodePicture(const std::vector<std::uint8_t>& bytes) override {
        return bytes.empty() ? platform::RgbaImage() : overlay;
    }
    bool IsSharingLimited() override { return limited; }
    void NotifyQuestEvent(int kind) override { log.push_back("quest " + std::to_string(kind)); }
    void TrackPhoto(int first, int second) override {
        log.push_back("track " + std::to_string(first) + " " + std::to_string(second));
    }
    // A negative network counts as logged out even while loggedIn is set.
    bool IsLoggedIn(int network) override { return loggedIn && network >= 0; }
    void Login(int network) override { log.push_back("login " + std::to_string(network)); }
    // The size goes into the log so that a test can see whether the posted photo was already
    // turned upright.
    void PostPhoto(int network, const std::string& message, const platform::RgbaImage& photo) override {
        log.push_back("post " + std::to_string(network) + " " + message + " " + std::to_string(photo.width) +
                      "x" + std::to_string(photo.height));
    }
    platform::RgbaImage overlay{20, 10, kRed};
    bool limited = false;
    bool loggedIn = true;
    std::vector<std::string> log;
};

class CameraScreenTest : public ::testing::Test, protected HostSandbox {
protected:
    void SetUp() override {
        StartSandbox();
        // The album folder has to be set before the platform is constructed from the folders.
        folders.album = scratch / "album";
        platform = std::make_unique<CameraPlatform>(folders, 480, 320);
        platform->cameras.SetEnabled(true);
        // Just the back camera gets a still, so the screen finds one camera. At 120 x 90 the still
        // has the 4:3 shape that the preview is fitted to.
        platform->cameras.SetStill(platform::CameraPosition::kBack, platform::RgbaImage(120, 90, kStill));
    }
    // Torn down from the user to the used: the screen works on the platform, and the platform on
    // the sandbox's folders.
    void TearDown() override {
        screen.reset();
        platform.reset();
        StopSandbox();
    }

    // Opens a fresh screen that is ready to shoot. The overlay is set before the view is added,
    // because its size decides where it starts, and the empty Update lets the session report that
    // it runs, which enables the shutter. The returned reference is valid until the next call,
    // which replaces the screen.
    app::CameraViewController& Open(int orientation = 3) {
        app::CameraViewController::Context context;
        context.platform = platform.get();
        context.texts = &texts;
        context.photos = &photos;
        context.orientation = orientation;
        context.exit = [this] { ++exits; };
        screen = std::make_unique<app::CameraViewController>(platform->Screens(), "Photos", context);
        screen->SetOverlayImage({1, 2, 3});
        screen->AddViewToWindow();
        screen->Update(0.0f);
        return *screen;
    }
    // A point inside the overlay, away from its edge.
    ScreenPoint Inside() const {
        // The frame is read anew on each call, so the point follows an overlay that has been
        // moved, turned or scaled since.
        const app::ScreenRect frame = screen->OverlayFrame();
        return {frame.x + frame.width / 2.0f, frame.y + frame.height / 2.0f};
    }

    std::unique_ptr<CameraPlatform> platform;
    Texts texts;
    RecordingPhotos photos;
    std::unique_ptr<app::CameraViewController> screen;
    int exits = 0;
};

TEST_F(CameraScreenTest, TheShutterWaitsForTheSessionAndTheOverlayStartsCentredOnThePreview) {
    app::CameraViewController::Context context;
    context.platform = platform.get();
    context.photos = &photos;
    context.orientation = 3;
    app::CameraViewController waiting(platform->Screens(), "Photos", context);
    waiting.SetOverlayImage({1});
    waiting.AddViewToWindow();
    EXPECT_FALSE(waiting.GetButtons().photo) << "before the session reports that it runs";
    EXPECT_TRUE(waiting.GetButtons().toggleCameraHidden) << "one camera";
    waiting.Update(0.0f);
    EXPECT_TRUE(waiting.GetButtons().photo);
    // Set up on a 480 x 320 screen: the overlay centred on it, turned for landscape left.
    EXPECT_FLOAT_EQ(waiting.OverlayPosition().x, 240.0f - 10.0f);
    // The position is the top left corner of the 20 x 10 overlay: (240 - 10, 160 - 5) = (230,
    // 155). It is still that after the Update, although the preview by then has its centre at x =
    // 262.
    EXPECT_FLOAT_EQ(waiting.OverlayPosition().y, 160.0f - 5.0f);
    EXPECT_FLOAT_EQ(waiting.OverlayAngle(), 3.14159265f / 2.0f);
    // The preview then fits the camera's 4:3 beside the bar on the left.
    const app::ScreenRect preview = waiting.PreviewFrame();
    // The 4:3 picture stands on end here: at the full height of 320 it is 240 wide. The bar takes
    // 44 of the 480, and the preview is centred in the remaining 436, so x = 44 + 98 = 142.
    EXPECT_FLOAT_EQ(preview.width, 320.0f * 0.75f);
    EXPECT_FLOAT_EQ(preview.height, 320.0f);
    EXPECT_FLOAT_EQ(preview.x, 44.0f + (436.0f - 240.0f) / 2.0f);

    platform->cameras.SetStill(platform::CameraPosition::kFront, platform::RgbaImage(4, 3, kStill));
    // A second screen is built, since the button's visibility is checked on one that finds both
    // cameras when it opens.
    app::CameraViewController two(platform->Screens(), "Photos", context);
    two.AddViewToWindow();
    EXPECT_FALSE(two.GetButtons().toggleCameraHidden) << "two cameras";
}

TEST_F(CameraScreenTest, GesturesStartOnTheOverlayAndTheScaleStaysWithinItsBounds) {
    enum Kind { kPinch, kRotate, kPan };
    struct Case {
        const char* name;
        Kind kind;
        bool beganInside;
        int touches;
        float value;            // scale, rotation, or x translation
        float scale, angle, x;  // committed after the end (angle and x relative to the start)
    };
    const Case cases[] = {
        {"pinch within bounds", kPinch, true, 2, 1.5f, 1.5f, 0.0f, 0.0f},
        {"pinch above 2 stops at 2", kPinch, true, 2, 3.0f, 2.0f, 0.0f, 0.0f},
        {"pinch below 0.33 stops at 0.33", kPinch, true, 2, 0.1f, 0.33f, 0.0f, 0.0f},
        {"pinch begun outside", kPinch, false, 2, 1.5f, 1.0f, 0.0f, 0.0f},
        {"pinch with one finger", kPinch, true, 1, 1.5f, 1.0f, 0.0f, 0.0f},
        {"rotation without limits", kRotate, true, 2, 7.0f, 1.0f, 7.0f, 0.0f},
        {"rotation begun outside", kRotate, false, 2, 1.0f, 1.0f, 0.0f, 0.0f},
        {"pan without limits", kPan, true, 1, 900.0f, 1.0f, 0.0f, 900.0f},
        {"pan begun outside", kPan, false, 1, 50.0f, 1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Orientation 1 starts the overlay with an angle of 0, so the angles in the table can be
        // compared directly.
        app::CameraViewController& camera = Open(1);
        const float startX = camera.OverlayPosition().x;
        const ScreenPoint inside = Inside();
        const ScreenPoint outside{1.0f, 1.0f};
        // One copy of the point per finger. The count matters too: a pinch with a single finger is
        // ignored even when it begins on the overlay.
        const std::vector<ScreenPoint> began(static_cast<std::size_t>(c.touches),
                                             c.beganInside ? inside : outside);
        // Later events are on the overlay: a gesture begun outside stays ignored.
        const std::vector<ScreenPoint> later(static_cast<std::size_t>(c.touches), inside);
        // The same value is sent in all three states because it counts from the start of the
        // gesture, not from the last event: 1.5 sent three times ends as a scale of 1.5, not
        // 3.375, and a pan of 900 ends as 900.
        for (GestureState state : {GestureState::kBegan, GestureState::kChanged, GestureState::kEnded}) {
            const auto& touches = state == GestureState::kBegan ? began : later;
            if (c.kind == kPinch) camera.ScaleOverlayImage(state, touches, c.value);
            if (c.kind == kRotate) camera.RotateOverlayImage(state, touches, c.value);
            if (c.kind == kPan) camera.MoveOverlayImage(state, touches, {c.value, 0.0f});
            // The bound already holds during the gesture: a factor of 3.0 shows as 2.0 before the
            // fingers lift. OverlayScaleNow gives this running value, while OverlayScale is
            // checked after the end.
            if (state == GestureState::kChanged && c.kind == kPinch && c.beganInside && c.touches == 2) {
                EXPECT_FLOAT_EQ(camera.OverlayScaleNow(), c.scale) << "while pinching";
            }
        }
        EXPECT_FLOAT_EQ(camera.OverlayScale(), c.scale);
        // 7.0 is more than a full turn of about 6.28 and is kept as it is, not wrapped.
        EXPECT_FLOAT_EQ(camera.OverlayAngle(), c.angle);
        // A pan of 900 carries the overlay past a screen 480 wide, and nothing pulls it back.
        EXPECT_FLOAT_EQ(camera.OverlayPosition().x - startX, c.x);
    }
}

TEST_F(CameraScreenTest, ATallOverlayStartsFittedAndItsFirstPinchLiftsItToTheLowerBound) {
    // Replaced before Open, which is when the screen asks for the decoded picture.
    photos.overlay = platform::RgbaImage(4, 2000, kRed);
    app::CameraViewController& camera = Open(1);
    // A height of 2000 is fitted to 0.73 of 480, or 350.4, which gives a scale of 0.1752. This
    // starting scale may lie below the pinch's lower bound of 0.33.
    EXPECT_FLOAT_EQ(camera.OverlayScale(), 0.73f * 480.0f / 2000.0f);
    const ScreenPoint inside = Inside();
    // A factor of 1.0 asks for no change, but the result is still held to the bounds, so 0.1752
    // jumps to 0.33.
    camera.ScaleOverlayImage(GestureState::kBegan, {inside, inside}, 1.0f);
    camera.ScaleOverlayImage(GestureState::kEnded, {}, 1.0f);
    EXPECT_FLOAT_EQ(camera.OverlayScale(), 0.33f);
}

TEST_F(CameraScreenTest, AShotIsReviewedThenRetaken) {
    app::CameraViewController& camera = Open();
    camera.TakePhoto();
    ASSERT_TRUE(camera.IsReviewing());
    // The reviewed photo is the bare still; the overlay is not yet part of it at this corner.
    EXPECT_EQ(camera.Photo().At(0, 0), kStill);
    const auto& review = camera.GetButtons();
    // Review and live view offer opposite sets: taking a photo hides the shutter, the exit and the
    // first toolbar, and retaking brings them back while the review's own controls go.
    EXPECT_FALSE(review.photo || review.exit || review.toolbarA);
    EXPECT_TRUE(review.useImage && review.retake && review.toolbarB);
    EXPECT_TRUE(camera.IsFlashShown());
    // The steps add up: after 0.3 s the flash is still fading, and after 0.3 + 0.2 = 0.5 s it is
    // past its 0.4 s.
    camera.Update(0.3f);
    EXPECT_TRUE(camera.IsFlashShown());
    camera.Update(0.2f);
    EXPECT_FALSE(camera.IsFlashShown()) << "faded after 0.4 s";
    camera.RetakePicture();
    EXPECT_FALSE(camera.IsReviewing());
    const auto& live = camera.GetButtons();
    EXPECT_TRUE(live.photo && live.exit && live.toolbarA);
    EXPECT_FALSE(live.useImage || live.retake || live.toolbarB);
}

// The album's one photo, read back.
platform::RgbaImage ReadAlbum(const std::string& folder) {
    platform::RgbaImage image;
    // Reads a fixed name, so the album has to hold a single, freshly written photo.
    const std::string path = folder + "/photo-1.png";
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, which matches the four
    // bytes per pixel copied below.
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 4);
    // A missing or unreadable file gives an empty image, so the caller's check of the width fails
    // before any pixel is read.
    if (pixels == nullptr) return {};
    image.pixels.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 4);
    stbi_image_free(pixels);
    return image;
}

TEST_F(CameraScreenTest, SavingWritesTheComposedPhotoUprightToTheAlbumInEachOrientation) {
    // A 20 x 10 red overlay moved to the preview's top left corner, unturned:
    // on the 120 x 90 still it covers the left columns of the top rows.
    for (int orientation : {1, 2, 3, 4}) {
        SCOPED_TRACE(orientation);
        // Emptied for each orientation, because ReadAlbum opens photo-1.png and a picture left
        // from the round before could pass for the new one.
        std::filesystem::remove_all(folders.album);
        photos.log.clear();
        app::CameraViewController& camera = Open(orientation);
        const ScreenPoint inside = Inside();
        // Turning by the negative of the current angle brings the overlay back to 0, whatever
        // angle the orientation gave it.
        camera.RotateOverlayImage(GestureState::kBegan, {inside, inside}, -camera.OverlayAngle());
        // The end of a gesture commits what the earlier events set. Its own value of 0 and its
        // empty touch list do not undo the turn, and the move below ends the same way.
        camera.RotateOverlayImage(GestureState::kEnded, {}, 0.0f);
        const app::ScreenRect preview = camera.PreviewFrame();
        // The pan takes a distance, not a target, so it is the preview's corner minus the
        // overlay's. It is worked out after the turn.
        const ScreenPoint to{preview.x - camera.OverlayPosition().x, preview.y - camera.OverlayPosition().y};
        camera.MoveOverlayImage(GestureState::kBegan, {Inside()}, to);
        camera.MoveOverlayImage(GestureState::kEnded, {}, {});
        camera.TakePhoto();
        camera.UseImage();
        ASSERT_EQ(platform->alerts.back().others,
                  (std::vector<std::string>{"STR_PHOTO_SAVE", "STR_PHOTO_SHARE"}));
        // The id is the size of the list before the success alert joins it. Button 1 is the first
        // of the others, which saves.
        camera.AlertClicked(static_cast<int>(platform->alerts.size()), 1);
        EXPECT_EQ(platform->alerts.back().title, "STR_PETS_PHOTO_SUCCESS_TITLE");
        EXPECT_EQ(photos.log, (std::vector<std::string>{"track 36202 0", "quest 34"}));

        const platform::RgbaImage saved = ReadAlbum(folders.album);
        // A quarter turn swaps the sides, so 120 x 90 becomes 90 x 120 in orientations 3 and 4.
        const bool sideways = orientation == 3 || orientation == 4;
        ASSERT_EQ(saved.width, sideways ? 90 : 120);
        ASSERT_EQ(saved.height, sideways ? 120 : 90);
        // The still's top left pixel, and the one opposite, where the turn took them.
        const float sx = 120.0f / preview.width, sy = 90.0f / preview.height;
        // The overlay's size in pixels of the still. In orientation 3 the preview is 240 x 320, so
        // 20 x 10 becomes 20 x 0.5 = 10 by 10 x 0.28125 = 2.8, cut to 2. The probe 2 pixels beyond
        // this corner, at (12, 4), stays clear of the overlay's edge.
        const int coverW = static_cast<int>(20.0f * sx), coverH = static_cast<int>(10.0f * sy);
        // Maps a pixel of the 120 x 90 still to its place in the saved photo: a half turn for 2, a
        // quarter turn anticlockwise for 3 and clockwise for 4. In orientation 3 the point (1, 1)
        // lands at (1, 118) and the far corner (119, 89) at (89, 0).
        auto upright = [&](int x, int y) -> std::pair<int, int> {
            switch (orientation) {
                case 2:
                    return {119 - x, 89 - y};
                case 3:
                    return {y, 119 - x};
                case 4:
                    return {89 - y, x};
                default:
                    return {x, y};
            }
        };
        const auto [rx, ry] = upright(1, 1);
        const auto [ex, ey] = upright(coverW + 2, coverH + 2);
        const auto [fx, fy] = upright(119, 89);
        EXPECT_EQ(saved.At(rx, ry), kRed) << "the overlay at the still's corner";
        EXPECT_EQ(saved.At(ex, ey), kStill) << "past the overlay";
        EXPECT_EQ(saved.At(fx, fy), kStill);
    }
}

TEST_F(CameraScreenTest, SharesGoToTheLanguagesNetworkWithTheirQuestEvents) {
    // The log is compared as a whole, so its order counts. Language 8 shares to network 10, while
    // 0 and 4 share to network 4. Logged out, network 4 gets the post and then a login, but
    // network 10 gets just the login; quest 28 follows in both cases. Offline the photo is saved
    // with quest 34 alone.
    struct Case {
        const char* name;
        int language;
        bool loggedIn, reachable, limited;
        int button;
        std::vector<std::string> log;
        std::string lastAlert;
    };
    // The size is 90x120 because these screens open in orientation 3, where the photo is turned
    // before it is posted.
    const std::string photo = " STR_SNS_PHOTO_SHARING 90x120";
    const Case cases[] = {
        {"Facebook",
         0,
         true,
         true,
         false,
         2,
         {"track 36202 0", "post 4" + photo, "quest 34", "quest 28"},
         "STR_PETS_PHOTO_SUCCESS_TITLE"},
        {"Facebook, logged out: posted, then a login",
         4,
         false,
         true,
         false,
         2,
         {"track 36202 0", "post 4" + photo, "login 4", "quest 34", "quest 28"},
         "STR_PETS_PHOTO_SUCCESS_TITLE"},
        {"Sina Weibo in Chinese",
         8,
         true,
         true,
         false,
         2,
         {"track 36202 0", "post 10" + photo, "track 36203 52011", "quest 34", "quest 28"},
         "STR_PETS_PHOTO_SUCCESS_TITLE"},
        {"Sina Weibo logged out: only a login",
         8,
         false,
         true,
         false,
         2,
         {"track 36202 0", "login 10", "quest 34", "quest 28"},
         "STR_PETS_PHOTO_SUCCESS_TITLE"},
        {"offline: saved only",
         0,
         true,
         false,
         false,
         2,
         {"track 36202 0", "quest 34"},
         "STR_POP_NO_INTERNET_TITLE"},
        {"cancelled", 0, true, true, false, 0, {"track 44356 0"}, "STR_PETS_UI_PHOTO"},
        {"age gate: no share button", 0, true, true, true, 2, {}, "STR_PETS_UI_PHOTO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        texts.language = c.language;
        photos.loggedIn = c.loggedIn;
        photos.limited = c.limited;
        device.reachable = c.reachable;
        photos.log.clear();
        app::CameraViewController& camera = Open(3);
        camera.TakePhoto();
        camera.UseImage();
        // When sharing is limited the save button stands alone, so button 2 does not exist.
        EXPECT_EQ(platform->alerts.back().others.size(), c.limited ? 1u : 2u);
        // Button 0 cancels with one tracking entry and no further alert. In the limited case
        // button 2 is sent all the same and must do nothing: the log stays empty and the question
        // remains the last alert.
        camera.AlertClicked(static_cast<int>(platform->alerts.size()), c.button);
        EXPECT_EQ(photos.log, c.log);
        EXPECT_EQ(platform->alerts.back().title, c.lastAlert);
        EXPECT_TRUE(camera.IsReviewing()) << "the review stays";
    }
}

TEST_F(CameraScreenTest, WithoutACameraOnlyTheExitIsOffered) {
    // Switched off although a still is set, so the screen has to go by what the source reports
    // when it opens.
    platform->cameras.SetEnabled(false);
    app::CameraViewController& camera = Open();
    ASSERT_FALSE(platform->alerts.empty());
    const Alert& alert = platform->alerts.back();
    EXPECT_EQ(alert.title, "Error");
    EXPECT_EQ(alert.message, "Your device has no camera.");
    EXPECT_EQ(alert.cancel, "OK");
    EXPECT_TRUE(alert.others.empty());
    EXPECT_FALSE(camera.GetButtons().photo || camera.GetButtons().toggleCamera);
    // Called directly, past the hidden button: without a camera the screen must not enter the
    // review, which would take the exit away.
    camera.TakePhoto();
    EXPECT_FALSE(camera.IsReviewing());
    EXPECT_TRUE(camera.GetButtons().exit);
    // Leaving runs the callback given in the context, once.
    camera.Exit();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(photos.log, (std::vector<std::string>{"track 36204 0"}));
}

}  // namespace
}  // namespace shell_test
