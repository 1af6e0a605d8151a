// The age gate: its stored keys, the region and age rules, the accessor's
// periodic step and the screens, over a store in a scratch folder, a fake
// clock and a fake country.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ads/agegate/AgeGate.h"
#include "game/ads/agegate/AgeGateScreens.h"
#include "master_libs/Kesto/testing/ScopedZone.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/keystore/StoreFile.h"

namespace {

using game::ads::AgeGateScreen;
namespace keys = game::ads::keys;

constexpr std::int64_t kDay = 86400;
// 2026-06-15 12:00:00 UTC.
constexpr std::int64_t kNow = 1781524800;

// Gives each test a scratch store, a clock and a country it can change, and lists of what the
// accessor asked for. The order of the members matters: the folder must exist before the store
// opened in it, and the store before the accessor built on it.
struct AgeGateFixture : ::testing::Test {
    AgeGateFixture() {
        platform::SetKeyStoreLog([this](const std::string& line) { log.push_back(line); });
    }
    // The log callback captures this fixture, so it is taken away before the fixture goes.
    ~AgeGateFixture() override { platform::SetKeyStoreLog(nullptr); }

    // The callbacks read `now` and `country` when called, so a test moves time or the player by
    // assigning to them. The fixed 7 comes back as the last value in the tracked events compared
    // below.
    game::ads::AgeGateDevice Device() {
        return {[this] { return now; }, [this] { return country; }, [] { return std::int64_t{7}; }};
    }
    // Each callback writes a word into `calls`, which lets a test compare both what was asked for
    // and in which order.
    game::ads::AgeGateShell Shell() {
        game::ads::AgeGateShell shell;
        shell.showDateScreen = [this] { calls.push_back("date screen"); };
        shell.showCongratulationLater = [this] { calls.push_back("congratulation later"); };
        shell.registerPush = [this] { calls.push_back("register"); };
        shell.unregisterPush = [this] { calls.push_back("unregister"); };
        shell.requestWelcomeBack = [this] {
            // Repeated requests are recorded once, as a shell that shows the welcome a single time
            // would do. Tests that expect it again must reset the flag.
            if (!welcomeShown) calls.push_back("welcome back");
            welcomeShown = true;
        };
        shell.track = [this](int event, const std::vector<std::int64_t>& values) {
            EXPECT_EQ(event, game::ads::kAgeGateEvent);
            events.push_back(values);
        };
        shell.submitEmail = [this](const std::string&) { calls.push_back("email handed on"); };
        return shell;
    }
    // A player who answered `age` at `answeredAt`.
    void Answer(int age, std::int64_t answeredAt) {
        // Puts the keys straight into the store, bypassing the screens, so no event is tracked and
        // no result opens.
        storage.SetDate(keys::kDate, game::ads::BirthDateForAge(age, answeredAt));
        storage.SetBool(keys::kStatus, true);
        storage.SetBool(keys::kEnabled, true);
        storage.SetBool(keys::kDeactivated, age >= 13);
    }

    kesto_test::TempDir folder;
    std::vector<std::string> log;
    game::ads::CStorage storage{folder / "preferences"};
    std::int64_t now = kNow;
    std::string country = "US";
    bool welcomeShown = false;
    std::vector<std::string> calls;
    std::vector<std::vector<std::int64_t>> events;
    game::ads::CCoppaAccessor accessor{storage, Device(), Shell()};
};

using kesto_test::ScopedZone;

// Each row stores an answer at kNow, moves the clock by `later` and asks whether the player is
// limited. 2027 has no leap day, so 365 days bring the 12-year-old's birthday: 364 still limits
// and 366 doesn't.
TEST_F(AgeGateFixture, LimitedExactlyInTheRegionUnder13AfterAnAnswer) {
    struct Case {
        const char* name;
        std::string country;
        int age;  // -1: never answered
        std::int64_t later;
        bool limited;
    } cases[] = {
        {"no country counts as region", "", 12, 0, true},
        {"US under 13", "US", 12, 0, true},
        {"UM under 13", "UM", 5, 0, true},
        {"VI under 13", "VI", 1, 0, true},
        {"substring XUS counts", "XUS", 12, 0, true},
        {"GB is outside", "GB", 12, 0, false},
        {"13 exactly is full access", "US", 13, 0, false},
        {"99 is full access", "US", 99, 0, false},
        {"unanswered region player", "US", -1, 0, false},
        {"12 a year later is 13", "US", 12, 366 * kDay, false},
        {"12 a day short of 13", "US", 12, 364 * kDay, true},
        {"birth date a year in the future", "US", -2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row's index gives each case a file of its own, so no answer leaks into the next one.
        game::ads::CStorage fresh(folder / (std::string("p-") + std::to_string(&c - cases)));
        country = c.country;
        // Reset for each row, since the row before may have moved the clock by a year.
        now = kNow;
        if (c.age >= 0) {
            fresh.SetDate(keys::kDate, game::ads::BirthDateForAge(c.age, kNow));
            // An answer needs the status key besides the date; the row with age -1 writes neither
            // and stands for an unanswered player.
            fresh.SetBool(keys::kStatus, true);
        } else if (c.age == -2) {
            // -2 stands for a birth date later than the present, which must count as limited and
            // not as a large age.
            fresh.SetDate(keys::kDate, kNow + 366 * kDay);
            fresh.SetBool(keys::kStatus, true);
        }
        now = kNow + c.later;
        // The shell is left empty: this question is answered without any of its callbacks.
        game::ads::CCoppaAccessor probe(fresh, Device(), {});
        EXPECT_EQ(probe.IsCoppaLimited(), c.limited);
    }
}

// Reads each key from an empty store, then checks that written values reach the file.
TEST_F(AgeGateFixture, KeysNeverWrittenReadAsNoZeroOrAbsent) {
    for (const char* key : {keys::kRegion, keys::kEnabled, keys::kStatus, keys::kDeactivated, keys::kPush,
                            keys::kFreshInstall, keys::kPurchaseNotice})
        EXPECT_FALSE(storage.GetBool(key)) << key;
    EXPECT_EQ(storage.GetInt(keys::kAmountBought), 0);
    EXPECT_EQ(storage.GetText(keys::kEmail), "");
    std::int64_t date = 0;
    // A missing date is told by the return value, so it can't be mistaken for the date 0.
    EXPECT_FALSE(storage.GetDate(keys::kDate, date));
    // Without an answer the accessor gives the present as the birth date, which makes the age 0.
    EXPECT_EQ(accessor.GetCoppaDate(), kNow);
    EXPECT_EQ(accessor.GetCoppaAgeInYears(), 0);
    storage.SetBool(keys::kFreshInstall, true);
    storage.SetInt(keys::kAmountBought, 3);
    // A second store opened on the same path while the first is still alive sees the values, so a
    // setter must write the file itself and not wait for destruction.
    EXPECT_TRUE(game::ads::CStorage(folder / "preferences").GetBool(keys::kFreshInstall));
    EXPECT_EQ(game::ads::CStorage(folder / "preferences").GetInt(keys::kAmountBought), 3);
}

// Repeats the age arithmetic in zones on both sides of UTC, where kNow falls at different local
// hours and, in Apia, already on 16 June.
TEST_F(AgeGateFixture, The13thBirthdayIsTheSameInEveryZone) {
    for (const char* zone : {"UTC", "Pacific/Apia", "America/Sao_Paulo"}) {
        SCOPED_TRACE(zone);
        // Has to be a named variable: a temporary would end with its own statement, before the
        // checks run.
        ScopedZone scoped(zone);
        const std::int64_t birth = game::ads::BirthDateForAge(12, kNow);
        // The birth date is a minute before the same wall time 12 years back.
        EXPECT_EQ(game::ads::YearsBetween(birth, kNow), 12);
        // The birth time is a minute early, so the birthday comes 60 s before the 365 days are
        // full. Taking off 120 s lands a minute short of it, and the full 365 days a minute past.
        EXPECT_FALSE(game::ads::IsCoppaDateValid(birth, kNow + 365 * kDay - 120));
        EXPECT_TRUE(game::ads::IsCoppaDateValid(birth, kNow + 365 * kDay));
        // A birth date in the future is not valid either.
        EXPECT_FALSE(game::ads::IsCoppaDateValid(kNow + 366 * kDay, kNow));
        // A 29 February answer: the 28th in a year without one.
        const std::int64_t leap = 1709208000;  // 2024-02-29 12:00 UTC
        // Thirteen years back is 2011, which has no 29 February; the answer must still count as 13
        // years and not 12.
        EXPECT_EQ(game::ads::YearsBetween(game::ads::BirthDateForAge(13, leap), leap), 13);
    }
}

// Runs the periodic step three times per player: the first must give the calls in `first`, and the
// next two together those in `second`. The empty lists show that a settled state asks for nothing
// more.
TEST_F(AgeGateFixture, UpdatesRegisterUnregisterAndCongratulateOnce) {
    struct Case {
        const char* name;
        std::string country;
        int age;  // -1 unanswered
        std::vector<std::string> first, second;
    } cases[] = {
        {"outside the region", "GB", -1, {"register", "welcome back"}, {}},
        {"region, full access", "US", 20, {"register", "welcome back"}, {}},
        {"limited player", "US", 12, {"unregister"}, {}},
        {"unanswered region player", "US", -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::ads::CStorage fresh(folder / (std::string("u-") + std::to_string(&c - cases)));
        country = c.country;
        if (c.age >= 0) {
            fresh.SetDate(keys::kDate, game::ads::BirthDateForAge(c.age, kNow));
            fresh.SetBool(keys::kStatus, true);
            // Without this the 20-year-old would look like a player who has just come of age and
            // would be congratulated, as the next test shows.
            fresh.SetBool(keys::kDeactivated, c.age >= 13);
        }
        // The fixture's flag outlives a row, so without the reset the second row would miss its
        // welcome.
        welcomeShown = false;
        calls.clear();
        game::ads::CCoppaAccessor gate(fresh, Device(), Shell());
        gate.Update();
        EXPECT_EQ(calls, c.first);
        calls.clear();
        gate.Update();
        gate.Update();
        EXPECT_EQ(calls, c.second);
    }
}

// Follows one player over the birthday: the limited state first, then the step that notices the
// change, then the steps after it.
TEST_F(AgeGateFixture, TurningThirteenCongratulatesOnceThenRegisters) {
    Answer(12, kNow);
    accessor.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"unregister"}));
    calls.clear();
    now = kNow + 366 * kDay;
    accessor.Update();
    // The step that congratulates doesn't register yet; that comes with the next Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"congratulation later"}));
    EXPECT_TRUE(storage.GetBool(keys::kDeactivated));
    ASSERT_EQ(events.size(), 1u);
    // The values are the age now reached, the moment, the result and the level. The result is the
    // same number an answer of 13 gets in the screens' test.
    EXPECT_EQ(events[0], (std::vector<std::int64_t>{13, 120192, 119049, 7}));
    EXPECT_EQ(accessor.State(), 1);
    calls.clear();
    // Two steps, to show that the registration is asked for once and the congratulation and its
    // event are not repeated.
    accessor.Update();
    accessor.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"register", "welcome back"}));
    EXPECT_EQ(events.size(), 1u);
}

// Covers two failures that must not cost the player's data: a file whose content can't be
// understood and a file that can't be opened.
TEST_F(AgeGateFixture, AnUnreadablePreferencesFileIsKeptAsideNotWrittenOver) {
    const std::string path = folder.Put("damaged/preferences", "not a store file");
    game::ads::CStorage damaged(path);
    // The damaged file reads as an empty store, so the player counts as unanswered and nothing
    // throws.
    EXPECT_FALSE(damaged.GetBool(keys::kStatus));
    damaged.SetBool(keys::kStatus, true);
    // The old bytes must survive under another name, while the new value is readable from the
    // original path.
    EXPECT_EQ(kesto_test::TempDir::Slurp(path + ".unread"), "not a store file");
    EXPECT_TRUE(game::ads::CStorage(path).GetBool(keys::kStatus));
    EXPECT_FALSE(log.empty());
    // A file it may not read: empty answers, nothing written over it.
    if (::geteuid() != 0) {
        const std::string locked = folder.Put("locked/preferences", "bytes");
        ::chmod(locked.c_str(), 0);
        game::ads::CStorage unreadable(locked);
        unreadable.SetBool(keys::kStatus, true);
        // The value isn't kept in memory either: what could not be stored reads as absent.
        EXPECT_FALSE(unreadable.GetBool(keys::kStatus));
        ::chmod(locked.c_str(), 0600);
        // The mode has to be given back first, or the test could not read the file to compare it.
        EXPECT_EQ(kesto_test::TempDir::Slurp(locked), "bytes");
    }
}

// Checks the two input rules at their edges. An age is 1 to 199 without a leading zero, and empty
// passes because a field being edited may be empty. An address must end in two to four letters, so
// .c, .comes and .c0m all fail.
TEST(AgeGateInput, AgeAndEmailChecks) {
    for (const char* accepted : {"", "1", "9", "13", "99", "100", "150", "199"})
        EXPECT_TRUE(game::ads::IsAllowedAge(accepted)) << accepted;
    for (const char* refused : {"0", "05", "200", "1000", "-1", "1a", " 1", "١"})
        EXPECT_FALSE(game::ads::IsAllowedAge(refused)) << refused;
    for (const char* accepted : {"parent@example.co", "a.b_c%d+e-f@mail-1.example.info", "x@y.zz"})
        EXPECT_TRUE(game::ads::IsValidParentEmail(accepted)) << accepted;
    for (const char* refused : {"parent@example.c", "parent@example", "par ent@example.com", "@example.com",
                                "parent@.com", "a@b@c.com", "parent@example.comes", "parent@example.c0m"})
        EXPECT_FALSE(game::ads::IsValidParentEmail(refused)) << refused;
}

// The screens over the accessor, with a text manager that answers the key.
struct ScreensFixture : AgeGateFixture {
    ScreensFixture() {
        game::ads::AgeGateScreenServices services;
        services.accessor = &accessor;
        services.text = [](const std::string& key) { return "<" + key + ">"; };
        services.clickSound = [this] { ++clicks; };
        services.isInLimitation = [this] { return inLimitation; };
        services.setInLimitation = [this](bool on) { inLimitation = on; };
        services.setRenderDisabled = [this](bool off) { renderDisabled = off; };
        screens = std::make_unique<game::ads::AgeGateScreens>(std::move(services));
    }
    void Run(double seconds) {
        // Small steps are needed because animations follow one another: the overlay is queued when
        // the opening ends and gets time only from later steps. A single step of 0.6 s would leave
        // it unstarted.
        for (double t = 0; t < seconds; t += 0.01) screens->Advance(0.01);
    }
    // Null as soon as the screen begins to close, not when it has left.
    AgeGateScreen* Age() { return screens->Find(AgeGateScreen::Kind::kAge); }
    std::string AgeText() { return Age()->Find("dateTextfield")->text; }

    int clicks = 0;
    bool inLimitation = false;
    bool renderDisabled = false;
    std::unique_ptr<game::ads::AgeGateScreens> screens;
};

// Walks from the notice to the age screen and then tries the field: what is accepted, how the
// button and the shake respond, and where the keyboard leaves the view.
TEST_F(ScreensFixture, NoticeThenAgeScreenAcceptsOnlyAllowedAges) {
    screens->ShowLimitationScreens();
    AgeGateScreen* notice = screens->Find(AgeGateScreen::Kind::kPurchaseNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Find("messageTextView")->text, "<STR_HELP_018_TITLE>\n<STR_HELP_018_FIRSTPOPUP>");
    EXPECT_TRUE(inLimitation);
    // The opening takes 0.5 s, so 0.6 leaves room for rounding in the summed steps.
    Run(0.6);
    EXPECT_DOUBLE_EQ(notice->alpha, 1.0);
    EXPECT_TRUE(screens->Press("acceptButton"));
    Run(0.6);
    // Nothing asked for this screen directly: the notice's disappearance posted for it.
    ASSERT_NE(Age(), nullptr);
    // The notice lowered the flag on leaving and the age screen raised it again within the same
    // step.
    EXPECT_TRUE(inLimitation);
    EXPECT_EQ(events.front(), (std::vector<std::int64_t>{0, 120190, 0, 7}));
    EXPECT_EQ(Age()->Find("continueButton")->image, "gray_button");
    // The image tells how much got in. For 0 nothing did, so the button stays grey. For 200 the
    // field keeps 20, and for 05 the 0 is refused and the 5 taken, so both have an active button
    // although they shook.
    struct Typing {
        const char* typed;
        bool refused;
        const char* image;
    } typings[] = {{"0", true, "gray_button"},     {"200", true, "iap_button_01"},
                   {"05", true, "iap_button_01"},  {"1", false, "iap_button_01"},
                   {"99", false, "iap_button_01"}, {"100", false, "iap_button_01"},
                   {"199", false, "iap_button_01"}};
    for (const Typing& t : typings) {
        SCOPED_TRACE(t.typed);
        // Written straight into the element, past the typing check, so each row starts from an
        // empty field.
        Age()->Find("dateTextfield")->text.clear();
        Age()->Find("continueButton")->image = "gray_button";
        // Lets the 0.28 s shake of the row before run out; otherwise it would be taken for this
        // row's.
        Run(0.3);
        screens->Type(t.typed);
        EXPECT_EQ(Age()->Find("dateTextfield")->shakeLeft > 0.0, t.refused);
        if (!t.refused) {
            EXPECT_EQ(AgeText(), t.typed);
        }
        EXPECT_EQ(Age()->Find("continueButton")->image, t.image);
    }
    // Deleting the last character greys the button again.
    Age()->Find("dateTextfield")->text = "1";
    screens->Type("\b");
    EXPECT_EQ(Age()->Find("continueButton")->image, "gray_button");
    // The shake: right first, 0.28 s on the clock, then still.
    screens->Type("0");
    EXPECT_DOUBLE_EQ(Age()->Find("dateTextfield")->ShakeOffset(), 10.0);
    // Past the first 0.04 s step, so the field is on its second, to the left.
    screens->Advance(0.05);
    EXPECT_DOUBLE_EQ(Age()->Find("dateTextfield")->ShakeOffset(), -10.0);
    // 0.27 s in all: the seventh and last step still holds the field away from its place.
    screens->Advance(0.22);
    EXPECT_NE(Age()->Find("dateTextfield")->ShakeOffset(), 0.0);
    // 0.29 s in all, beyond the 0.28 s the shake lasts.
    screens->Advance(0.02);
    EXPECT_DOUBLE_EQ(Age()->Find("dateTextfield")->ShakeOffset(), 0.0);
    // An empty submit clears and shakes.
    screens->Press("continueButton");
    EXPECT_EQ(AgeText(), "");
    EXPECT_GT(Age()->Find("dateTextfield")->shakeLeft, 0.0);
    // The phone keyboard moved the view up by its whole height, render off.
    EXPECT_TRUE(screens->KeyboardShown());
    EXPECT_TRUE(renderDisabled);
    Run(0.3);
    EXPECT_DOUBLE_EQ(Age()->viewOffsetY, game::ads::kPhoneKeyboard);
}

// Has an age screen with an e-mail form on top of it and no text service, which shows that both
// open without texts.
TEST_F(AgeGateFixture, OnATabletTheLayoutsAreTheTabletsAndTheKeyboardMovesTheViewLess) {
    game::ads::AgeGateScreenServices services;
    services.accessor = &accessor;
    services.tablet = true;
    bool renderDisabled = false;
    services.setRenderDisabled = [&](bool off) { renderDisabled = off; };
    game::ads::AgeGateScreens screens(std::move(services));
    screens.ShowCoppaLimitationDateScreen();
    screens.ShowCoppaLimitationEmailScreen();
    ASSERT_EQ(screens.Screens().size(), 2u);
    EXPECT_EQ(screens.Screens()[0]->InterfaceFile(), "USAPCDateViewController_iPad");
    EXPECT_EQ(screens.Screens()[1]->InterfaceFile(), "USAPCEmailViewController_iPad");
    // Typed into the form, the top screen with a field, yet the keyboard moves both screens and
    // the age screen beneath switches rendering off.
    screens.Type("a");
    for (int i = 0; i < 30; ++i) screens.Advance(0.01);
    // Each notice reaches the age screen twice: two fifths of 352 points; the form half of it once.
    EXPECT_DOUBLE_EQ(screens.Screens()[0]->viewOffsetY, 2 * game::ads::kTabletKeyboard / 5);
    EXPECT_DOUBLE_EQ(screens.Screens()[1]->viewOffsetY, game::ads::kTabletKeyboard / 2);
    EXPECT_TRUE(renderDisabled);
    // The return key lowers the keyboard, and both views must come back to exactly 0 with
    // rendering on again.
    screens.Type("\n");
    for (int i = 0; i < 30; ++i) screens.Advance(0.01);
    EXPECT_DOUBLE_EQ(screens.Screens()[0]->viewOffsetY, 0.0);
    EXPECT_DOUBLE_EQ(screens.Screens()[1]->viewOffsetY, 0.0);
    EXPECT_FALSE(renderDisabled);
}

// Answers 13 and 12 through the screens and checks the stored keys, the event, the result variant
// and the flag to the end of the flow.
TEST_F(ScreensFixture, AnswersGiveTheirResultAndMode) {
    struct Case {
        const char* age;
        int variant;
        bool limited;
        std::int64_t result;
    } cases[] = {{"13", 1, false, 119049}, {"12", 3, true, 119050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        // An answer sets the enabled key, which would keep the second row's age screen from
        // opening.
        for (const char* key : {keys::kEnabled, keys::kStatus}) storage.SetBool(key, false);
        events.clear();
        screens->ShowCoppaLimitationDateScreen();
        Run(0.6);
        screens->Type(c.age);
        screens->Press("continueButton");
        EXPECT_EQ(accessor.IsCoppaLimited(), c.limited);
        EXPECT_TRUE(storage.GetBool(keys::kEnabled));
        EXPECT_EQ(storage.GetBool(keys::kDeactivated), !c.limited);
        EXPECT_EQ(events.back(), (std::vector<std::int64_t>{std::atoi(c.age), 120191, c.result, 7}));
        AgeGateScreen* result = screens->Find(AgeGateScreen::Kind::kResult);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Variant(), c.variant);
        // Long enough for the age screen to leave and for the result to open and start its
        // overlay. Submitting lowered the flag; the overlay is what raises it again, and for
        // variant 3 that is the first time the result does so.
        Run(1.2);
        EXPECT_TRUE(inLimitation);
        EXPECT_EQ(Age(), nullptr);
        screens->Press("okButton");
        Run(0.6);
        EXPECT_FALSE(inLimitation);
        // Both screens must be gone from the list, not merely closing.
        EXPECT_TRUE(screens->Screens().empty());
        // Not offered again once answered.
        screens->ShowCoppaLimitationDateScreen();
        EXPECT_EQ(Age(), nullptr);
    }
    // Never outside the region, though the region is written.
    storage.SetBool(keys::kEnabled, false);
    country = "GB";
    screens->ShowCoppaLimitationDateScreen();
    EXPECT_EQ(Age(), nullptr);
    EXPECT_FALSE(storage.GetBool(keys::kRegion));
}

// First sends an address through the form, then checks that variants 4 and 6 leave the limitation
// flag alone.
TEST_F(ScreensFixture, EmailRuleAndVariantsThatKeepTheFlag) {
    screens->ShowCoppaLimitationEmailScreen();
    Run(0.6);
    screens->Type("parent@example.c");
    screens->Press("continueButton");
    AgeGateScreen* email = screens->Find(AgeGateScreen::Kind::kEmail);
    ASSERT_NE(email, nullptr);
    EXPECT_GT(email->Find("emailTextfield")->shakeLeft, 0.0);
    // Continues the refused text, which the form kept: the added letter makes the ending .co, and
    // the return key lowers the keyboard.
    screens->Type("o\n");
    EXPECT_FALSE(screens->KeyboardShown());
    screens->Press("continueButton");
    // Closing has begun, so Find passes over the form though it is still in the list.
    EXPECT_EQ(screens->Find(AgeGateScreen::Kind::kEmail), nullptr);
    EXPECT_EQ(storage.GetText(keys::kEmail), "parent@example.co");
    // The address went to the shell once; the refused attempt before it handed nothing on.
    EXPECT_EQ(calls, (std::vector<std::string>{"email handed on"}));
    ASSERT_NE(screens->Find(AgeGateScreen::Kind::kResult), nullptr);
    EXPECT_EQ(screens->Find(AgeGateScreen::Kind::kResult)->Variant(), 5);
    screens->Press("okButton");
    Run(0.6);
    for (int variant : {4, 6}) {
        // Both starting values are needed: a screen that raised the flag would pass with true, and
        // one that lowered it would pass with false.
        for (bool before : {false, true}) {
            SCOPED_TRACE(variant * 10 + before);
            inLimitation = before;
            screens->ShowResult(variant);
            Run(0.6);
            // At 0.6 s a darkening variant's overlay would already have been rising for about 0.1
            // s, so 0 shows that none was started.
            EXPECT_DOUBLE_EQ(screens->Find(AgeGateScreen::Kind::kResult)->overlayAlpha, 0.0);
            screens->Press("okButton");
            Run(0.6);
            EXPECT_EQ(inLimitation, before);
        }
    }
}

}  // namespace
