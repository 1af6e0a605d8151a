/*
 * Drives the in-game options window on a headless game and checks what it draws, stores, logs and
 * tracks. The fixture binds fakes for the options, the social networks, child protection and
 * tracking into one session; the social fake writes into the options fake's log, so calls to both
 * appear in one ordered list. A test prepares the fakes and the layout first, then puts the window
 * on the GUI stack, sends touches, keys or direct clicks, and steps the game before it reads the
 * results. Opening the window already logs a music pause, so tests that compare the whole log
 * clear it after opening.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/contracts/OptionsServices.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/gui/tests/WindowTestSupport.h"

namespace {

using game::CInGameMenuGui;
using game::GUIStack;
using Log = std::vector<std::string>;
using Point = CInGameMenuGui::Point;

const char* const kOptionsWindowTexts =
    "STR_ABOUT_START#$#Larkhollow\n#$#STR_ABOUT_001#$#one\\ntwo\\n\n#$#STR_ABOUT_002#$#a\\nb\n#$#"
    "STR_HELP_A_BODY#$#Buy rubies#F32 in the shop\n#$#STR_HELP_011_BODY#$#Shop help\n#$#"
    "STR_COPPA_REPLACE_HELP_011_BODY#$#Ask a parent\n#$#STR_POP_DOWNLOADING#$#Downloading\n#$#"
    "STR_ERROR_NO_INTERNET#$#No connection\n#$#STR_BUT_OK#$#OK\n";

// The null answers but for what the tests set and record.
struct FakeOptions : game::NoOptionsServices {
    float GetMusicGain() const override { return music; }
    float GetEffectsGain() const override { return effects; }
    void SetMusicGain(float gain) override { music = gain; }
    void SetEffectsGain(float gain) override { effects = gain; }
    // The argument is ignored and only the call is logged, so tests can check when the music
    // pauses but not how it fades.
    void PauseMusic(float) override { log.push_back("pause music"); }
    void ResumeMusic(float) override { log.push_back("resume music"); }
    // An option never set counts as off. The count comes first because at() throws for a key that
    // is not in the map.
    bool IsOptionEnabled(int option) const override { return options.count(option) && options.at(option); }
    void SetOptionEnabled(int option, bool on) override { options[option] = on; }
    // Gives every option its own id, so a tracked event tells which option was switched: option 1
    // gives 13918, the number the toggle test looks for.
    int GetOptionTrackingId(int option) const override { return 13917 + option; }
    int GetLanguage() const override { return language; }
    bool HasLanguage(int l) const override {
        return std::find(installed.begin(), installed.end(), l) != installed.end();
    }
    // The request is logged before the check, so a refused one shows up too. Only an installed
    // language takes effect; for another one `language` keeps its value.
    void SetLanguage(int l) override {
        log.push_back("language " + std::to_string(l));
        if (HasLanguage(l)) language = l;
    }
    void RequestLanguagePack(int l) override { log.push_back("pack " + std::to_string(l)); }
    bool IsChinese() const override { return chinese; }
    // Reading the flag clears it, so one new pack is reported to a single reader and a later
    // opening sees none.
    bool TakeNewLanguagePack() override { return std::exchange(newPack, false); }
    bool IsNetworkAvailable() const override { return online; }
    bool IsSociallyBanned() const override { return banned; }
    void SaveGame() override { log.push_back("save"); }
    std::string GetGameVersion() const override { return "1.2.3"; }
    bool IsStoreAvailable() const override { return store; }
    void OpenCustomerCare() override { log.push_back("customer care"); }
    void OpenPrivacyPolicy() override { log.push_back("privacy"); }
    void ShowChildProtectionMail() override { log.push_back("mail"); }
    void Logout(int network) override { log.push_back("logout " + std::to_string(network)); }
    void ShowBlockedWarning() override { log.push_back("blocked"); }
    void StartCommunity() override { log.push_back("community"); }
    std::vector<game::HelpEntry> GetHelpEntries() const override { return help; }
    bool HasTownMap() const override { return townMap; }
    void RequestOnlineLogin(int network) override { log.push_back("await login " + std::to_string(network)); }
    void ReloadWorld() override { log.push_back("reload world"); }

    // Both gains start in the middle, which lets a test see a move to either end. Languages 0 and
    // 1 count as installed, so any other number takes the path that requests a pack.
    float music = 0.5f, effects = 0.5f;
    std::map<int, bool> options;
    int language = 0;
    std::vector<int> installed = {0, 1};
    bool chinese = false, newPack = false, online = true, banned = false, store = false, townMap = true;
    std::vector<game::HelpEntry> help;
    Log log;
};

struct FakeSocial : game::ISocialNetworks {
    bool IsSupported(int) const override { return true; }
    // One network at most is logged in, the one whose number is in loggedIn; 0 stands for none, as
    // the networks used here are 4, 6 and 10.
    bool IsLoggedIn(int network) const override { return loggedIn == network; }
    // Reports success but leaves loggedIn as it was, so a login stays started and unfinished until
    // a test sets the number itself. The closing test relies on this.
    bool Login(int network) override {
        log->push_back("login " + std::to_string(network));
        return true;
    }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    int loggedIn = 0;
    // Points at the options fake's log once SetUp has run; Login follows it without a check, so it
    // has to be set before a window can call.
    Log* log = nullptr;
};

struct FakeCoppa : game::ICoppaAccessor {
    bool IsCoppaLimited() const override { return limited; }
    bool limited = false;
};

struct RecordingTracking : game::IPopupServices {
    bool OpenShop(int, int, int, int) override { return false; }
    // Stores an event as its id and values with single spaces between them, for example "13042
    // 13447", so that tests can compare plain strings.
    void SendTrackingEvent(int id, const std::vector<std::int64_t>& values) override {
        std::string line = std::to_string(id);
        for (std::int64_t v : values) line += " " + std::to_string(v);
        events.push_back(line);
    }
    // True if some event starts with `prefix`: rfind with position 0 can match at the start only.
    // Further values after the prefix do not matter, but neither does a number cut short, so give
    // whole numbers.
    bool Sent(const std::string& prefix) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
    Log events;
};

class OptionsWindowTest : public guitest::WindowTest {
protected:
    OptionsWindowTest() { m_texts = kOptionsWindowTexts; }
    void SetUp() override {
        WindowTest::SetUp();
        // The layouts take the screen's scale when they are made.
        if (m_screenWidth > 0.0f) SetScreen(m_screenWidth, m_screenHeight, 1.0f);
        AddLayoutsUpTo(CInGameMenuGui::kLayout, {17, CInGameMenuGui::kLayout});
        m_social.log = &m_options.log;
        // The second number decides the place in the help list: 1, 3 and 5 put A first, then C,
        // then B, although B is entered first. C uses the body key that has a replacement text for
        // child protection.
        m_options.help = {{1, 5, "STR_HELP_B", "STR_HELP_B_BODY", "", "", "x"},
                          {2, 1, "STR_HELP_A", "STR_HELP_A_BODY", "", "", "2"},
                          {3, 3, "STR_HELP_C", "STR_HELP_011_BODY", "", "", ""}};
        m_game->UseSession(m_session);
    }
    // Several tests close the window themselves, so the stack is asked before the window is
    // removed. The window is destroyed before the base class takes the game down.
    void TearDown() override {
        if (m_window != nullptr && GUIStack::GetInstance()->Contains(m_window.get()))
            GUIStack::GetInstance()->RemoveGui(m_window.get());
        m_window.reset();
        WindowTest::TearDown();
    }
    // The demo options layout, into `doc`.
    static bool DemoLayout(Json::Value& doc) {
        std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level24.json");
        return static_cast<bool>(in >> doc);
    }
    // Makes `element` of `doc` a frame element (hidden: the window draws it)
    // showing frame `art` of slot 0 in the box (x, y, width, height).
    static void PutFrame(Json::Value& doc, int element, int art, int x, int y, int width, int height) {
        Json::Value& e = doc["elements"][element];
        // The element is replaced by an empty object, so nothing of its old type, words or art
        // mixes with the new frame.
        e = Json::Value(Json::objectValue);
        e["type"] = "frame";
        e["slot"] = 0;
        e["frame"] = art;
        e["x"] = x;
        e["y"] = y;
        e["width"] = width;
        e["height"] = height;
        e["visible"] = false;
    }
    // The window's layout from `doc`, its slot 0 a sprite of `frames` frames.
    void UseLayout(const Json::Value& doc, int frames) {
        // Replaces the records of the layout that SetUp added, so it is called before Open and the
        // window meets the new elements from its first frame.
        Layout(CInGameMenuGui::kLayout)
            .SetRecords(guitest::LayoutTest::Records(Json::FastWriter().write(doc)));
        guitest::RecordingCanvas::Sprite faces;
        faces.frames = frames;
        // The list is replaced, leaving this one sprite at slot 0. `frames` has to exceed the
        // highest frame number the layout uses: 21 for frames up to 20.
        m_canvas.sprites = {faces};
    }
    // Makes a new window, puts it on the stack and runs two frames, after which the page is chosen
    // and the opening's log and tracking entries are there. Whatever the window should find on
    // opening has to be set before this call.
    CInGameMenuGui& Open() {
        m_window = std::make_unique<CInGameMenuGui>();
        GUIStack::GetInstance()->AddGui(m_window.get());
        Steps(2);
        return *m_window;
    }
    // The screen centre of a sized element, moved by (dx, dy).
    Point Centre(int element, float dx = 0.0f, float dy = 0.0f) {
        // Filled as x, y, width and height in screen pixels. GetSliderRect differs: its last two
        // values are the right and bottom edges.
        float r[4];
        EXPECT_TRUE(Layout(CInGameMenuGui::kLayout).GetElementRect(element, r)) << element;
        return Point(r[0] + r[2] / 2.0f + dx, r[1] + r[3] / 2.0f + dy);
    }
    Point TabCentre(int tab) {
        game::GUILayout& l = Layout(CInGameMenuGui::kLayout);
        // The distance between two tabs comes from the layout itself, as the difference of the Y
        // words of elements 37 and 38. Words count in layout units, so the scale is applied to get
        // pixels.
        const float pitch =
            static_cast<float>(l.GetWord(38, game::kLayoutWordY) - l.GetWord(37, game::kLayoutWordY)) *
            l.GetScale();
        return Centre(CInGameMenuGui::kFirstTabRect, 0.0f, pitch * tab);
    }
    Point RowCentre(int row) {
        // Adds the list's offset to a screen position without scaling it, which is right at scale
        // 1 only. The half-scale test therefore hands the offset to GetElementRect instead. Row 4,
        // the share row, has a hit element of its own.
        const Point o = m_window->GetConnectList().GetItemOffset(row);
        return Centre(row == 4 ? CInGameMenuGui::kShareRowHit : CInGameMenuGui::kRowHit, o.x, o.y);
    }
    // Recognises the popup by its text from the table above, since other windows may be on the
    // stack too; the cast gives null for those that are not portrait popups.
    bool NoInternetShown() {
        for (game::CGui* w : GUIStack::GetInstance()->GetWindows())
            if (auto* p = dynamic_cast<game::CPortraitPopupGui*>(w);
                p != nullptr && p->GetText() == "No connection")
                return true;
        return false;
    }

    // Unset: the support's screen.
    float m_screenWidth = 0.0f, m_screenHeight = 0.0f;
    // The fakes stand above m_session because it is initialised from them, and m_window stands
    // last so that it is destroyed before all of them.
    FakeOptions m_options;
    FakeSocial m_social;
    FakeCoppa m_coppa;
    RecordingTracking m_tracking;
    game::Session m_session{.coppaAccessor = m_coppa,
                            .fontText = m_fonts,
                            .optionsServices = m_options,
                            .popupServices = m_tracking,
                            .socialNetworks = m_social};
    std::unique_ptr<CInGameMenuGui> m_window;
};

TEST_F(OptionsWindowTest, OpensOnConnectOrOnSoundsWithTheLanguageMarkerAndSwitchesByTabRelease) {
    CInGameMenuGui& window = Open();
    EXPECT_EQ(window.GetPage(), CInGameMenuGui::kConnect);
    EXPECT_TRUE(m_tracking.Sent("13042 13447"));
    // The pause is the very first entry, so opening the window calls no other logged service
    // before it.
    EXPECT_EQ(m_options.log.front(), "pause music");

    // A tab press slid off the tab does nothing; a release on it opens it.
    m_game->TouchBegin(1, TabCentre(1).x, TabCentre(1).y);
    Step();
    // The press is remembered by itself; the page changes on the release, and only if that is
    // still on the same tab. Here the finger goes down on tab 1 and up on tab 3, so neither opens.
    EXPECT_EQ(window.GetPressedTab(), 1);
    m_game->TouchMove(1, TabCentre(3).x, TabCentre(3).y);
    m_game->TouchEnd(1, TabCentre(3).x, TabCentre(3).y);
    Steps(2);
    EXPECT_EQ(window.GetPage(), CInGameMenuGui::kConnect);
    m_game->Tap(1, TabCentre(1).x, TabCentre(1).y);
    Steps(2);
    EXPECT_EQ(window.GetPage(), CInGameMenuGui::kNotifications);
    EXPECT_TRUE(m_tracking.Sent("13042 13448"));
    m_game->Tap(1, TabCentre(4).x, TabCentre(4).y);
    Steps(2);
    EXPECT_EQ(window.GetPage(), CInGameMenuGui::kHelp);

    // The same window object goes back on the stack, which shows that the first page is chosen
    // each time it is added and not when it is made. It was left on the help page, yet comes back
    // on the sounds page because of the new pack.
    GUIStack::GetInstance()->RemoveGui(&window);
    Step();
    m_options.newPack = true;
    GUIStack::GetInstance()->AddGui(&window);
    Steps(2);
    EXPECT_EQ(window.GetPage(), CInGameMenuGui::kSounds);
    EXPECT_TRUE(window.HasLanguageMarker());
}

TEST_F(OptionsWindowTest, ConnectRowsFollowLanguageAndChildProtection) {
    struct Case {
        bool chinese, coppa;
        int rows;
        std::vector<std::string> clicks;  // what rows 0 to 3 do, in order
    };
    // With Chinese the first login row uses network 10 instead of 4 and the list has four rows
    // instead of five. Child protection keeps all five rows, but of the first four only customer
    // care and privacy still act.
    const Case cases[] = {
        {false, false, 5, {"customer care", "login 4", "login 6", "privacy"}},
        {true, false, 4, {"customer care", "login 10", "login 6", "privacy"}},
        {false, true, 5, {"customer care", "privacy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chinese) + std::to_string(c.coppa));
        m_options.chinese = c.chinese;
        m_coppa.limited = c.coppa;
        m_options.log.clear();
        m_window.reset();
        CInGameMenuGui& window = Open();
        EXPECT_EQ(window.GetConnectRowCount(), c.rows);
        // The shipped layout's rows fit the list's area without scrolling.
        EXPECT_GE(window.GetConnectList().GetVisibleItemCount(), c.rows);
        // Drops the music pause that opening has just logged, so the log holds the rows' actions
        // alone.
        m_options.log.clear();
        // Tapped as a player does: the list finds the row under the finger.
        for (int row = 0; row < 4; ++row) {
            m_game->Tap(1, RowCentre(row).x, RowCentre(row).y);
            Steps(2);
        }
        // A click ending outside its row's hit rectangle does nothing.
        window.OnConnectRowClicked(0, Point(-100.0f, -100.0f));
        EXPECT_EQ(m_options.log, c.clicks);
        // Called directly as well, so it also runs for Chinese, where the list counts only four
        // rows. The option starts off: the click turns it on, except under child protection, where
        // it stays off.
        window.OnConnectRowClicked(4, RowCentre(4));
        EXPECT_EQ(m_options.IsOptionEnabled(4), !c.coppa);
        GUIStack::GetInstance()->RemoveGui(&window);
        // Without this the share option would still be on in the next case, and its click would
        // start from the wrong state.
        m_options.options.clear();
    }
}

// Where the layout gives the share switch a look for each state (frames of
// slot 0 here), the row draws the one of the switch's state under its value.
TEST_F(OptionsWindowTest, TheShareSwitchDrawsTheLookOfItsState) {
    Json::Value doc;
    ASSERT_TRUE(DemoLayout(doc));
    // The look for "off" is the element right after the one for "on", so adding 0 or 1 reaches
    // both. The frame number equals the look, which lets the check below tell them apart.
    for (int look : {0, 1}) PutFrame(doc, CInGameMenuGui::kShareOnLook + look, look, 730, 128, 150, 60);
    UseLayout(doc, 2);
    CInGameMenuGui& window = Open();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set in the fake and not by a click, so the row has to read the option again for each
        // frame it draws.
        m_options.options[CInGameMenuGui::kShareOption] = on;
        m_canvas.framed.clear();
        Step();
        // Once, at the share row's place, the look of the state.
        ASSERT_EQ(m_canvas.framed.size(), 1u);
        EXPECT_EQ(m_canvas.framed[0].paint.frame, on ? 0 : 1);
        EXPECT_FLOAT_EQ(m_canvas.framed[0].paint.y, window.GetConnectList().GetItemOffset(4).y + 128.0f);
        EXPECT_FLOAT_EQ(m_canvas.framed[0].width, 150.0f);
    }
}

// Where the layout draws the sliders as frames stretched over their boxes
// (frames of slot 0 here, whose own art is a 48 x 24 track and a 40 x 40
// knob), the slider is the track's box and the knob travels it less its own
// box, drawn pressed while it is dragged.
TEST_F(OptionsWindowTest, FramedSlidersAreMeasuredByTheirBoxesAndTheDraggedKnobIsPressed) {
    Json::Value doc;
    ASSERT_TRUE(DemoLayout(doc));
    // Three different numbers, so a recorded frame tells whether it is a track, a resting knob or
    // a pressed one.
    constexpr int kTrackFrame = 18, kKnobFrame = 19, kPressedFrame = 20;
    auto frame = [&doc](int element, int art, int x, int y, int width, int height) {
        PutFrame(doc, element, art, x, y, width, height);
    };
    const int rows[2] = {156, 246};  // the tracks' tops
    for (int slider = 0; slider < 2; ++slider) {
        const int y = rows[slider];
        frame(slider == 0 ? CInGameMenuGui::kMusicTrack : CInGameMenuGui::kEffectsTrack, kTrackFrame, 510, y,
              380, 28);
        frame(slider == 0 ? CInGameMenuGui::kMusicKnob : CInGameMenuGui::kEffectsKnob, kKnobFrame, 676,
              y - 10, 48, 48);
        frame(slider == 0 ? CInGameMenuGui::kMusicKnobPressed : CInGameMenuGui::kEffectsKnobPressed,
              kPressedFrame, 676, y - 10, 48, 48);
    }
    UseLayout(doc, 21);
    // The art's own size differs from its box on purpose. A slider measured by the track's art
    // would end at 510 + 48 = 558 instead of 510 + 380 = 890.
    m_canvas.bounds[{0, kTrackFrame}] = kesto::core::Rectf(0.0f, 0.0f, 48.0f, 24.0f);
    m_canvas.bounds[{0, kKnobFrame}] = kesto::core::Rectf(0.0f, 0.0f, 40.0f, 40.0f);
    CInGameMenuGui& window = Open();
    window.SetPage(CInGameMenuGui::kSounds, true);
    for (int slider = 0; slider < 2; ++slider) {
        SCOPED_TRACE(slider);
        const std::array<float, 4> r = window.GetSliderRect(slider);
        EXPECT_FLOAT_EQ(r[0], 510.0f);
        EXPECT_FLOAT_EQ(r[2], 890.0f);
        // The height is only bounded from inside: the slider's area must cover the 28 units of the
        // track but may reach beyond them, to be easier to hit.
        EXPECT_LE(r[1], rows[slider]);
        EXPECT_GE(r[3], rows[slider] + 28.0f);
    }
    // The knob drawn for a slider: its frame and left edge; none when missing.
    auto knob = [&](int slider, int& art, float& left) {
        int found = 0;
        for (const guitest::RecordingCanvas::Framed& f : m_canvas.framed)
            if (f.paint.frame != kTrackFrame && std::abs(f.paint.y - (rows[slider] - 10.0f)) < 1.0f) {
                art = f.paint.frame;
                left = f.paint.x;
                EXPECT_FLOAT_EQ(f.width, 48.0f);
                ++found;
            }
        return found;
    };
    struct Case {
        float music, effects;
        bool dragMusic;
        float musicLeft, effectsLeft;
    };
    // The knob's left edge travels 380 - 48 = 332 from 510. Gain 0.25 gives 510 + 83 = 593, gain
    // 0.5 gives 676 and gain 1 gives 842.
    const Case cases[] = {
        {0.0f, 1.0f, false, 510.0f, 842.0f},
        {0.5f, 0.25f, false, 676.0f, 593.0f},
        {1.0f, 0.0f, false, 842.0f, 510.0f},
        {0.5f, 0.5f, true, 676.0f, 676.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.effects << " " << c.dragMusic);
        m_options.music = c.music;
        m_options.effects = c.effects;
        // The touch lands in the middle of the music slider, so the gain stays at 0.5 and the knob
        // at 676; only its look may change.
        if (c.dragMusic) {
            const std::array<float, 4> r = window.GetSliderRect(0);
            m_game->TouchBegin(4, (r[0] + r[2]) / 2.0f, (r[1] + r[3]) / 2.0f);
        }
        m_canvas.framed.clear();
        Step();
        const float expected[2] = {c.musicLeft, c.effectsLeft};
        for (int slider = 0; slider < 2; ++slider) {
            SCOPED_TRACE(slider);
            int art = -1;
            float left = 0.0f;
            ASSERT_EQ(knob(slider, art, left), 1);
            EXPECT_NEAR(left, expected[slider], 0.5f);
            // Only the slider under the finger shows the pressed frame; the effects knob has the
            // same gain in that case and must keep the resting one.
            EXPECT_EQ(art, c.dragMusic && slider == 0 ? kPressedFrame : kKnobFrame);
        }
        if (c.dragMusic) m_game->TouchEnd(4, 700.0f, 170.0f);
    }
}

// Where the layout gives the open tab a frame (of slot 0 here), that frame
// is drawn at the open tab's place and no artless box under it.
TEST_F(OptionsWindowTest, AFramedOpenTabIsDrawnAtItsPlaceWithoutTheArtlessBox) {
    Json::Value doc;
    ASSERT_TRUE(DemoLayout(doc));
    // The first page has an open-tab element of its own. It gets frame 1 and the shared one frame
    // 0, in the same box, so the frame number alone shows which element was drawn.
    for (int element : {CInGameMenuGui::kSelectedTab, CInGameMenuGui::kFirstSelectedTab})
        PutFrame(doc, element, element == CInGameMenuGui::kSelectedTab ? 0 : 1, 24, 104, 160, 72);
    UseLayout(doc, 2);
    CInGameMenuGui& window = Open();
    for (int page = 0; page < CInGameMenuGui::kPageCount; ++page) {
        SCOPED_TRACE(page);
        window.SetPage(page, true);
        m_canvas.framed.clear();
        m_canvas.quads.clear();
        Step();
        // The tab is told from other frames by its size of 160 x 72. Exactly one may be drawn per
        // frame, 90 lower for each page: page 2 has it at 104 + 180 = 284.
        int tabs = 0;
        for (const guitest::RecordingCanvas::Framed& f : m_canvas.framed)
            if (f.width == 160.0f && f.height == 72.0f) {
                ++tabs;
                EXPECT_EQ(f.paint.frame, page == 0 ? 1 : 0);
                EXPECT_FLOAT_EQ(f.paint.y, 104.0f + 90.0f * static_cast<float>(page));
            }
        EXPECT_EQ(tabs, 1);
        // The page's own look has that colour too: only the tab column counts.
        for (const guitest::RecordingCanvas::Quad& q : m_canvas.quads)
            EXPECT_FALSE(q.colour == CInGameMenuGui::kArtlessTabColour && q.corners[0].x < 200.0f);
    }
}

// A screen whose layout is scaled: 480 x 320, half the layout's size.
class HalfScaleOptionsWindowTest : public OptionsWindowTest {
protected:
    // Set in the constructor because the base SetUp reads the size before it adds the layouts; a
    // value set later would leave them at the support's scale.
    HalfScaleOptionsWindowTest() {
        m_screenWidth = 480.0f;
        m_screenHeight = 320.0f;
    }
};

// The rows answer a tap at their place on the screen: a row's offset counts
// in layout units, before the scale.
TEST_F(HalfScaleOptionsWindowTest, ConnectRowsAnswerATapWhereTheyAreDrawn) {
    CInGameMenuGui& window = Open();
    ASSERT_FLOAT_EQ(Layout(CInGameMenuGui::kLayout).GetScale(), 0.5f);
    m_options.log.clear();
    for (int row = 0; row < 4; ++row) {
        const Point o = window.GetConnectList().GetItemOffset(row);
        float r[4];
        // The offset goes in along with the element, so it is scaled together with it: at 0.5 an
        // offset of 80 units moves the row by 40 pixels. Adding it to the finished rectangle would
        // tap too far down.
        ASSERT_TRUE(Layout(CInGameMenuGui::kLayout).GetElementRect(CInGameMenuGui::kRowHit, o.x, o.y, r));
        m_game->Tap(1, r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f);
        Steps(2);
    }
    EXPECT_EQ(m_options.log, (Log{"customer care", "login 4", "login 6", "privacy"}));
}

TEST_F(OptionsWindowTest, SocialAndLinkActionsOnlineOfflineAndBanned) {
    struct Case {
        int element;
        bool online, banned;
        int loggedIn;
        std::string did;  // the services' log; "" none
        bool popup;
        const char* tracking;
    };
    // Offline, the link and login actions open the popup and call no service, while the child
    // protection mail is still sent. A login action logs out if its own network is logged in, and
    // a banned player gets the warning instead of a login. A null tracking entry means that
    // tracking is not checked for that case, not that nothing is sent.
    const Case cases[] = {
        {CInGameMenuGui::kCustomerCareAction, true, false, 0, "customer care", false, "13042 26439"},
        {CInGameMenuGui::kCustomerCareAction, false, false, 0, "", true, "13042 26439"},
        {CInGameMenuGui::kPrivacyAction, true, false, 0, "privacy", false, "13042 55904"},
        {CInGameMenuGui::kPrivacyAction, false, false, 0, "", true, "13042 55904"},
        {CInGameMenuGui::kFacebookAction, true, false, 0, "login 4", false, "13042 19579"},
        {CInGameMenuGui::kFacebookAction, true, false, 4, "logout 4", false, "13042 19579"},
        {CInGameMenuGui::kFacebookAction, true, true, 0, "blocked", false, "13042 19579"},
        {CInGameMenuGui::kFacebookAction, false, false, 0, "", true, "13042 19579"},
        {CInGameMenuGui::kWeiboAction, true, false, 0, "login 10", false, nullptr},
        {CInGameMenuGui::kCommunityAction, true, false, 0, "login 6", false, "13042 19580"},
        {CInGameMenuGui::kCommunityAction, true, false, 6, "logout 6", false, "13042 19580"},
        {CInGameMenuGui::kCommunityAction, false, false, 0, "", true, "13042 19580"},
        {CInGameMenuGui::kCoppaMailAction, false, false, 0, "mail", false, nullptr},
    };
    CInGameMenuGui& window = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.element) + " online " + std::to_string(c.online) + " logged in " +
                     std::to_string(c.loggedIn));
        m_options.online = c.online;
        m_options.banned = c.banned;
        m_social.loggedIn = c.loggedIn;
        m_options.log.clear();
        m_tracking.events.clear();
        // The community row reads the login flag the window refreshes on page 0.
        Step();
        window.OnButtonClicked(c.element);
        Step();
        // The whole log is compared, so one click may call one service at most, and an offline
        // click none.
        EXPECT_EQ(m_options.log, c.did.empty() ? Log{} : Log{c.did});
        EXPECT_EQ(NoInternetShown(), c.popup);
        if (c.tracking != nullptr) {
            EXPECT_TRUE(m_tracking.Sent(c.tracking));
        }
        // The popups leave again.
        const std::vector<game::CGui*> shown = GUIStack::GetInstance()->GetWindows();
        for (game::CGui* w : shown)
            if (w != &window) GUIStack::GetInstance()->RemoveGui(w);
        Step();
    }
}

TEST_F(OptionsWindowTest, SlidersStoreTheEndsPreviewTheMusicAndTogglesTrack) {
    CInGameMenuGui& window = Open();
    window.SetPage(CInGameMenuGui::kSounds, true);
    const std::array<float, 4> music = window.GetSliderRect(0);
    const float y = (music[1] + music[3]) / 2.0f;
    // Touches are sent at the height of the slider's middle and pass 50 pixels beyond both ends,
    // which must store exactly 0 and 1. The end of the touch counts as a position too: nothing
    // moved the finger to the right before it was lifted there.
    m_game->TouchBegin(2, (music[0] + music[2]) / 2.0f, y);
    m_game->TouchMove(2, music[0] - 50.0f, y);
    Steps(2);
    EXPECT_FLOAT_EQ(m_options.music, 0.0f);
    m_game->TouchEnd(2, music[2] + 50.0f, y);
    Step();
    EXPECT_FLOAT_EQ(m_options.music, 1.0f);
    m_options.log.clear();
    // Letting go of the slider leaves the music playing as a preview for about three seconds:
    // nothing is logged up to 2900 ms, and the pause has come by 3100 ms.
    m_game->RunFor(2900);
    EXPECT_TRUE(m_options.log.empty());
    m_game->RunFor(200);
    EXPECT_EQ(m_options.log, Log{"pause music"});

    const std::array<float, 4> effects = window.GetSliderRect(1);
    // The effects slider is previewed with a sound, so the count of started sounds has to grow
    // after the tap at a quarter of its length.
    const int soundsBefore = m_sound.started;
    m_game->Tap(3, effects[0] + (effects[2] - effects[0]) * 0.25f, (effects[1] + effects[3]) / 2.0f);
    Steps(2);
    EXPECT_NEAR(m_options.effects, 0.25f, 0.01f);
    EXPECT_GT(m_sound.started, soundsBefore);

    window.SetPage(CInGameMenuGui::kNotifications, true);
    m_tracking.events.clear();
    // Offset 2 belongs to option 1, as the id 13918 = 13917 + 1 in both events shows. The two
    // zones differ in the second number, 13921 against 13922, and the option is off after the
    // click on the last one. The list is compared whole, so each click sends one event.
    window.OnButtonClicked(CInGameMenuGui::kOptionOffZone + 2);
    window.OnButtonClicked(CInGameMenuGui::kOptionOnZone + 2);
    const std::string level = std::to_string(game::GetTrackingLevelValue());
    EXPECT_EQ(m_tracking.events, (Log{"13916 13921 13918 " + level, "13916 13922 13918 " + level}));
    EXPECT_FALSE(m_options.IsOptionEnabled(1));
}

TEST_F(OptionsWindowTest, InstalledLanguageSwitchesAtOnceAMissingOneKeepsTheLanguage) {
    CInGameMenuGui& window = Open();
    window.SetPage(CInGameMenuGui::kSounds, true);
    // Choosing the language already in use must do nothing: no language call joins the log.
    window.OnButtonClicked(CInGameMenuGui::kFirstLanguage);  // the current one
    EXPECT_TRUE(m_options.log.size() == 1);                  // only the pause on opening
    window.OnButtonClicked(CInGameMenuGui::kFirstLanguage + 1);
    EXPECT_EQ(m_options.language, 1);
    m_options.log.clear();
    // Language 7 is not installed. The window asks for its pack, sets the current language 1 again
    // and queues a native popup saying that the download runs.
    window.OnButtonClicked(CInGameMenuGui::kFirstLanguage + 7);
    EXPECT_EQ(m_options.log, (Log{"pack 7", "language 1"}));
    EXPECT_EQ(m_options.language, 1);
    ASSERT_NE(game::NativePopupMgr::GetInstance(), nullptr);
    ASSERT_FALSE(game::NativePopupMgr::GetInstance()->GetQueue().empty());
    EXPECT_EQ(game::NativePopupMgr::GetInstance()->GetQueue().back().message, "Downloading");
}

TEST_F(OptionsWindowTest, AboutTextSplitsItsKeysAndScrollsByItself) {
    CInGameMenuGui& window = Open();
    const Log& lines = window.GetAboutLines();
    EXPECT_GE(lines.size(), 156u);
    // "one\ntwo\n" gives three lines, the last empty; the version is no key.
    const auto one = std::find(lines.begin(), lines.end(), "one");
    // The iterator is read at up to three places further on, so the test has to stop here if the
    // line was not found.
    ASSERT_NE(one, lines.end());
    EXPECT_EQ(*(one + 1), "two");
    EXPECT_EQ(*(one + 2), "");
    // The next key's text follows directly after the empty line, so no extra line is put between
    // two keys.
    EXPECT_EQ(*(one + 3), "a");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "1.2.3"), 2);
    EXPECT_EQ(lines.back(), "\n ");

    window.SetPage(CInGameMenuGui::kAbout, true);
    // Row 0's offset serves as the measure of scrolling: it gets smaller as the text moves up. It
    // holds still for the first 900 ms and has moved by 1500 ms.
    const float start = window.GetAboutList().GetItemOffset(0).y;
    m_game->RunFor(900);
    EXPECT_FLOAT_EQ(window.GetAboutList().GetItemOffset(0).y, start);
    m_game->RunFor(600);
    EXPECT_LT(window.GetAboutList().GetItemOffset(0).y, start);
}

// The credits are drawn at half size at 960 x 640, for fonts made for twice
// that width; where the about page's clip box has a fit word (percent), as
// the play set's, whose fonts are made at the screen's size, at that scale.
TEST_F(OptionsWindowTest, TheCreditsAreDrawnAtTheScaleTheirClipBoxsFitWordGives) {
    struct Case {
        int fit;
        float size;
    };
    // With 0 the layout keeps its own words and the credits come out at 0.5; 100 and 150 are
    // percentages and give 1.0 and 1.5. The document is read anew for each case, so a fit word
    // does not carry over to the next.
    for (const Case c : {Case{0, 0.5f}, Case{100, 1.0f}, Case{150, 1.5f}}) {
        SCOPED_TRACE(c.fit);
        Json::Value doc;
        std::ifstream in(std::string(LARK_DEMO_GUI_DIR) + "/level24.json");
        ASSERT_TRUE(in >> doc);
        if (c.fit > 0) doc["elements"][190]["words"]["9"] = c.fit;
        Layout(CInGameMenuGui::kLayout)
            .SetRecords(guitest::LayoutTest::Records(Json::FastWriter().write(doc)));
        m_window.reset();
        CInGameMenuGui& window = Open();
        window.SetPage(CInGameMenuGui::kAbout, true);
        // Gives the text time to scroll into view before the one frame that is measured.
        m_game->RunFor(3000);
        m_fonts.draws.clear();
        Step();
        const Log& lines = window.GetAboutLines();
        int credits = 0;
        for (const auto& d : m_fonts.draws) {
            // The window draws other texts in the same frame. Only those with the credits' colour
            // that are also lines of the about text are measured.
            if (d.draw.colour != 0xFF000000u || std::find(lines.begin(), lines.end(), d.text) == lines.end())
                continue;
            ++credits;
            EXPECT_FLOAT_EQ(d.draw.size, c.size) << d.text;
        }
        // Without this the test would pass when no credit line was drawn at all.
        EXPECT_GT(credits, 0);
    }
}

// The about text stopped at its end starts again from row 0: first after
// 100 ms, then after 2000 ms once Korean is chosen, 100 ms in any other.
TEST_F(OptionsWindowTest, TheAboutTextRestartsLaterInKorean) {
    struct Case {
        int language;
        int restartMs;
    };
    for (const Case c : {Case{7, 2000}, Case{1, 100}}) {
        SCOPED_TRACE(c.language);
        // The previous case left its language chosen, so the choice is put back to 0. Language 7
        // is listed as installed here, otherwise the click would ask for a pack and keep the old
        // language.
        m_options.language = 0;
        m_options.installed = {0, 1, 7};
        m_window.reset();
        CInGameMenuGui& window = Open();
        window.SetPage(CInGameMenuGui::kSounds, true);
        window.OnButtonClicked(CInGameMenuGui::kFirstLanguage + c.language);
        ASSERT_EQ(m_options.language, c.language);
        window.SetPage(CInGameMenuGui::kAbout, true);
        game::GUIScrollArea& list = window.GetAboutList();
        const float start = list.GetItemOffset(0).y;
        const int last = static_cast<int>(window.GetAboutLines().size()) - 1;
        // On its last row, where only the spring still moves it, past the 1000 ms
        // pause: the first restart comes 100 ms later.
        auto atEnd = [&] { return list.GetItemOffset(0).y < start - 100.0f; };
        // ScrollToItem takes the row as a negative number here: -last brings the last row up.
        list.ScrollToItem(-last);
        m_game->RunFor(1000);
        ASSERT_TRUE(atEnd());
        // 1000 + 150 ms is past the pause of 1000 and the first delay of 100, in either language,
        // so the text must be back near its start.
        m_game->RunFor(150);
        EXPECT_FALSE(atEnd());
        // Each later stop at the end waits the language's delay.
        list.ScrollToItem(-last);
        // The restart is caught between 60 ms before its time and 60 ms after it. For Korean the
        // text is still at the end after 1940 ms and has left it by 2060; for language 1 the two
        // times are 40 and 160.
        m_game->RunFor(c.restartMs - 60);
        EXPECT_TRUE(atEnd());
        m_game->RunFor(120);
        EXPECT_FALSE(atEnd());
        GUIStack::GetInstance()->RemoveGui(&window);
    }
}

TEST_F(OptionsWindowTest, HelpIsSortedAndItsBodiesFollowChildProtectionAndTheStore) {
    CInGameMenuGui& window = Open();
    const auto& items = window.GetHelpItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].entry.titleKey, "STR_HELP_A");
    EXPECT_EQ(items[1].entry.titleKey, "STR_HELP_C");
    EXPECT_EQ(items[2].entry.titleKey, "STR_HELP_B");
    // The store is unavailable by default, so the text stops before "#F32"; with a store the same
    // entry gives the whole text, mark included.
    EXPECT_EQ(window.GetHelpBody(items[0].entry), "Buy rubies");
    m_options.store = true;
    EXPECT_EQ(window.GetHelpBody(items[0].entry), "Buy rubies#F32 in the shop");
    EXPECT_EQ(window.GetHelpBody(items[1].entry), "Shop help");
    // The items are not built again after the change: GetHelpBody looks at the store and at child
    // protection on each call. For C it then takes the text whose key has STR_COPPA_REPLACE_ in
    // place of STR_.
    m_coppa.limited = true;
    EXPECT_EQ(window.GetHelpBody(items[1].entry), "Ask a parent");
}

TEST_F(OptionsWindowTest, KeyEightyTwoClosesAndTheWorldMapWaitsForAStartedLogin) {
    m_options.townMap = false;
    CInGameMenuGui& window = Open();
    // The fake starts the login and never finishes it, so network 4 is still open when the window
    // closes. With no town map, closing has to pass the wait on through RequestOnlineLogin.
    window.OnButtonClicked(CInGameMenuGui::kFacebookAction);
    m_game->Key(82, 2);
    Steps(2);
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(&window));
    // The log also holds the opening's pause and the login itself, so the entry is searched for
    // and not compared by place.
    EXPECT_NE(std::find(m_options.log.begin(), m_options.log.end(), "await login 4"), m_options.log.end());
}

TEST_F(OptionsWindowTest, TheBackKeyClosesAsTheMenuKeyDoesOtherKeysNot) {
    CInGameMenuGui& window = Open();
    // The key that must be ignored comes first, while the window is still there to show that it
    // stayed; key 4 then closes it.
    m_game->Key(24, 2);
    Steps(2);
    EXPECT_TRUE(GUIStack::GetInstance()->Contains(&window)) << "a key without a meaning here";
    m_game->Key(4, 2);
    Steps(2);
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(&window));
}

TEST_F(OptionsWindowTest, TheTutorialHighlightShowsOnTheConnectPageOnly) {
    // Open is not used because the highlight is asked for before the window goes on the stack.
    m_window = std::make_unique<CInGameMenuGui>();
    m_window->SetTutorialHighlight(true);
    GUIStack::GetInstance()->AddGui(m_window.get());
    Steps(2);
    EXPECT_TRUE(m_window->IsHighlightOn());
    m_window->SetPage(CInGameMenuGui::kSounds, true);
    // Leaving the connect page hides the highlight but does not forget it: the last check finds it
    // on again without a second SetTutorialHighlight.
    EXPECT_FALSE(m_window->IsHighlightOn());
    m_window->SetPage(CInGameMenuGui::kConnect, true);
    EXPECT_TRUE(m_window->IsHighlightOn());
}

}  // namespace
