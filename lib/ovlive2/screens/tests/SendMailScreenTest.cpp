// The send-mail screen against larkserver's community web app: the mail page
// and its subject, the recipients picked in the address-book picker or
// typed, and the form the server kept from the send, decoded.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/LoginManager.h"
#include "lib/ovlive2/screens/CommunitySubScreens.h"
#include "lib/ovlive2/screens/SendMailScreen.h"
#include "lib/ovlive2/screens/SendSmsScreen.h"
#include "lib/ovlive2/screens/tests/KeptRequests.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"

namespace ovlive2_test {
namespace {

using ovlive2::SendMailScreen;

// Each person covers one rule: Moss has two addresses, of which the first is used; Ivy has no last
// name; one entry has an address but no name; Bram has only a phone number and so is not offered.
constexpr const char* kBook = R"({"people":[
  {"first_name":"Moss","last_name":"Wren","emails":["moss@x.org","moss@work.org"]},
  {"first_name":"Fern","last_name":"Ashby","emails":["fern@x.org"]},
  {"first_name":"Ivy","emails":["ivy@x.org"]},
  {"emails":["nameless@x.org"]},
  {"first_name":"Bram","last_name":"Oak","phones":["+1 555"]}
]})";

// Runs real web services against a local server for every test. Calls only start work; replies
// arrive while Pump runs, so a test can look at the state between a press and its reply. The
// lambdas given to the services and the screen capture this fixture, which therefore has to
// outlive them.
class SendMailScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up first, because its URL and certificate file go into the settings
        // below.
        ASSERT_TRUE(server.start()) << server.lastError();
        platform::WebServicesSettings web;
        web.online = platform::DefaultOnlineSettings(server.servicesUrl());
        web.caFile = server.caFile();
        // The services read time from the fixture, so a test can jump past a delay by raising now
        // instead of waiting.
        web.clock = [this] { return now; };
        services = std::make_unique<platform::WebServices>(web);
        base = services->Online().communityWebApp;
        // The tests append paths that begin with a slash, so a trailing one here would double it
        // and the exact address comparisons would fail.
        if (!base.empty() && base.back() == '/') base.pop_back();
        Json::Value page(Json::objectValue);
        page["path"] = "/ovive/friends/show-invite-email";
        page["title"] = "Invite";
        // The ampersand shows that the subject gets from the page to the screen without being cut
        // or left escaped.
        page["globals"]["sSubject"] = "Come & play in Larkhollow";
        ASSERT_TRUE(server.control("PUT", "/communityweb/screen", page)) << server.lastError();
        parent = services->Views().Create(platform::Rect{0, 0, 320, 480});
    }
    void TearDown() override {
        // The screen holds a plain pointer to the services, so it goes first; the services go
        // before the server they talk to.
        screen.reset();
        services.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    // Writes the book and builds a closed screen over it, replacing any earlier one. Callers still
    // have to call Open. The access flag stands for the player's permission: without it the book
    // yields no one even though the file is there.
    void Make(const std::string& book, bool access, bool tablet = false) {
        const std::string path = folder / "contacts.json";
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before the address book is given its path.
        std::ofstream(path) << book;
        ovlive2::SendMailEnvironment env;
        env.web = services.get();
        env.tablet = tablet;
        env.addressBook = ovlive2::CommunityAddressBook(path, access);
        env.showAlert = [this](const std::string& message, const std::string& button) {
            // Message and button are joined with a bar so that one string comparison covers both.
            alerts.push_back(message + "|" + button);
        };
        // Ten points a byte.
        env.measure = [](const std::string& text, float box) {
            return std::min(box, 10.0f * static_cast<float>(text.size()));
        };
        screen = std::make_unique<SendMailScreen>(env);
    }
    // Drives the services until the condition holds. It is tested before the first pump, so a
    // condition already true returns without processing anything. The limit of 20 seconds is real
    // time and not the fixture's now, so it still ends a wait when the test's clock stands still.
    // False means the time ran out.
    bool Pump(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            services->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Lists the forms the server recorded for a route, as decoded text. Several tests compare the
    // whole list, so a request sent twice fails them too.
    std::vector<std::string> Kept(const std::string& route) {
        return ovlive2_test::KeptRequests(server, route);
    }
    // A frame started over the server's "/ovive/" page (its key store and managers the test's own).
    std::unique_ptr<ovlive2::CommunityScreen> StartFrame(
        ovlive2::ScreenKind kind = ovlive2::ScreenKind::kPhone, int orientation = 1) {
        // Settings and login managers are reached through process-wide setters, so they are put in
        // place before the frame is built and have to be undone by StopFrame. The key store and
        // install id live in the temporary folder, which keeps each test's state apart.
        ovlive2::CommunitySettings settings;
        settings.keyStorePath = folder / "secure-items";
        settings.installIdPath = folder / "installid";
        std::vector<std::string> problems;
        settings.requestKey =
            platform::LoadOnlineSettings(LARK_ONLINE_SETTINGS, server.servicesUrl(), problems)
                .communityRequestKey;
        ovlive2::SetCommunitySettings(settings);
        manager = std::make_unique<ovlive2::LoginManagerIPhone>(settings.keyStorePath, settings.accessGroup);
        // The setter takes a plain pointer; the fixture keeps ownership, so the manager has to
        // stay alive until StopFrame clears the pointer.
        ovlive2::LoginManagerIPhone::SetInstanceForTests(manager.get());
        tabletManager =
            std::make_unique<ovlive2::LoginManagerIPad>(settings.keyStorePath, settings.accessGroup);
        ovlive2::LoginManagerIPad::SetInstanceForTests(tabletManager.get());
        ovlive2::CommunityScreenEnvironment env;
        env.web = services.get();
        env.pageBase = base;
        env.systemVersion = "4.3";
        env.statusBarOrientation = [] { return 1; };
        env.setStatusBarOrientation = [](int) {};
        auto frame = std::make_unique<ovlive2::CommunityScreen>(kind, env);
        frame->Start(0, "", orientation, false, false);
        // Returns only when the first page has loaded, so callers can tap its links and read its
        // values at once. It is an EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_TRUE(Pump([&] { return frame->TopPage() != nullptr && !frame->TopPage()->IsLoading(); }));
        return frame;
    }
    // Undoes StartFrame in reverse: the frame goes while its managers and settings still exist,
    // and the instance pointers are cleared before the managers are destroyed, so nothing is left
    // pointing at freed objects. Sub-screens refer to the frame, so the tests close their scope
    // before calling this. The reference leaves the caller's pointer null.
    void StopFrame(std::unique_ptr<ovlive2::CommunityScreen>& frame) {
        frame.reset();
        ovlive2::LoginManagerIPhone::SetInstanceForTests(nullptr);
        ovlive2::LoginManagerIPad::SetInstanceForTests(nullptr);
        ovlive2::SetCommunitySettings({});
        manager.reset();
        tabletManager.reset();
    }
    // The server's "/ovive/" page with these page values.
    bool PutHome(const std::string& title, const Json::Value& globals) {
        // Call this before StartFrame, since the frame loads the page as it starts.
        Json::Value home(Json::objectValue);
        home["path"] = "/ovive/";
        home["title"] = title;
        home["globals"] = globals;
        return server.control("PUT", "/communityweb/screen", home);
    }
    // The sub-screens' environment over this server (no book, no picker, no state object).
    ovlive2::SubScreenEnvironment SubScreens() const {
        // Tests that need an address book or a picture picker add it to the returned copy.
        ovlive2::SubScreenEnvironment env;
        env.web = services.get();
        env.pageBase = base;
        return env;
    }
    // Names in the order of the strip's tokens. Make has to have run, since the screen is used
    // without a null check.
    std::vector<std::string> Tokens() const {
        std::vector<std::string> names;
        for (const auto& token : screen->Strip().Tokens()) names.push_back(token.name);
        return names;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts whatever was
    // given paths inside it.
    kesto_test::TempDir folder;
    larkserver_test::ServerFixture server;
    // The time in seconds that the services see; it moves only when a test changes it.
    double now = 100.0;
    std::unique_ptr<platform::WebServices> services;
    std::string base;
    platform::ViewId parent = 0;
    std::unique_ptr<SendMailScreen> screen;
    std::vector<std::string> alerts;
    std::unique_ptr<ovlive2::LoginManagerIPhone> manager;
    std::unique_ptr<ovlive2::LoginManagerIPad> tabletManager;
};

TEST_F(SendMailScreenTest, PickedAndTypedRecipientsArriveWholeInTheSentForm) {
    // A step is either a press on a named control or row, or text typed into the screen.
    struct Step {
        bool press;
        const char* text;
    };
    struct Case {
        const char* what;
        bool access;
        std::vector<Step> steps;
        std::vector<std::string> tokens;
        const char* form;  // null: nothing sent, the alert shown, the screen open
    } cases[] = {
        {"two picked, one typed holding &",
         true,
         {{true, "add"},
          {true, "Moss Wren"},
          {true, "Fern Ashby"},
          {true, "done"},
          {false, "a&b@x.org"},
          {true, "return"}},
         {"Moss Wren", "Fern Ashby", "a&b@x.org"},
         "email[]=moss@x.org&email[]=fern@x.org&email[]=a&b@x.org&name[]=Moss Wren&name[]=Fern Ashby"
         "&name[]=a&b@x.org"},
        {"a first name only and no name",
         true,
         {{true, "add"}, {true, "Ivy"}, {true, "No Name"}, {true, "done"}},
         {"Ivy ", "No Name"},
         "email[]=ivy@x.org&email[]=nameless@x.org&name[]=Ivy &name[]=No Name"},
        {"separators end typed addresses and are not typed",
         true,
         {{false, "ann@x.org,bob@x.org;"}, {false, "cy@x.org"}, {true, "send"}},
         {"ann@x.org", "bob@x.org", "cy@x.org"},
         "email[]=ann@x.org&email[]=bob@x.org&email[]=cy@x.org&name[]=ann@x.org&name[]=bob@x.org"
         "&name[]=cy@x.org"},
        {"a pick cancelled takes no one",
         true,
         {{true, "add"}, {true, "Moss Wren"}, {true, "cancel"}},
         {},
         nullptr},
        {"a tick taken back",
         true,
         {{true, "add"}, {true, "Moss Wren"}, {true, "Moss Wren"}, {true, "done"}},
         {},
         nullptr},
        {"without access the picker shows no one", false, {{true, "add"}, {true, "done"}}, {}, nullptr},
        {"nothing chosen", true, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the server's record, so that the exact comparison at the end sees this case's
        // request alone.
        ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));
        alerts.clear();
        Make(kBook, c.access);
        screen->Open(parent, base + "/ovive/friends/show-invite-email", "1", true);
        // The subject is filled in from the loaded page, so its arrival shows that the page has
        // been read before the steps begin.
        ASSERT_TRUE(Pump([&] { return screen->Subject() == "Come & play in Larkhollow"; }));
        for (const Step& step : c.steps) {
            // Without access the picker has to open and be empty, which can only be counted while
            // it is up, before the next step presses done. This branch therefore makes the press
            // itself and skips the general one.
            if (step.press && std::string(step.text) == "add" && !c.access) {
                ASSERT_TRUE(screen->Press("add"));
                ASSERT_NE(screen->Picker(), nullptr);
                std::size_t rows = 0;
                for (int section = 0; section < screen->Picker()->Sections(); ++section)
                    rows += screen->Picker()->Rows(section);
                EXPECT_EQ(rows, 0u);
                continue;
            }
            EXPECT_TRUE(step.press ? screen->Press(step.text) : screen->Type(step.text)) << step.text;
        }
        // Skipped when the steps themselves have already closed the screen by pressing send; the
        // form is then the check on the recipients.
        if (screen->IsOpen()) {
            EXPECT_EQ(screen->Picker(), nullptr);
            EXPECT_EQ(Tokens(), c.tokens);
            EXPECT_TRUE(screen->Press("send"));
        }
        if (c.form == nullptr) {
            EXPECT_TRUE(screen->IsOpen());
            // The refused send leaves exactly one alert and keeps the screen open, so the player
            // can still choose someone.
            EXPECT_EQ(alerts, std::vector<std::string>{"Please select at least one recipient|OK"});
            EXPECT_TRUE(Kept("/ovive/friends/show-invite-email (sent)").empty());
            continue;
        }
        // Closed before any reply came back.
        EXPECT_FALSE(screen->IsOpen());
        // The screen object outlives its view here: it is closed, yet still counts the request
        // until the reply is in.
        EXPECT_EQ(screen->SendsUnderWay(), 1u);
        EXPECT_TRUE(alerts.empty());
        // The server's record is read only after the send has ended; before that the request might
        // not have arrived.
        ASSERT_TRUE(Pump([&] { return screen->SendsUnderWay() == 0; }));
        EXPECT_EQ(Kept("/ovive/friends/show-invite-email (sent)"), std::vector<std::string>{c.form});
    }
}

TEST_F(SendMailScreenTest, PickerFilesSearchesAndReopensEmpty) {
    Make(kBook, true);
    // The id takes the place of the %@ mark in the address, so 77 ends up as its last part.
    screen->Open(parent, base + "/ovive/games/recommend-via-mail/id/%@", "77", true);
    EXPECT_EQ(screen->Address(), base + "/ovive/games/recommend-via-mail/id/77");
    ASSERT_TRUE(screen->Press("add"));
    // This reference is for the open picker only. Once it is done the screen has no picker, so
    // later lines ask the screen again.
    const ovlive2::ContactPicker& picker = *screen->Picker();
    // The people with an address, filed once each: Fern, Ivy, Moss, No Name (Bram has none).
    std::vector<std::string> filed;
    // A row in a section is turned into an index by PersonAt, and that index is what Person
    // expects. Moss has two addresses but must appear once.
    for (int section = 0; section < picker.Sections(); ++section)
        for (std::size_t row = 0; row < picker.Rows(section); ++row)
            filed.push_back(
                picker.SectionHeader(section) + ":" +
                ovlive2::ContactPicker::DisplayName(picker.Person(picker.PersonAt(section, row))));
    EXPECT_EQ(filed, (std::vector<std::string>{"F:Fern Ashby", "I:Ivy ", "M:Moss Wren", "N:No Name"}));
    // Typing searches; a tick while filtered stays after the search is cancelled.
    ASSERT_TRUE(screen->Type("WREN"));
    EXPECT_TRUE(screen->Picker()->Searching());
    EXPECT_EQ(screen->Picker()->Rows(0), 1u);
    ASSERT_TRUE(screen->Press("Moss Wren"));
    // A press can only reach a row that the search has left visible, so Fern is refused although
    // she is in the book.
    EXPECT_FALSE(screen->Press("Fern Ashby"));  // not on show
    ASSERT_TRUE(screen->Press("done"));
    EXPECT_EQ(Tokens(), std::vector<std::string>{"Moss Wren"});
    // A tap on the strip starts an address, the next one commits it.
    ASSERT_TRUE(screen->Press("strip"));
    EXPECT_TRUE(screen->Typing());
    ASSERT_TRUE(screen->Type("z@x.org"));
    ASSERT_TRUE(screen->Press("strip"));
    EXPECT_FALSE(screen->Typing());
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"Moss Wren", "z@x.org"}));
    // Cancelling closes without a send; the next opening has no one.
    ASSERT_TRUE(screen->Press("cancel"));
    EXPECT_FALSE(screen->IsOpen());
    screen->Open(parent, base + "/ovive/friends/show-invite-email", "1", true);
    EXPECT_TRUE(Tokens().empty());
    // Nothing has been pumped since Open, so the page cannot have brought its subject yet.
    EXPECT_EQ(screen->Subject(), "");
    EXPECT_TRUE(screen->Recipients().empty());
    EXPECT_TRUE(Kept("/ovive/friends/show-invite-email (sent)").empty());
}

TEST_F(SendMailScreenTest, BadAddressBooksLeaveThePickerEmptyAndTheScreenWorking) {
    // Every entry but the first is preceded by a comma, which keeps this valid JSON. All the last
    // names begin with P, so the large book also makes one very long section.
    std::string many = "{\"people\":[";
    for (int i = 0; i < 10000; ++i)
        many += std::string(i ? "," : "") + "{\"last_name\":\"P" + std::to_string(i) + "\",\"emails\":[\"p" +
                std::to_string(i) + "@x.org\"]}";
    many += "]}";
    const std::string huge = std::string(1 << 20, 'h');
    // The people field is the number of rows expected. Text that cannot be parsed counts as an
    // empty book and not as an error the player is told about.
    struct Case {
        const char* what;
        std::string book;
        std::size_t people;
    } cases[] = {
        {"a book that does not parse", "{\"people\":[", 0},
        {"10,000 people", many, 10000},
        {"a name of 1 MiB", "{\"people\":[{\"last_name\":\"" + huge + "\",\"emails\":[\"h@x.org\"]}]}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.book, true);
        screen->Open(parent, base + "/ovive/friends/show-invite-email", "1", true);
        ASSERT_TRUE(screen->Press("add"));
        std::size_t rows = 0;
        for (int section = 0; section < screen->Picker()->Sections(); ++section)
            rows += screen->Picker()->Rows(section);
        EXPECT_EQ(rows, c.people);
        EXPECT_TRUE(alerts.empty());
        ASSERT_TRUE(screen->Press("done"));
        // Typing an address has to work whatever became of the book, since the typed path does not
        // need it.
        ASSERT_TRUE(screen->Type("q@x.org"));
        ASSERT_TRUE(screen->Press("return"));
        EXPECT_EQ(Tokens(), std::vector<std::string>{"q@x.org"});
        ASSERT_TRUE(screen->Press("cancel"));
    }
}

// larkserver keeps a posted form decoded, with passwords and tokens masked.
TEST_F(SendMailScreenTest, TheServerKeepsTheSentFormDecodedWithSecretsMasked) {
    // Both endings set finished, so a failed load ends the wait at once and does not use up the
    // time limit. The status then stays 0 unless a response had come, and the check for 200
    // reports it.
    struct Done final : platform::UrlLoaderDelegate {
        bool finished = false;
        int status = 0;
        void DidReceiveResponse(platform::LoadHandle, int code, const platform::HeaderList&) override {
            status = code;
        }
        void DidReceiveData(platform::LoadHandle, const std::string&) override {}
        void DidFinish(platform::LoadHandle) override { finished = true; }
        void DidFail(platform::LoadHandle, const platform::WebError&) override { finished = true; }
    } done;
    platform::UrlLoadRequest request;
    request.url = base + "/ovive/friends/show-invite-email";
    request.method = "POST";
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    // The leading ampersand makes an empty first field, which the kept text leaves out. %26, %40
    // and %20 come back as an ampersand, an at sign and a blank. The empty pass field has nothing
    // to hide and stays empty, without stars.
    request.body = "&email[]=a%26b%40x.org&password=hunter2&access_token=t0k&pass=&name[]=A%20B";
    ASSERT_NE(services->Loader().Start(request, done), 0u);
    ASSERT_TRUE(Pump([&] { return done.finished; }));
    EXPECT_EQ(done.status, 200);
    EXPECT_EQ(Kept("/ovive/friends/show-invite-email (sent)"),
              std::vector<std::string>{"email[]=a&b@x.org&password=***&access_token=***&pass=&name[]=A B"});
}

// The frame's sub-screens open only over a frame that is up.
TEST_F(SendMailScreenTest, NoSubScreenOpensOverAFrameThatIsNotUp) {
    ovlive2::CommunityScreenEnvironment frameEnv;
    frameEnv.web = services.get();
    frameEnv.pageBase = base;
    // Start is not called on this frame, and that is what keeps it from being up.
    ovlive2::CommunityScreen frame(ovlive2::ScreenKind::kPhone, frameEnv);
    platform::PicturePicker picker({folder / "album", "", ""});
    ovlive2::SubScreenEnvironment env = SubScreens();
    // A picker is supplied so that ChooseAvatar cannot be refused merely for lack of one.
    env.picker = &picker;
    ovlive2::CommunitySubScreens subScreens(frame, env);
    subScreens.SendMail("1", base + "/ovive/friends/show-invite-email");
    EXPECT_EQ(subScreens.Mail(), nullptr);
    EXPECT_FALSE(subScreens.ChooseAvatar(false));
    EXPECT_FALSE(subScreens.Open());
    EXPECT_FALSE(subScreens.Press("add"));
    // False means that no screen over the game took the line.
    EXPECT_FALSE(services->LineOverGame(platform::WebServices::Line::kPress, "add"));
}

// Over a frame that is up: its invitation link opens send-mail, which takes
// the screen lines; the frame torn down under it takes it along.
TEST_F(SendMailScreenTest, TheInvitationLinkOpensSendMailWhichGoesWithTheFrame) {
    Json::Value home(Json::objectValue);
    home["path"] = "/ovive/";
    home["title"] = "Home";
    home["links"][0]["text"] = "Invite";
    home["links"][0]["href"] = base + "/ovive/friends/show-invite-email";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", home));
    auto frame = StartFrame();
    {
        // The inner scope destroys the sub-screens before StopFrame destroys the frame they refer
        // to.
        ovlive2::CommunitySubScreens subScreens(*frame, SubScreens());
        // The tap goes through the page's own link handling, so this covers the whole way from the
        // link to the open composer.
        ASSERT_TRUE(frame->TopPage()->TapLink("Invite"));
        ASSERT_NE(subScreens.Mail(), nullptr);
        EXPECT_TRUE(subScreens.Mail()->IsOpen());
        EXPECT_EQ(subScreens.Mail()->Address(), base + "/ovive/friends/show-invite-email");
        EXPECT_TRUE(frame->TopPage()->Hidden());
        ASSERT_TRUE(services->LineOverGame(platform::WebServices::Line::kPress, "add"));
        EXPECT_NE(subScreens.Mail()->Picker(), nullptr);
        frame->QuitOVIVE();
        // The sub-screens look at the frame at intervals of kWatchSeconds. Moving the clock just
        // past one interval and pumping once lets them see that the frame has gone.
        now += ovlive2::CommunitySubScreens::kWatchSeconds + 0.1;
        services->Pump();
        EXPECT_FALSE(subScreens.Open());
        EXPECT_FALSE(services->LineOverGame(platform::WebServices::Line::kPress, "done"));
        // Touches must also fall through to the game again; a view left behind would go on
        // swallowing them.
        EXPECT_FALSE(services->TouchOverGame(platform::Point{100, 100}, true));
        EXPECT_FALSE(services->WebViews().AnyVisible());
    }
    StopFrame(frame);
}

// The interact and recommend buttons: the sheet the page's values ask for,
// and where each choice leads (a page over the stack, send-SMS for the
// friend, send-mail for the game, the rate alert's answer).
TEST_F(SendMailScreenTest, TheInteractSheetLeadsToPagesAndComposers) {
    // The page's values are strings, numbers and flags included, and the sheet is built from them:
    // iUserId 17 and iGameId 5 come back in the addresses expected below.
    Json::Value globals;
    globals["sButton"] = "interact-friend";
    globals["iUserId"] = "17";
    globals["sUserName"] = "Fern Ashby";
    globals["bIsFriend"] = "1";
    globals["bShowEvaluate"] = "1";
    globals["iGameId"] = "5";
    ASSERT_TRUE(PutHome("Fern", globals));
    // The presses are made in order through the services. Rating takes two, since the sheet's
    // choice leads to an alert with its own button.
    struct Case {
        const char* button;  // the header button
        std::vector<const char*> presses;
        const char* page;   // the frame's next page, or null
        const char* opens;  // "sms", "mail" or null
    } cases[] = {
        {"interact", {"Compare Games"}, "/ovive/games/compare/uid/17", nullptr},
        {"interact", {"Rate", "Thumbs up"}, "/ovive/friends/evaluate/fid/17/value/1/iDelete=1", nullptr},
        {"interact", {"Send Message"}, nullptr, "sms"},
        {"interact", {"Cancel"}, nullptr, nullptr},
        {"recommend", {"Email"}, nullptr, "mail"},
    };
    auto frame = StartFrame();
    {
        ovlive2::CommunitySubScreens subScreens(*frame, SubScreens());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + " " + c.presses.front());
            // For the cases that open no page, the frame's address has to be the same afterwards.
            const std::string before = frame->Address();
            if (std::string(c.button) == "interact")
                subScreens.FriendInteract();
            else
                subScreens.RecommendGame();
            ASSERT_NE(subScreens.Interact(), nullptr);
            ASSERT_TRUE(subScreens.Interact()->IsOpen());
            for (const char* press : c.presses)
                ASSERT_TRUE(services->LineOverGame(platform::WebServices::Line::kPress, press)) << press;
            EXPECT_FALSE(subScreens.Interact()->IsOpen());
            EXPECT_EQ(frame->Address(), c.page != nullptr ? base + c.page : before);
            // The composers are created on demand, so one may be missing or may exist from an
            // earlier case and be closed. Both count as not open.
            EXPECT_EQ(subScreens.Sms() != nullptr && subScreens.Sms()->IsOpen(),
                      c.opens && std::string(c.opens) == "sms");
            EXPECT_EQ(subScreens.Mail() != nullptr && subScreens.Mail()->IsOpen(),
                      c.opens && std::string(c.opens) == "mail");
            if (c.opens && std::string(c.opens) == "sms") {
                EXPECT_EQ(subScreens.Sms()->UserIds(), std::vector<std::string>{"17"});
                // The recipient is fixed to this friend, so the button for adding others is
                // hidden.
                EXPECT_TRUE(services->Views().Hidden(subScreens.Sms()->Element("add")));
                ASSERT_TRUE(services->LineOverGame(platform::WebServices::Line::kPress, "cancel"));
            }
            if (c.opens && std::string(c.opens) == "mail") {
                EXPECT_EQ(subScreens.Mail()->Address(), base + "/ovive/games/recommend-via-mail/id/5");
                ASSERT_TRUE(services->LineOverGame(platform::WebServices::Line::kPress, "cancel"));
            }
            EXPECT_FALSE(subScreens.Open());
            // Back on the player's page for the next case.
            if (c.page != nullptr) frame->GoBack();
            ASSERT_TRUE(Pump([&] { return !frame->TopPage()->IsLoading(); }));
            // Reading the value back shows that the player's page is on top again, as the next
            // case needs its values for the sheet.
            EXPECT_EQ(frame->TopPage()->EvaluateScript("iUserId"), "17");
        }
    }
    StopFrame(frame);
}

// Only the page's flags equal to "1" count: "bIsFriend" 2 gives the sheet of a player who is no friend.
TEST_F(SendMailScreenTest, OnlyFlagsOfOneChooseTheInteractSheet) {
    struct Case {
        const char *isFriend, *showAdd, *showRate;
        std::vector<std::string> captions;
    } cases[] = {
        {"1", "0", "2", {"Invite to play", "Send Message", "Compare Games", "Delete Friend", "Cancel"}},
        {"2", "1", "1", {"Send Message", "Compare Games", "Add as friend", "Cancel"}},
        {"", "true", "", {"Send Message", "Compare Games", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isFriend);
        Json::Value globals;
        globals["iUserId"] = "17";
        globals["bIsFriend"] = c.isFriend;
        globals["bShowAdd"] = c.showAdd;
        globals["bShowEvaluate"] = c.showRate;
        ASSERT_TRUE(PutHome("Player", globals));
        // Each case needs a new frame, because the page values are read when the page loads.
        auto frame = StartFrame();
        {
            ovlive2::CommunitySubScreens subScreens(*frame, SubScreens());
            subScreens.FriendInteract();
            ASSERT_NE(subScreens.Interact(), nullptr);
            EXPECT_EQ(subScreens.Interact()->Captions(), c.captions);
        }
        StopFrame(frame);
    }
}

// The send-SMS screen over the same server: friends tapped in the friend
// list page, the message, the alerts, and the form the server kept.
class SendSmsScreenTest : public SendMailScreenTest {
protected:
    // Builds a closed send-SMS screen that shares the fixture's services, alert list and
    // ten-points-a-byte measurer. The caller owns it and has to drop it before the fixture ends.
    std::unique_ptr<ovlive2::SendSmsScreen> MakeSms() {
        ovlive2::SendSmsEnvironment env;
        env.web = services.get();
        env.pageBase = base;
        env.udid = "AA:BB";
        env.showAlert = [this](const std::string& message, const std::string& button) {
            alerts.push_back(message + "|" + button);
        };
        env.openRootPage = [this](const std::string& url) { rootPages.push_back(url); };
        env.measure = [](const std::string& text, float box) {
            return std::min(box, 10.0f * static_cast<float>(text.size()));
        };
        return std::make_unique<ovlive2::SendSmsScreen>(env);
    }
    // Addresses the screen asked to have opened as the root page, in order.
    std::vector<std::string> rootPages;
};

TEST_F(SendSmsScreenTest, FriendsFromTheListAndTheMessageArriveWholeOrAnAlertSays) {
    const std::string domain = base.substr(0, base.find('/', base.find("://") + 3));
    Json::Value list(Json::objectValue);
    list["path"] = "/ovive/friends/";
    list["title"] = "Friends";
    // A friend's link carries the name and the id behind two question marks, not joined by an
    // ampersand, and the name may hold a plain blank.
    const char* const links[][2] = {{"Fern", "/f?user_name=Fern Ashby?user_id=17"},
                                    {"Moss", "/m?user_name=Moss?user_id=42"},
                                    {"Back", "/ovive/signal-back"},
                                    {"Odd", "/o?nothing=here"}};
    for (const auto& [text, href] : links) {
        Json::Value link(Json::objectValue);
        link["text"] = text;
        link["href"] = domain + href;
        list["links"].append(link);
    }
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", list));
    struct Case {
        const char* what;
        std::vector<const char*> taps;  // links tapped, each after opening the list
        const char* text;
        std::vector<std::string> tokens;
        const char* form;   // null: not sent
        const char* alert;  // with no form
    } cases[] = {
        {"two friends and a text holding & and =",
         {"Fern", "Moss"},
         "Tea & cakes = joy",
         {"Fern Ashby", "Moss"},
         "user_id[]=17&user_id[]=42&message=Tea & cakes = joy",
         nullptr},
        {"a friend chosen twice",
         {"Moss", "Moss"},
         "hi",
         {"Moss", "Moss"},
         "user_id[]=42&user_id[]=42&message=hi",
         nullptr},
        {"the signal-back link adds no one",
         {"Back"},
         "hi",
         {},
         nullptr,
         "Please select at least one recipient|OK"},
        {"recipients, no text", {"Fern"}, "", {"Fern Ashby"}, nullptr, "You cannot send an empty message|OK"},
        {"neither", {}, "", {}, nullptr, "You cannot send an empty message|OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));
        alerts.clear();
        rootPages.clear();
        auto sms = MakeSms();
        sms->Open(parent, true, "", "", "", true);
        for (const char* tap : c.taps) {
            // Choosing a friend closes the list, so it has to be opened again for each tap.
            ASSERT_TRUE(sms->Press("add"));
            ASSERT_TRUE(sms->FriendListShown());
            // The links exist only once the list page has loaded.
            ASSERT_TRUE(Pump([&] { return !sms->FriendList()->IsLoading(); }));
            EXPECT_EQ(services->Views().Parent(sms->Element("close")), 0u);  // gone once loaded
            ASSERT_TRUE(sms->FriendList()->TapLink(tap));
            EXPECT_FALSE(sms->FriendListShown());
        }
        // An empty text is not typed at all, so the message is in its untouched state when send is
        // pressed.
        if (*c.text != 0) {
            ASSERT_TRUE(sms->Type(c.text));
        }
        std::vector<std::string> tokens;
        for (const auto& token : sms->Strip().Tokens()) tokens.push_back(token.name);
        EXPECT_EQ(tokens, c.tokens);
        ASSERT_TRUE(sms->Press("send"));
        if (c.form == nullptr) {
            EXPECT_TRUE(sms->IsOpen());
            // With neither text nor recipients, the alert is the one about the empty message, so
            // the text is checked before the recipients.
            EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
            EXPECT_TRUE(Kept("/ovive/messages/send-message").empty());
            continue;
        }
        EXPECT_FALSE(sms->IsOpen());
        // The page of sent messages is asked for only when the server has answered, although the
        // screen itself closes at once.
        EXPECT_TRUE(rootPages.empty());  // not before the reply
        ASSERT_TRUE(Pump([&] { return sms->SendsUnderWay() == 0; }));
        EXPECT_EQ(Kept("/ovive/messages/send-message"), std::vector<std::string>{c.form});
        EXPECT_EQ(rootPages, std::vector<std::string>{base + "/ovive/messages/sent/iDelete=1"});
    }
}

TEST_F(SendSmsScreenTest, OddLinksOneFriendAndTheGrowingBox) {
    auto sms = MakeSms();
    const std::string domain = base.substr(0, base.find('/', base.find("://") + 3));
    sms->Open(parent, true, "", "", "", true);
    ASSERT_TRUE(sms->Press("add"));
    // An id holding a control character, a link of neither form: nothing taken, the list stays.
    for (const std::string& url : {domain + "/x?user_name=Eve?user_id=4\n2", domain + "/o?nothing=here"}) {
        // The links are passed to the load hook directly, as a tap would bring them. False stops
        // the page load, and the unchanged ids show that nothing was half accepted, not even the
        // name in front of the bad id.
        EXPECT_FALSE(sms->ShouldStartLoad(*sms->FriendList(), url, platform::NavigationType::kLinkClicked));
        EXPECT_TRUE(sms->UserIds().empty());
        EXPECT_TRUE(sms->FriendListShown());
    }
    // The close button can still be pressed because nothing has been pumped since the list opened;
    // it goes away once the page has loaded.
    ASSERT_TRUE(sms->Press("close"));
    EXPECT_FALSE(sms->FriendListShown());
    // The phone's box: a third line raises the panel one line, the seventh no further than six.
    const float bottom = sms->Panel().y + sms->Panel().height;
    ASSERT_TRUE(sms->Type("one\ntwo\nthree"));
    // The panel rests at 204 with room for two lines, so three lines lift it by one.
    EXPECT_EQ(sms->Panel().y, 204.0f - ovlive2::SendSmsScreen::kLineHeight);
    EXPECT_EQ(sms->Panel().y + sms->Panel().height, bottom);
    // Type appends, so the text now has seven lines. The box stops at six, which is four more than
    // fit at rest.
    ASSERT_TRUE(sms->Type("\n4\n5\n6\n7"));
    EXPECT_EQ(sms->Panel().y, 204.0f - 4 * ovlive2::SendSmsScreen::kLineHeight);
    ASSERT_TRUE(sms->Press("cancel"));
    // For one given friend: that token, no add button; a new message has it again.
    sms->Open(parent, false, "Fern Ashby", "17", "", true);
    EXPECT_EQ(sms->Names(), std::vector<std::string>{"Fern Ashby"});
    EXPECT_TRUE(services->Views().Hidden(sms->Element("add")));
    EXPECT_FALSE(sms->Press("add"));
    EXPECT_EQ(sms->Message(), "");
    sms->Open(parent, true, "", "", "", true);
    EXPECT_TRUE(sms->Names().empty());
    EXPECT_FALSE(services->Views().Hidden(sms->Element("add")));
}

// The email-search link posts the address book's first addresses, each
// whole; without the player's leave the body is empty.
TEST_F(SendMailScreenTest, TheEmailSearchLinkPostsTheBooksAddresses) {
    Json::Value home(Json::objectValue);
    home["path"] = "/ovive/";
    home["title"] = "Home";
    home["links"][0]["text"] = "Find";
    home["links"][0]["href"] = base + "/ovive/friends/signal-email-search";
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", home));
    const std::string path = folder / "contacts.json";
    // Zed stands first in the file but Ann comes first in the post, so the people are sent in name
    // order and not in file order. By address alone a&b would precede ann. Zed's second address is
    // left out, and Bob has none to send.
    std::ofstream(path) << R"({"people":[{"first_name":"Zed","emails":["a&b@x.org","z@x.org"]},
      {"first_name":"Ann","emails":["ann@x.org"]},{"first_name":"Bob","phones":["1"]}]})";
    struct Case {
        bool access;
        const char* form;
    } cases[] = {{true, "mail[]=ann@x.org&mail[]=a&b@x.org"}, {false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));
        auto frame = StartFrame();
        {
            ovlive2::SubScreenEnvironment env = SubScreens();
            env.addressBook = ovlive2::CommunityAddressBook(path, c.access);
            ovlive2::CommunitySubScreens subScreens(*frame, env);
            ASSERT_TRUE(frame->TopPage()->TapLink("Find"));
            // The case without access still posts: the list then holds one empty string, which
            // makes it non-empty and ends the wait.
            ASSERT_TRUE(Pump([&] { return !Kept("/ovive/friends/search-friends").empty(); }));
            EXPECT_EQ(Kept("/ovive/friends/search-friends"), std::vector<std::string>{c.form});
            // The answer is the page on show, not a page over it.
            ASSERT_TRUE(Pump([&] { return !frame->TopPage()->IsLoading(); }));
            // One page in the stack means that the answer took the place of the page that held the
            // link.
            EXPECT_EQ(frame->Pages(), 1u);
            EXPECT_EQ(frame->TopPage()->EvaluateScript("document.title"), "Friends found");
        }
        StopFrame(frame);
    }
}

// A Facebook identity reaches the server whole: the two posts as their
// forms, the login page by its path (blanks joined by "_"), shown in the page
// on show without an animation.
TEST_F(SendMailScreenTest, TheFacebookIdentityArrivesWhole) {
    using Kind = ovlive2::CommunitySubScreens::FacebookData;
    // The kept column is the decoded text. In the posts a bare plus would decode to a blank and a
    // bare ampersand would start a new field. In the login page's path a slash or question mark in
    // the name would change the path, so each of these has to be escaped on the way.
    struct Case {
        Kind kind;
        const char *id, *name, *route, *kept;
    } cases[] = {
        {Kind::kSave, "1000042", "Fern & Co+1", "/ovive/friends/save-facebook-data",
         "id=1000042&name=Fern & Co+1"},
        {Kind::kAutoLogin, "77", "Moss Wren", "/ovive/account/facebook-login", "id=77&name=Moss Wren"},
        {Kind::kLoginPage, "9&9", "Ivy May Oak", "/ovive/account/facebook-login (page)",
         "id=9&9&name=Ivy_May_Oak"},
        {Kind::kLoginPage, "5", "a/b?c", "/ovive/account/facebook-login (page)", "id=5&name=a/b?c"},
    };
    auto frame = StartFrame();
    {
        ovlive2::CommunitySubScreens subScreens(*frame, SubScreens());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kept);
            ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));
            subScreens.SendFacebookData(c.kind, c.id, c.name);
            ASSERT_TRUE(Pump([&] { return !Kept(c.route).empty(); }));
            EXPECT_EQ(Kept(c.route), std::vector<std::string>{c.kept});
            // Only the login page changes what the frame shows; the two posts end with the form
            // check.
            if (c.kind != Kind::kLoginPage) continue;
            ASSERT_TRUE(Pump([&] { return !frame->TopPage()->IsLoading(); }));
            EXPECT_EQ(frame->Pages(), 1u);
            EXPECT_EQ(frame->Transition(), 0);
            EXPECT_EQ(frame->TopPage()->EvaluateScript("document.title"), "Facebook login");
        }
    }
    StopFrame(frame);
}

// The tablet's turns reach the open sub-screens: send-SMS, the Interact
// sheet and send-mail each take the new size and their frames for it.
TEST_F(SendMailScreenTest, TheTabletsTurnsLayItsSubScreensOutAgain) {
    Json::Value globals;
    globals["iUserId"] = "17";
    globals["sUserName"] = "Fern";
    ASSERT_TRUE(PutHome("Home", globals));
    // The frame starts in orientation 3, which is landscape here, as is 4; orientation 1 is
    // portrait.
    auto frame = StartFrame(ovlive2::ScreenKind::kTablet, 3);
    frame->ShouldAutorotate(3);  // the first query only places the frame
    {
        ovlive2::CommunitySubScreens subScreens(*frame, SubScreens());
        platform::ViewTree& views = services->Views();
        using Frames = std::vector<std::string>;
        // Turns a frame into text as x, y, width and height, cut to whole points, so that a
        // mismatch prints readable numbers.
        const auto at = [&views](platform::ViewId view) {
            const platform::Rect r = views.Frame(view);
            return std::to_string(static_cast<int>(r.x)) + " " + std::to_string(static_cast<int>(r.y)) + " " +
                   std::to_string(static_cast<int>(r.width)) + " " +
                   std::to_string(static_cast<int>(r.height));
        };
        // The frames are fetched through a function because the screens exist only after open has
        // run, and because they have to be read afresh after each turn.
        struct Case {
            const char* what;
            std::function<void()> open;
            std::function<Frames()> frames;
            Frames landscape, portrait;
        } cases[] = {
            {"send-SMS",
             [&] { subScreens.SendNewMessage(); },
             [&] {
                 return Frames{at(subScreens.Sms()->Root()), at(subScreens.Sms()->Element("send")),
                               at(subScreens.Sms()->Element("add"))};
             },
             {"0 0 1024 768", "967 348 55 23", "994 6 25 25"},
             {"0 0 768 1024", "711 697 55 23", "738 6 25 25"}},
            {"Interact",
             [&] { subScreens.FriendInteract(); },
             [&] { return Frames{at(subScreens.Interact()->Root())}; },
             {"0 0 1024 768"},
             {"0 0 768 1024"}},
            {"send-mail",
             [&] { subScreens.SendMail("1", base + "/ovive/friends/show-invite-email"); },
             [&] {
                 return Frames{at(subScreens.Mail()->Root()), at(subScreens.Mail()->Element("strip")),
                               at(subScreens.Mail()->Element("add"))};
             },
             {"0 0 1024 768", "0 50 1024 70", "994 10 25 25"},
             {"0 0 768 1024", "0 50 768 70", "738 10 25 25"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            c.open();
            ASSERT_TRUE(subScreens.Open());
            EXPECT_EQ(c.frames(), c.landscape);
            // No pump follows the turn, so the new frames have to be in place when this call
            // returns.
            frame->ShouldAutorotate(1);
            EXPECT_EQ(c.frames(), c.portrait);
            // Going on to the other landscape has to give the first frames back exactly, so
            // nothing may build up from turn to turn.
            frame->ShouldAutorotate(4);
            EXPECT_EQ(c.frames(), c.landscape);
            // The composers answer to "cancel" and the sheet to its caption "Cancel", so the
            // second press is tried only when the first finds no taker.
            ASSERT_TRUE(subScreens.Press("cancel") || subScreens.Press("Cancel"));
            EXPECT_FALSE(subScreens.Open());
        }
    }
    StopFrame(frame);
}

}  // namespace
}  // namespace ovlive2_test
