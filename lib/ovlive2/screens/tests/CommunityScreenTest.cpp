// The older community screens against larkserver's community web app, with
// the headless web views, the view tree, a hand-driven clock and a temporary
// key store; what the server kept is read back with its request data
// decrypted.
#include <json/value.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderWebComponent.h"
#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/ControllerCredentials.h"
#include "lib/ovlive2/ovive2/LoginManager.h"
#include "lib/ovlive2/screens/CommunityScreen.h"
#include "lib/ovlive2/screens/CommunityTexts.h"
#include "lib/ovlive2/screens/tests/KeptRequests.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/WebServices.h"
#include "server/testing/ServerFixture.h"
#include "webtools/Codecs.h"

namespace ovlive2_test {
namespace {

using ovlive2::CommunityScreen;
using ovlive2::CommunityText;

// Runs `pump` every two milliseconds until `done` holds, and gives false after 20 seconds of real
// time. The limit uses the steady clock and not the tests' hand-driven one, which stands still
// unless a test moves it.
bool PumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the first pump, so one that already holds returns without
    // running anything.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Rows and languages are plain indexes. A language outside the table, such as 12 or -1, reads as
// language 0, and a row past the end reads as an empty text.
TEST(CommunityTexts, SpotChecksAndLanguagesOutsideTheTable) {
    struct Case {
        int row, language;
        const char* text;
    } cases[] = {
        {2, 4, "Acep."},    {2, 0, "OK"},    {2, 9, "OK"},           {11, 1, "OK"},
        {11, 5, "OK"},      {11, 8, "OK"},   {11, 0, "Done"},        {6, 2, "Home"},
        {6, 3, "Home"},     {4, 2, "Inbox"}, {0, 7, "CN"},           {3, 6, "Orvelle LIVE!"},
        {5, 12, "Friends"},  // index 12 reads as 0
        {5, -1, "Friends"}, {28, 0, ""},     {27, 9, "Не нравится"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CommunityText(c.row, c.language), c.text) << c.row << "/" << c.language;
    const std::string french = CommunityText(1, 1);
    EXPECT_NE(french.back(), '.');
    // Of all the languages, only number 5 may have a line break in row 1.
    for (int language = 0; language < ovlive2::kCommunityLanguages; ++language)
        EXPECT_EQ(std::string(CommunityText(1, language)).find('\n') != std::string::npos, language == 5)
            << language;
}

// Values are put into the request text once and are not searched again. A user called
// "xPASSWORDyAUTOLOGIN" therefore stays as typed instead of having the password written into the
// name.
TEST(RequestText, EachPlaceholderIsFilledOnce) {
    struct Case {
        const char* what;
        std::string user, password, token;
        bool autologin;
        const char* expectTail;
    } cases[] = {
        {"nothing saved", "", "", "", false, "device_token=&username=&pass=&remember_me=0"},
        {"saved", "ann", "pw", "ab12", true, "device_token=ab12&username=ann&pass=pw&remember_me=1"},
        {"a user name holding placeholder words", "xPASSWORDyAUTOLOGIN", "s", "", true,
         "device_token=&username=xPASSWORDyAUTOLOGIN&pass=s&remember_me=1"},
        {"a password with & and =", "u", "a&b=c", "", true, "username=u&pass=a%26b%3Dc&remember_me=1"},
    };
    // The password is escaped, so "a&b=c" becomes "a%26b%3Dc" and cannot split into fields of its
    // own.
    for (const Case& c : cases) {
        ovlive2::RequestValues values;
        values.language = "FR";
        values.country = "";
        values.device = "iPad3,1";
        values.firmware = "4.3";
        values.udid = "AA:BB";
        values.gameId = 41527;
        values.deviceToken = c.token;
        values.userName = c.user;
        values.password = c.password;
        values.autologin = c.autologin;
        const std::string text = ovlive2::FillRequestText(values);
        // The fixed fields keep their order, an empty country still leaves its "country=" field,
        // and the comma in the device and the colon in the udid go in unescaped.
        EXPECT_EQ(text.rfind("from=TEST&ver=1.0.0&lg=FR&country=&d=iPad3,1&f=4.3&udid=AA:BB&OGI=41527&", 0),
                  0u)
            << c.what << ": " << text;
        EXPECT_NE(text.find(c.expectTail), std::string::npos) << c.what << ": " << text;
    }
}

// Gathers the pieces stb_image_write hands over into the string behind `context`.
void AppendPictureBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// A PNG of one colour at `path`.
void PutPicture(const std::filesystem::path& path, int w, int h, std::uint8_t red) {
    // Every pixel is (red, 255, 255) and opaque, so a test can tell by the first byte which file a
    // view shows.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    std::string bytes;
    // A failed assertion here leaves only this helper. The test itself goes on, with the file not
    // written.
    ASSERT_NE(stbi_write_png_to_func(&AppendPictureBytes, &bytes, w, h, 4, rgba.data(), w * 4), 0);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(Badges, CountsAndPictures) {
    struct Count {
        const char* text;
        int value;
    } counts[] = {{"7", 7},          {"-3", -3},        {"", 0},  {"abc", 0},
                  {"12x", 0},        {"-", 0},          {"0", 0}, {"2147483647", 2147483647},
                  {"2147483648", 0}, {"99999999999", 0}};
    // A count must be a whole decimal number that fits an int: 2147483647 is kept, while one more
    // reads 0 and does not wrap round. "12x" and a lone "-" read 0 as well.
    for (const Count& c : counts) EXPECT_EQ(ovlive2::PageCount(c.text), c.value) << c.text;
    struct Picture {
        int count;
        bool red;
        const char* name;
    } pictures[] = {{9, true, "badge1.png"},      {-5, true, "badge1.png"},
                    {10, true, "badge2.png"},     {99, false, "badge2_blue.png"},
                    {100, true, "badge3.png"},    {1000, false, "badge3_blue.png"},
                    {1, false, "badge1_blue.png"}};
    // The picture follows the number of digits, changing between 9 and 10 and between 99 and 100.
    // A negative count takes the one-digit picture.
    for (const Picture& p : pictures)
        EXPECT_STREQ(ovlive2::BadgePictureOf(p.count, p.red).name, p.name) << p.count;
}

TEST(ScreenLinks, MarkersAndSignalLinks) {
    using L = ovlive2::ScreenLink;
    const std::string d = "community.test:443";
    struct Case {
        std::string url;
        L::Signal signal;
        bool noTransition, left, hasDelete;
        int remove;
        bool noBackground;
    } cases[] = {
        {"https://" + d + "/ovive/friends/?transition=NO_Transition", L::kNone, true, false, false, 0, false},
        {"https://" + d + "/ovive/?transition=transition_left", L::kNone, false, true, false, 0, false},
        {"https://" + d + "/ovive/?transition=transition_left&x=1", L::kNone, false, false, false, 0, false},
        {"https://" + d + "/ovive/?transition=", L::kNone, false, false, false, 0, false},
        {"https://" + d + "/ovive/?iDelete=2", L::kNone, false, false, true, 2, false},
        {"https://" + d + "/ovive/?iDelete=x", L::kNone, false, false, true, 0, false},
        {"https://" + d + "/ovive/?iDelete=99999999999999", L::kNone, false, false, true, 1000, false},
        {"https://" + d + "/ovive/?bNoBackground=1", L::kNone, false, false, false, 0, true},
        {"https://" + d + "/ovive/account/signal-choose-photo", L::kChoosePhoto, false, false, false, 0,
         false},
        {"https://" + d + "/ovive/account/SIGNAL-choose-photo", L::kNone, false, false, false, 0, false},
        {"https://" + d + "/ovive/account/signal-user-camera", L::kUserCamera, false, false, false, 0, false},
        {"https://COMMUNITY.test:443/ovive/LOGOUT", L::kLogout, false, false, false, 0, false},
        {"https://" + d + "/ovive/account/signal-Upload", L::kUpload, false, false, false, 0, false},
        {"https://" + d + "/ovive/account/signal-download", L::kDownload, false, false, false, 0, false},
        {"https://" + d + "/ovive/friends/show-invite-email", L::kInviteEmail, false, false, false, 0, false},
        {"https://" + d + "/ovive/friends/signal-email-search", L::kEmailSearch, false, false, false, 0,
         false},
        {"https://" + d + "/ovive/friends/signal-facebook-search", L::kFacebookSearch, false, false, false, 0,
         false},
        {"https://elsewhere.test/ovive/logout", L::kNone, false, false, false, 0, false},
    };
    // The markers are strict about their values: "transition_left&x=1" counts as no transition.
    // "iDelete=x" still sets `hasDelete` but drops 0 pages, and a huge number is held at 1000.
    for (const Case& c : cases) {
        // The host is compared without regard to case, as is "LOGOUT", but "SIGNAL-choose-photo"
        // gives no signal. The same logout path on another host gives none either.
        const L link = ovlive2::ReadScreenLink(c.url, d);
        EXPECT_EQ(link.signal, c.signal) << c.url;
        EXPECT_EQ(link.noTransition, c.noTransition) << c.url;
        EXPECT_EQ(link.transitionLeft, c.left) << c.url;
        EXPECT_EQ(link.hasDelete, c.hasDelete) << c.url;
        EXPECT_EQ(link.pagesToRemove, c.remove) << c.url;
        EXPECT_EQ(link.noBackground, c.noBackground) << c.url;
    }
}

// Runs the screen against a real server, with the clock, alerts, status bar and key store in the
// test's hands. A test sets its pages with `ScreenPage`, calls `MakeState` first if it needs the
// state object, then `Make`, `Start` and `Loaded`. It may move `now` and pump to let timers run.
class CommunityScreenTest : public ::testing::Test {
protected:
    // The server starts first, because the request key and the web services are both set up with
    // its address.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        // A key store of the test's own, the managers over it, the shipped community key.
        std::vector<std::string> problems;
        ovlive2::CommunitySettings settings;
        settings.keyStorePath = folder / "secure-items";
        settings.installIdPath = folder / "installid";
        // Both managers work on the same key store file in the test's folder, so the accounts
        // tests save stay out of any other store.
        tablet = std::make_unique<ovlive2::LoginManagerIPad>(settings.keyStorePath, settings.accessGroup);
        phone = std::make_unique<ovlive2::LoginManagerIPhone>(settings.keyStorePath, settings.accessGroup);
        // The managers are registered by raw pointer while the fixture owns them, so `TearDown`
        // has to clear both registrations before they are destroyed.
        ovlive2::LoginManagerIPad::SetInstanceForTests(tablet.get());
        ovlive2::LoginManagerIPhone::SetInstanceForTests(phone.get());
        // The key comes from the shipped online settings, and without the matching one the server
        // could not decrypt what the screen sends.
        settings.requestKey =
            platform::LoadOnlineSettings(LARK_ONLINE_SETTINGS, server.servicesUrl(), problems)
                .communityRequestKey;
        ovlive2::SetCommunitySettings(settings);
        platform::WebServicesSettings web;
        web.online = platform::DefaultOnlineSettings(server.servicesUrl());
        web.caFile = server.caFile();
        // The services read the time from `now`, so adding to it and pumping passes seconds
        // without waiting for them.
        web.clock = [this] { return now; };
        services = std::make_unique<platform::WebServices>(web);
        // The frame's pictures: each variant's own folder, one in the documents, "footer.png" nowhere.
        for (const auto& [kind, header] : {std::pair{"OVIVE_RES_IPAD", 64}, std::pair{"OVIVE_RES", 32}}) {
            // The header's width is also its red value, 64 for the tablet and 32 for the phone, so
            // either one tells which variant's folder was read.
            const std::filesystem::path res = std::filesystem::path(folder.Path()) / "bundle" / kind;
            PutPicture(res / "header.png", header, 8, static_cast<std::uint8_t>(header));
            PutPicture(res / "badge1.png", 20, 20, 200);
            PutPicture(res / "badge2_blue.png", 33, 21, 40);
            PutPicture(res / "badge3.png", 41, 22, 200);
            PutPicture(res / "loading_but.png", 36, 36, 90);
            PutPicture(res / "friends.png", 28, 26, 70);
            PutPicture(res / "back.png", 70, 35, 50);
            PutPicture(res / "back_on.png", 70, 35, 60);
        }
        PutPicture(std::filesystem::path(folder.Path()) / "docs" / "selected.png", 10, 12, 33);
    }
    // The screen goes first, since it was given plain pointers to the state object and the
    // services. The server stops only after all three are gone, and the shared registrations and
    // settings are cleared last.
    void TearDown() override {
        screen.reset();
        state.reset();
        services.reset();
        EXPECT_TRUE(server.stop()) << server.lastError();
        ovlive2::LoginManagerIPad::SetInstanceForTests(nullptr);
        ovlive2::LoginManagerIPhone::SetInstanceForTests(nullptr);
        ovlive2::SetCommunitySettings({});
    }
    // Builds a new screen in place of any earlier one, so a test can call it once for each case.
    // The screen is only built here; the tests start it themselves.
    void Make(ovlive2::ScreenKind kind) {
        ovlive2::CommunityScreenEnvironment env;
        env.web = services.get();
        env.pageBase = services->Online().communityWebApp;
        // The web app's address ends in "/", which is dropped so that a path beginning with "/"
        // does not double it.
        if (!env.pageBase.empty() && env.pageBase.back() == '/') env.pageBase.pop_back();
        env.hardwareModel = kind == ovlive2::ScreenKind::kTablet ? "iPad2,1" : "iPhone3,1";
        env.systemVersion = "4.3";
        env.countryCode = "FR";
        env.storePrefixes = services->Online().storeLinkPrefixes;
        // The status bar is a list of every orientation set, and the current one is its last
        // entry. With nothing set yet it reads as 3.
        env.statusBarOrientation = [this] { return statusBar.empty() ? 3 : statusBar.back(); };
        env.setStatusBarOrientation = [this](int orientation) { statusBar.push_back(orientation); };
        env.showAlert = [this](const std::string& message, const std::string& button) {
            alerts.push_back(message + "|" + button);
        };
        // This pointer is taken once and is null unless `MakeState` ran before, so the order of
        // the two calls matters.
        env.state = state.get();
        env.resourceFolder = folder / "bundle";
        env.documentsFolder = folder / "docs";
        // Each step of the tear-down is noted by name, which lets a test check their order.
        env.traceTearDown = [this](const char* step) { tearDown.push_back(step); };
        env.invitationSent = [this](int sent, const std::string& name) {
            invitations.push_back(std::to_string(sent) + "|" + name);
        };
        screen = std::make_unique<CommunityScreen>(kind, env);
    }
    // The tablet's state object over a bundle of the test's own with its settings.
    void MakeState() {
        // The game's number 41527 comes from this file and turns up again as "OGI" in the page
        // requests. The folders must be set before the state object below is made.
        stateFolder.Put("bundle/OVIVE_RES_IPAD/oconf.bar",
                        "OGI: 41527\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
        std::filesystem::create_directories(stateFolder / "docs");
        ovlive::SetPlatformFolders((stateFolder / "bundle").c_str(), (stateFolder / "docs").c_str());
        state = std::make_unique<ovlive::OVLiveStateOVLIVEIPAD>();
    }
    // Pumps the services without moving `now`, so time-driven steps need a loop that also adds to
    // the clock.
    bool Pump(const std::function<bool()>& done) {
        return PumpUntil([this] { services->Pump(); }, done);
    }
    // Waits until the top page exists, has ended loading and is no longer hidden. It is called
    // after a start, a tab or a link, because the page arrives only through pumps.
    bool Loaded() {
        return Pump([this] {
            return screen->TopPage() != nullptr && !screen->TopPage()->IsLoading() &&
                   !screen->TopPage()->Hidden();
        });
    }
    // The kept requests of a route, their data decrypted by the server.
    std::vector<std::string> Kept(const std::string& route) {
        return ovlive2_test::KeptRequests(server, route);
    }
    // Sets what the server answers for one route: the title and the page values the screen reads.
    // The path leaves out the "/webapp" that the scripts' paths begin with.
    void ScreenPage(const std::string& path, const std::string& title, const Json::Value& globals) {
        Json::Value body(Json::objectValue);
        body["path"] = path;
        body["title"] = title;
        body["globals"] = globals;
        ASSERT_TRUE(server.control("PUT", "/communityweb/screen", body)) << server.lastError();
    }
    // The games tab's page request, which the server holds unanswered.
    void OpenHeldGamesPage() {
        Json::Value hold(Json::objectValue);
        // Scripts match the full request path, so "/webapp" belongs here. A test that uses this
        // deletes the server's scripts afterwards, or later requests to that path would be held
        // too.
        hold["path"] = "/webapp/ovive/games/";
        hold["hold"] = true;
        ASSERT_GT(server.addScript(hold), 0) << server.lastError();
        screen->FooterAction(3);
        // One pump gets the request under way, and its answer never comes.
        services->Pump();
    }
    // A view counts as shown only if it has an id, still exists, hangs under a parent and is
    // visible. A button taken off the header thus reads the same as a hidden one.
    bool Shown(platform::ViewId view) {
        return view != 0 && services->Views().Exists(view) && services->Views().Parent(view) != 0 &&
               services->Views().IsVisible(view);
    }

    // Members are destroyed in reverse order, so the folders outlast everything that uses files in
    // them.
    kesto_test::TempDir folder;
    kesto_test::TempDir stateFolder;
    std::unique_ptr<ovlive2::LoginManagerIPad> tablet;
    std::unique_ptr<ovlive2::LoginManagerIPhone> phone;
    larkserver_test::ServerFixture server;
    // The time in seconds that the services' clock reads. It stands still until a test adds to it.
    double now = 100.0;
    std::unique_ptr<platform::WebServices> services;
    std::unique_ptr<ovlive::OVLiveStateOVLIVEIPAD> state;
    std::unique_ptr<CommunityScreen> screen;
    // The whole history of the orientations set, oldest first. Tests seed it to say what was there
    // before the start.
    std::vector<int> statusBar;
    std::vector<std::string> alerts;
    std::vector<std::string> tearDown;
    std::vector<std::string> invitations;
};

TEST_F(CommunityScreenTest, StartSendsTheRequestDataTheServerDecrypts) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        const char* token;
        bool createAccount, gotoFriends;
        const char* route;
        const char* expect;
    } cases[] = {
        {"nothing saved, no token", "", "", "", false, false, "/ovive/",
         "device_token=&username=&pass=&remember_me=0"},
        {"saved account and token", "ann", "pw", "00ff", false, false, "/ovive/",
         "device_token=00ff&username=ann&pass=***&remember_me=1"},
        {"a user name holding PASSWORD", "myPASSWORD", "pw", "", false, false, "/ovive/",
         "username=myPASSWORD&pass=***&remember_me=1"},
        {"create account", "", "", "", true, true, "/ovive/account/creation/", "remember_me=0"},
        {"add friends", "", "", "", false, true, "/ovive/friends/add-friends/", "remember_me=0"},
    };
    // All cases share the server and the key store, so each pass wipes the kept requests and the
    // saved account first. Otherwise the single-request check would fail and one case's account
    // would show up in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));
        tablet->Logout(ovlive2::kCommunityCredentials);
        if (*c.user != '\0')
            ovlive2::OViveTabletCredentials::GetInstance().SaveUserName(c.user, c.password, true);
        Make(ovlive2::ScreenKind::kTablet);
        // With both flags set, the account creation route is asked for while the current tab is
        // still friends. With `gotoFriends` alone it is the add-friends route.
        screen->Start(1, c.token, 3, c.createAccount, c.gotoFriends);
        // The title before any page has loaded comes from the text table in language 1, "Amis" for
        // friends. The page's own title replaces it later.
        EXPECT_EQ(services->Views().Text(screen->TitleLabel()), c.gotoFriends ? "Amis" : "Orvelle LIVE!");
        ASSERT_TRUE(Loaded());
        const auto kept = Kept(c.route);
        ASSERT_EQ(kept.size(), 1u);
        // The comparison stops at "udid=", so the value after it is left open. The comma in
        // "iPad2,1" arrives as it is.
        EXPECT_EQ(kept[0].rfind("from=TEST&ver=1.0.0&lg=FR&country=FR&d=iPad2,1&f=4.3&udid=", 0), 0u)
            << kept[0];
        // The server shows a password as "***", so these texts tell only that one was sent, not
        // which.
        EXPECT_NE(kept[0].find(c.expect), std::string::npos) << kept[0];
        EXPECT_EQ(screen->CurrentPage(), c.gotoFriends ? 2 : 0);
        // The page's own title once it loaded.
        EXPECT_EQ(services->Views().Text(screen->TitleLabel()),
                  c.createAccount ? "Create account" : (c.gotoFriends ? "Add friends" : "Home"));
        screen->QuitOVIVE();
        EXPECT_FALSE(screen->IsInOVive());
    }
}

TEST_F(CommunityScreenTest, APasswordWithAnAmpersandArrivesWhole) {
    // The server masks the password; its decoded length shows it arrived whole.
    ovlive2::OViveTabletCredentials::GetInstance().SaveUserName("a&b", "a&b", true);
    Make(ovlive2::ScreenKind::kPhone);
    // Saved after the screen was made but before its start, and still sent: the account is read no
    // earlier than `Start`.
    ovlive2::OVivePhoneCredentials::GetInstance().SaveUserName("a&b", "a&b", true);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    const auto kept = Kept("/ovive/");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("&username=a&b&pass=***&remember_me=1"), std::string::npos) << kept[0];
    // A password that arrived empty would read "&b&pass=&" here, the "&b" being the end of the
    // user name.
    EXPECT_EQ(kept[0].find("&b&pass=&"), std::string::npos);
}

// The page fills what the bars leave. On the upright tablet 44 above, 918 for the page and 62
// below make 1024. On its side 44 + 662 + 62 make 768, and on the phone 44 + 374 + 62 make 480.
TEST_F(CommunityScreenTest, FrameLayoutsOfTheTabletAndThePhone) {
    struct Case {
        ovlive2::ScreenKind kind;
        int orientation;
        platform::Rect title, page, home;
        std::vector<int> statusBar;
    } cases[] = {
        {ovlive2::ScreenKind::kTablet, 1, {204, 7, 360, 30}, {0, 44, 768, 918}, {199, 965, 62, 56}, {1}},
        {ovlive2::ScreenKind::kTablet, 3, {332, 7, 360, 30}, {0, 44, 1024, 662}, {327, 709, 62, 56}, {3}},
        {ovlive2::ScreenKind::kPhone, 3, {70, 7, 180, 30}, {0, 44, 320, 374}, {15, 421, 62, 56}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // Orientation 4 stands for what the game had before, which the screen must remember at its
        // start and set again when it quits.
        statusBar = {4};
        Make(c.kind);
        screen->Start(0, "", c.orientation, false, false);
        // The seeded 4 is dropped to leave only what the start itself set. The phone sets 1
        // although it was started with 3, since its frame is always upright.
        statusBar.erase(statusBar.begin());
        EXPECT_EQ(statusBar, c.statusBar);
        EXPECT_EQ(screen->OrientationBefore(), 4);
        platform::ViewTree& views = services->Views();
        // The title is centred across the frame: (768 - 360) / 2 = 204, (1024 - 360) / 2 = 332,
        // and (320 - 180) / 2 = 70 on the phone.
        const platform::Rect title = views.Frame(screen->TitleLabel());
        EXPECT_EQ(title.x, c.title.x);
        EXPECT_EQ(title.width, c.title.width);
        const platform::Rect home = views.Frame(screen->Element("home"));
        EXPECT_EQ(home.x, c.home.x);
        EXPECT_EQ(home.y, c.home.y);
        ASSERT_TRUE(Loaded());
        const platform::Rect root = views.Frame(screen->Root());
        const platform::Rect card = screen->TopPage()->Frame();
        // The page's frame is not given relative to the root, so the root's origin is taken off
        // first. That keeps the expected numbers the same wherever the frame lies on the display.
        EXPECT_EQ(card.x - root.x, c.page.x);
        EXPECT_EQ(card.y - root.y, c.page.y);
        EXPECT_EQ(card.width, c.page.width);
        EXPECT_EQ(card.height, c.page.height);
        // A single page has nothing to go back to, so the header offers close and not back.
        EXPECT_TRUE(Shown(screen->Element("close")));
        EXPECT_FALSE(Shown(screen->Element("back")));
        EXPECT_TRUE(screen->CaptionWhite(0));
        EXPECT_FALSE(screen->CaptionWhite(1));
        ASSERT_EQ(services->OverGame().size(), 1u);
        screen->QuitOVIVE();
        EXPECT_EQ(statusBar.back(), 4);
        // Nothing may stay over the game after quitting, or the next case would find two screens
        // there.
        EXPECT_TRUE(services->OverGame().empty());
    }
}

TEST_F(CommunityScreenTest, NavigationFooterAndHeaderButtons) {
    // The page names its header button in "sButton". "ADD-FRIEND" works in capitals,
    // "close-window" brings both close and info, and a name the screen does not know brings no
    // button at all.
    ScreenPage("/ovive/friends/", "My friends", [] {
        Json::Value g(Json::objectValue);
        g["sButton"] = "ADD-FRIEND";
        return g;
    }());
    ScreenPage("/ovive/messages/", "Messages", [] {
        Json::Value g(Json::objectValue);
        g["sButton"] = "close-window";
        return g;
    }());
    ScreenPage("/ovive/friends/add-friends/", "Find people", [] {
        Json::Value g(Json::objectValue);
        g["sButton"] = "nothing-known";
        return g;
    }());
    Make(ovlive2::ScreenKind::kPhone);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    // Forgets the start's own request, so the counts of kept requests further down begin at
    // nothing.
    ASSERT_TRUE(server.control("DELETE", "/communityweb/requests", Json::Value()));

    // Friends tab, touched: a new stack, its header button, its title; no request data.
    const platform::Rect friends = services->Views().ScreenRect(screen->Element("friends"));
    EXPECT_FALSE(services->TouchOverGame({1, 1}, true));  // outside the phone's frame: the game's
    // A touch that has not ended yet belongs to the screen but does not switch the tab. The same
    // touch ending there does.
    EXPECT_TRUE(services->TouchOverGame({friends.x + 5, friends.y + 5}, false));
    EXPECT_EQ(screen->CurrentPage(), 0);
    EXPECT_TRUE(services->TouchOverGame({friends.x + 5, friends.y + 5}, true));
    EXPECT_TRUE(screen->ConnectionWasOk());
    EXPECT_EQ(services->Views().Text(screen->TitleLabel()), "Friends");
    EXPECT_TRUE(screen->CaptionWhite(2));
    EXPECT_FALSE(screen->CaptionWhite(0));
    // The current tab's mark is hidden and the other tabs' marks are shown, so switching has to
    // change both.
    EXPECT_TRUE(services->Views().Hidden(screen->TabMark(2)));
    EXPECT_FALSE(services->Views().Hidden(screen->TabMark(0)));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(screen->Pages(), 1u);
    // Exactly one request with empty data: only the first page of a start carries the account and
    // device fields.
    EXPECT_EQ(Kept("/ovive/friends/"), std::vector<std::string>{""});
    EXPECT_TRUE(Shown(screen->Element("add")));
    EXPECT_FALSE(Shown(screen->Element("close")));

    // A header link pushes a page over it; back returns.
    EXPECT_TRUE(screen->Press("add"));
    // The button goes away as soon as it is pressed, before the new page has loaded, so it cannot
    // be pressed a second time meanwhile.
    EXPECT_FALSE(Shown(screen->Element("add")));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(screen->Pages(), 2u);
    // The list holds the titles of the pages under the top one, so two pages give one entry. Going
    // back takes the header's title from there.
    EXPECT_EQ(screen->PageTitles(), std::vector<std::string>{"My friends"});
    EXPECT_EQ(services->Views().Text(screen->TitleLabel()), "Find people");
    EXPECT_TRUE(Shown(screen->Element("back")));
    EXPECT_FALSE(Shown(screen->Element("add")));
    EXPECT_TRUE(screen->Press("back"));
    EXPECT_EQ(screen->Pages(), 1u);
    EXPECT_EQ(services->Views().Text(screen->TitleLabel()), "My friends");
    EXPECT_TRUE(Shown(screen->Element("add")));
    EXPECT_FALSE(Shown(screen->Element("back")));
    // Pressing a button that is not shown does nothing and gives false.
    EXPECT_FALSE(screen->Press("back"));  // hidden
    screen->GoBack();                     // one page: nothing
    EXPECT_EQ(screen->Pages(), 1u);

    // The inbox page asks for the close and info buttons; the current tab pressed again reopens it.
    EXPECT_TRUE(screen->Press("inbox"));
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(Shown(screen->Element("close")));
    EXPECT_TRUE(Shown(screen->Element("info")));
    EXPECT_TRUE(screen->Press("inbox"));
    ASSERT_TRUE(Loaded());
    // Pressing the current tab again asks the server again, so there are two requests, while the
    // stack and the current tab stay as they were.
    EXPECT_EQ(Kept("/ovive/messages/").size(), 2u);
    EXPECT_EQ(screen->CurrentPage(), 1);
    EXPECT_EQ(services->Views().Text(screen->TitleLabel()), "Messages");

    // Home brings the close button back; out-of-range tabs open nothing.
    screen->FooterAction(7);
    // Tab 7 does not exist, so the current tab falls back to 0.
    EXPECT_EQ(screen->CurrentPage(), 0);
    EXPECT_TRUE(screen->Press("home"));
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(Shown(screen->Element("close")));
    // The one request comes from the press on home. Had the call for tab 7 loaded a page, there
    // would be two.
    EXPECT_EQ(Kept("/ovive/").size(), 1u);
    EXPECT_FALSE(screen->Press("nothing"));
}

// The loaded page's values drive two things at once: the counts on the tabs and the account kept
// for the next start.
TEST_F(CommunityScreenTest, PageValuesDrawBadgesAndKeepTheLogin) {
    Json::Value globals(Json::objectValue);
    globals["iInboxMessages"] = "abc";
    globals["iFriendsMessages"] = "12";
    globals["iGamesMessages"] = "3";
    globals["strUserName"] = "fern";
    globals["strPassword"] = "p&w";
    globals["blnRememberMe"] = "1";
    ScreenPage("/ovive/", "Home", globals);
    Make(ovlive2::ScreenKind::kTablet);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    platform::ViewTree& views = services->Views();
    // Counts are asked for by tab number: 1 is the inbox, 2 the friends and 3 the games.
    EXPECT_EQ(screen->BadgeCount(1), 0);
    EXPECT_EQ(screen->BadgeCount(2), 12);
    EXPECT_EQ(screen->BadgeCount(3), 3);
    // The badge's picture and number are on its first subview, which is the one to measure and to
    // look at.
    const platform::ViewId friendsBadge = views.Subviews(screen->Badge(2)).at(0);
    const platform::ViewId inboxBadge = views.Subviews(screen->Badge(1)).at(0);
    EXPECT_TRUE(views.IsVisible(friendsBadge));
    // The friends tab uses the blue pictures, and 12 has two digits, hence "badge2_blue.png".
    EXPECT_EQ(views.ImageName(friendsBadge), "badge2_blue.png");
    EXPECT_EQ(views.Text(friendsBadge), "12");
    EXPECT_FALSE(views.IsVisible(inboxBadge));  // "abc" draws nothing
    // The badge grows to the left from its tab's right edge at its picture file's size.
    const platform::Rect badge = views.ScreenRect(friendsBadge);
    const platform::Rect tab = views.ScreenRect(screen->Element("friends"));
    // The right edges meet, so a wider picture reaches further left and never past the tab. Here
    // it takes the 33 by 21 of the file that `SetUp` wrote.
    EXPECT_EQ(badge.x + badge.width, tab.x + tab.width);
    EXPECT_EQ(badge.width, 33);
    EXPECT_EQ(badge.height, 21);
    ASSERT_NE(views.Picture(friendsBadge), nullptr);
    EXPECT_EQ(views.Picture(friendsBadge)->rgba.at(0), 40);
    EXPECT_EQ(ovlive2::OViveTabletCredentials::GetInstance().ReadUserName(), "fern");
    // The password reaches the key store unchanged, its "&" included, because the page sent "1"
    // for remembering it.
    EXPECT_EQ(ovlive2::OViveTabletCredentials::GetInstance().ReadPassword(), "p&w");
    // A touch ending on the friends badge opens the friends tab.
    EXPECT_TRUE(services->TouchOverGame({badge.x + 2, badge.y + 2}, true));
    EXPECT_EQ(screen->CurrentPage(), 2);
}

// The flag alone does not close the screen: an interact screen must be open as well. The case
// without one and the case with "yes" keep the two conditions apart.
TEST_F(CommunityScreenTest, ASentInvitationUnderTheInteractScreenClosesTheScreen) {
    struct Case {
        const char* what;
        bool interact;
        const char* value;
        bool closes;
    } cases[] = {
        {"sent, interact open", true, "1", true},
        {"not sent", true, "0", false},
        {"not a flag", true, "yes", false},
        {"sent, no interact screen", false, "1", false},
    };
    for (const Case& c : cases) {
        Json::Value globals(Json::objectValue);
        globals["bHasSentInvitation"] = c.value;
        ScreenPage("/ovive/", "Home", globals);
        Make(ovlive2::ScreenKind::kPhone);
        screen->Start(0, "", 1, false, false);
        ASSERT_TRUE(Loaded()) << c.what;
        // The first page already carries the flag, but nobody has been chosen to interact with
        // yet, so the screen stays open.
        EXPECT_TRUE(screen->IsInOVive()) << c.what;  // no interact screen yet
        if (c.interact) screen->OpenInteract("robin");
        invitations.clear();
        // Loads the same page again, now perhaps with the interact screen open, so the flag is
        // read a second time under the new condition.
        screen->FooterAction(CommunityScreen::kHome);
        // Either end will do here: the screen has closed itself, or the page is loaded and shown.
        // Waiting only for the page would time out in the case that closes.
        ASSERT_TRUE(Pump([&] {
            const platform::WebView* top = screen->TopPage();
            return !screen->IsInOVive() || (top != nullptr && !top->IsLoading() && !top->Hidden());
        })) << c.what;
        // Three more steps of a tenth of a second let a close that runs on a timer happen before
        // the result is read.
        for (int tick = 0; tick < 3; ++tick) {
            now += 0.1;
            services->Pump();
        }
        EXPECT_EQ(!screen->IsInOVive(), c.closes) << c.what;
        // Whoever waits for the invitation is told once, with 1 for sent and the name given to
        // `OpenInteract`. Without the close it hears nothing.
        EXPECT_EQ(invitations, c.closes ? std::vector<std::string>{"1|robin"} : std::vector<std::string>{})
            << c.what;
        EXPECT_FALSE(screen->InteractOpen() && c.closes) << c.what;
        // A screen still open is quit here, so the next case does not start over a frame left from
        // this one.
        if (screen->IsInOVive()) screen->QuitOVIVE();
    }
}

TEST_F(CommunityScreenTest, PageLinksPushPagesAndBadAddressesOpenNothing) {
    const std::string base = services->Online().communityWebApp;  // ends in "/"
    Json::Value links(Json::arrayValue);
    // Adds one link, by its text and address, to the list that all three pages below share.
    const auto link = [&links](const std::string& text, const std::string& href) {
        Json::Value l(Json::objectValue);
        l["text"] = text;
        l["href"] = href;
        links.append(l);
    };
    link("Games", base + "ovive/games/");
    link("Drop two", base + "ovive/info/?iDelete=2");
    link("File", "file:///etc/passwd");
    link("Script", "javascript:alert(1)");
    // Every page carries the same links, so each can be tapped from whichever page is on top.
    for (const char* path : {"/ovive/", "/ovive/games/", "/ovive/info/"}) {
        Json::Value body(Json::objectValue);
        body["path"] = path;
        body["title"] = std::string("T") + path;
        body["links"] = links;
        ASSERT_TRUE(server.control("PUT", "/communityweb/screen", body)) << server.lastError();
    }
    Make(ovlive2::ScreenKind::kPhone);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    // A followed link: a new page over the first.
    ASSERT_TRUE(screen->TopPage()->TapLink("Games"));
    // The new page counts as soon as the link is tapped, before it has loaded.
    EXPECT_EQ(screen->Pages(), 2u);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(screen->PageTitles(), std::vector<std::string>{"T/ovive/"});
    ASSERT_TRUE(screen->TopPage()->TapLink("Games"));
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(screen->Pages(), 3u);
    // Bad addresses: nothing loads, nothing opens.
    const std::size_t kept = Kept("/ovive/games/").size();
    for (const char* bad : {"File", "Script"}) {
        // The result of the tap is not looked at. What counts is that no page is pushed, nothing
        // is opened outside and no request is kept.
        screen->TopPage()->TapLink(bad);
        services->Pump();
        EXPECT_EQ(screen->Pages(), 3u) << bad;
    }
    EXPECT_TRUE(services->Opener().Opened().empty());
    EXPECT_EQ(Kept("/ovive/games/").size(), kept);
    // "iDelete=2": the loaded page drops the two under it.
    ASSERT_TRUE(screen->TopPage()->TapLink("Drop two"));
    // The marker is read when the link is followed, but the pages go only once the new one has
    // loaded, so the player does not see the stack shrink first.
    EXPECT_EQ(screen->PagesToRemove(), 2);
    ASSERT_TRUE(Loaded());
    // Three pages and the new one make four, and dropping the two under the top leaves 2. Only the
    // first page's title remains in the list.
    EXPECT_EQ(screen->Pages(), 2u);
    EXPECT_EQ(screen->PageTitles(), std::vector<std::string>{"T/ovive/"});
    EXPECT_TRUE(Shown(screen->Element("back")));
    // The store's non-link navigation reaches the opener and loads.
    const std::string store = services->Online().storeLinkPrefixes.at(0) + "12345";
    // A navigation that is not a tapped link, to an address with a store prefix, goes to the
    // opener exactly once and leaves the screen open.
    screen->TopPage()->Navigate(platform::WebRequest{store}, platform::NavigationType::kOther);
    EXPECT_EQ(services->Opener().Opened(), std::vector<std::string>{store});
    EXPECT_TRUE(screen->IsInOVive());
}

// The expected numbers are the home tab's centre: its frame at (199, 965), 62 by 56, gives 199 +
// 31 = 230 and 965 + 28 = 993. On its side (327, 709) gives 358 and 737, and the phone's (15, 421)
// gives 46 and 449.
TEST_F(CommunityScreenTest, RotationQueriesAndTheTabletRelayout) {
    struct Case {
        const char* what;
        ovlive2::ScreenKind kind;
        int start;
        std::vector<int> queries;
        std::vector<int> statusBar;  // after the start's own
        bool portrait;
        float titleX, homeX, homeY;
    } cases[] = {
        {"the first query only places", ovlive2::ScreenKind::kTablet, 1, {3}, {3}, false, 204, 230, 993},
        {"a later query lays out", ovlive2::ScreenKind::kTablet, 1, {3, 3}, {3, 3}, false, 332, 358, 737},
        {"and back to portrait", ovlive2::ScreenKind::kTablet, 3, {3, 1}, {3, 1}, true, 204, 230, 993},
        {"landscape left first: portrait, then left",
         ovlive2::ScreenKind::kTablet,
         1,
         {4},
         {1, 4},
         false,
         204,
         230,
         993},
        {"an unknown orientation first", ovlive2::ScreenKind::kTablet, 1, {7}, {7}, false, 204, 230, 993},
        {"the phone keeps its layout", ovlive2::ScreenKind::kPhone, 3, {3, 4}, {}, true, 70, 46, 449},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Orientation 2 is what the game had before the start, and it has to come back at the end.
        statusBar = {2};
        Make(c.kind);
        screen->Start(0, "", c.start, false, false);
        // Replaces the history by a single 0, so what the start set is not counted. The 0 is
        // removed again once the queries are done.
        statusBar.assign(1, 0);
        // The tablet agrees to every query, even to the unknown orientation 7, and the phone
        // refuses each one.
        for (const int query : c.queries)
            EXPECT_EQ(screen->ShouldAutorotate(query), c.kind == ovlive2::ScreenKind::kTablet);
        statusBar.erase(statusBar.begin());
        EXPECT_EQ(statusBar, c.statusBar);
        // The first query already changes what counts as portrait, although the title and the tabs
        // have not moved yet. The two must be checked apart.
        EXPECT_EQ(screen->IsPortrait(), c.portrait);
        platform::ViewTree& views = services->Views();
        EXPECT_EQ(views.Frame(screen->TitleLabel()).x, c.titleX);
        EXPECT_EQ(views.Centre(screen->Element("home")).x, c.homeX);
        EXPECT_EQ(views.Centre(screen->Element("home")).y, c.homeY);
        // The highlight stays on the current tab.
        EXPECT_EQ(views.Centre(screen->SelectedMark()).x, c.homeX);
        screen->QuitOVIVE();
        EXPECT_EQ(statusBar.back(), 2);  // the orientation from before the start
    }
}

TEST_F(CommunityScreenTest, BadPagesLeaveTheScreenWorking) {
    // 1 MiB texts in values the screen reads (the page under the web view's 4 MiB), and a malformed marker.
    const std::string huge(1u << 20, '7');
    Json::Value globals(Json::objectValue);
    // The number of friends' messages is over a million digits long. It does not fit an int, so it
    // reads 0 and draws no badge.
    for (const char* name : {"sButton", "iFriendsMessages", "strUserName"}) globals[name] = huge;
    ScreenPage("/ovive/", std::string(4096, 'T'), globals);
    // The friends page has one link whose transition marker is malformed and whose number of pages
    // to drop is negative.
    Json::Value links(Json::arrayValue);
    links[0]["text"] = "Odd";
    links[0]["href"] = services->Online().communityWebApp + "ovive/games/?transition=%%%&iDelete=-4";
    Json::Value games(Json::objectValue);
    games["path"] = "/ovive/friends/";
    games["links"] = links;
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", games)) << server.lastError();
    Make(ovlive2::ScreenKind::kPhone);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(screen->BadgeCount(1), 0);
    EXPECT_EQ(screen->BadgeCount(2), 0);
    for (const char* button : {"edit", "add", "info", "message"})  // no known header button
        EXPECT_FALSE(Shown(screen->Element(button))) << button;
    EXPECT_EQ(ovlive2::OVivePhoneCredentials::GetInstance().ReadUserName(), "");  // no password: nothing kept
    EXPECT_TRUE(screen->Press("friends"));
    ASSERT_TRUE(Loaded());
    ASSERT_TRUE(screen->TopPage()->TapLink("Odd"));
    // A negative number drops nothing, so -4 reads as 0 and the pages under the new one stay.
    EXPECT_EQ(screen->PagesToRemove(), 0);
    EXPECT_EQ(screen->Transition(), 0);  // the friends tab's; the odd marker leaves it
    ASSERT_TRUE(Loaded());
    // The odd markers do not stop the link: its page is pushed and can be left again with back.
    EXPECT_EQ(screen->Pages(), 2u);
    EXPECT_TRUE(screen->Press("back"));
    EXPECT_EQ(screen->Pages(), 1u);
    EXPECT_TRUE(screen->IsInOVive());
}

// Both cases without a page alert once after the wait. Only the one where nothing was pressed also
// closes the screen, as a pressed tab shows that the player is still using it.
TEST_F(CommunityScreenTest, TheConnectionCheckClosesOnlyWithoutALoadedPageOrATab) {
    struct Case {
        const char* what;
        bool pressTab;
        bool serverUp;
        bool closes;
        std::size_t alerts;  // the tab's unanswered request: the not-connected alert, the screen open
    } cases[] = {
        {"page loaded", false, true, false, 0},
        {"no page, a tab pressed", true, false, false, 1},
        {"no page, nothing pressed", false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.clear();
        if (!c.serverUp) {
            // Every page request of the screen is held unanswered.
            Json::Value hold(Json::objectValue);
            // The star covers every page under "/webapp/ovive/", so the start's page and the tab's
            // page both stay without an answer.
            hold["path"] = "/webapp/ovive/*";
            hold["hold"] = true;
            ASSERT_GT(server.addScript(hold), 0) << server.lastError();
        }
        Make(ovlive2::ScreenKind::kTablet);
        screen->Start(0, "", 1, false, false);
        if (c.serverUp) {
            ASSERT_TRUE(Loaded());
        }
        if (c.pressTab) screen->FooterAction(1);
        // Steps over the whole wait at once: 25.5 seconds pass between two pumps, with no real
        // waiting.
        now += 25.5;
        services->Pump();
        EXPECT_EQ(!screen->IsInOVive(), c.closes);
        EXPECT_EQ(alerts.size(), c.alerts);
        if (c.alerts > 0) {
            EXPECT_EQ(alerts[0], std::string(CommunityText(1, 0)) + "|OK");
        }
        // In the last case the screen has closed already, and quitting again is allowed.
        screen->QuitOVIVE();
        // Without this the held paths would stay held for the next case.
        ASSERT_TRUE(server.control("DELETE", "/scripts", Json::Value()));
    }
}

// The wait ends somewhere between 24 and 25.5 seconds after the request. The first step stays
// short of it and the second goes past it.
TEST_F(CommunityScreenTest, APageRequestThatNeverEndsAlertsOnceAndTheScreenStays) {
    Make(ovlive2::ScreenKind::kTablet);
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    OpenHeldGamesPage();
    now += 24.0;
    services->Pump();
    EXPECT_TRUE(alerts.empty());
    now += 1.5;
    services->Pump();
    EXPECT_EQ(alerts, std::vector<std::string>{std::string(CommunityText(1, 0)) + "|OK"});
    // As long again without a new request brings no second alert.
    now += 25.0;
    services->Pump();
    EXPECT_EQ(alerts.size(), 1u);  // once until the next request
    EXPECT_TRUE(screen->IsInOVive());
    screen->QuitOVIVE();
    ASSERT_TRUE(server.control("DELETE", "/scripts", Json::Value()));
}

TEST_F(CommunityScreenTest, TearDownRemovesEveryPageJoinsTheWorkerAndRestoresTheStatusBar) {
    // This comes before `Make`, which hands the state object to the screen.
    MakeState();
    Make(ovlive2::ScreenKind::kTablet);
    statusBar = {4};
    // Counted before the start, so that the same number after quitting proves every view the
    // screen made is gone.
    const std::size_t viewsBefore = services->Views().Count();
    screen->Start(0, "", 3, false, false);
    // The screen's start also starts the state object's worker, and its tear-down has to stop that
    // worker again.
    EXPECT_TRUE(state->WorkerRunning());
    ASSERT_TRUE(Loaded());
    EXPECT_NE(Kept("/ovive/").at(0).find("&OGI=41527&"), std::string::npos);
    // A three-page stack.
    screen->Press("friends");
    ASSERT_TRUE(Loaded());
    screen->OpenLink(screen->Element("info"));
    ASSERT_TRUE(Loaded());
    screen->OpenLink(screen->Element("edit"));
    ASSERT_TRUE(Loaded());
    // The worker thread's reload returns at once; the reload runs on the main loop.
    const std::size_t loads = Kept("/ovive/account/edit/").size();
    // Calls from another thread, as the worker would. The join shows that the call came back
    // although the main loop was not running, and the unchanged count below shows that nothing was
    // loaded yet.
    std::thread([this] { screen->ReloadPage(); }).join();
    EXPECT_EQ(Kept("/ovive/account/edit/").size(), loads);
    // The reload waits for the main loop, so both the clock and the services have to move on here.
    ASSERT_TRUE(PumpUntil(
        [this] {
            now += 0.01;
            services->Pump();
        },
        [&] { return Kept("/ovive/account/edit/").size() == loads + 1; }));
    // The reload replaces the top page's contents and adds no page to the stack.
    EXPECT_EQ(screen->Pages(), 3u);
    // Keeps only the steps of the quit that follows.
    tearDown.clear();
    screen->QuitOVIVE();
    // The order is part of the contract: the pages go before the frame that holds them, the timers
    // stop before the root view goes, and "isInOVive" is cleared before the worker is joined. The
    // status bar comes back last.
    EXPECT_EQ(tearDown, (std::vector<std::string>{"pages", "tab marks", "close button", "badges",
                                                  "loading background", "frame", "timers", "root view",
                                                  "isInOVive", "worker joined", "status bar"}));
    EXPECT_FALSE(state->WorkerRunning());
    EXPECT_EQ(services->Views().Count(), viewsBefore);
    EXPECT_FALSE(services->WebViews().AnyVisible());
    EXPECT_EQ(statusBar.back(), 4);
    // Twice is harmless.
    screen->QuitOVIVE();
    EXPECT_FALSE(screen->IsInOVive());
}

// The avatar upload takes the edit button and its label off the header;
// its reply, or its failure, puts them back and stops the spinner, which in
// between shows only for a page request under way, half a second on.
TEST_F(CommunityScreenTest, TheAvatarUploadHoldsTheEditButtonUntilItsReplyArrives) {
    ovlive::SetLogSink([](const char*) {});
    const std::int64_t number = SeedLegacyUser(server, "avatarfan", "u1");
    ASSERT_GE(number, 0);
    Json::Value globals;
    globals["sButton"] = "edit-account";
    ScreenPage("/ovive/", "Home", globals);
    ovlive::SetLegacyCommunityAddress(server.bootstrapUrl());
    MakeState();
    // The uid and the number belong to the user seeded above, whose avatar is read back from the
    // server further down.
    state->SetUid("u1");
    state->SetId(std::to_string(number).c_str());
    // One screen serves all the starts of this test, so each must find it clean after the quit
    // before.
    Make(ovlive2::ScreenKind::kTablet);
    // Answered, then closed without an answer (the upload fails).
    for (const bool reached : {true, false}) {
        SCOPED_TRACE(reached);
        if (!reached) {
            Json::Value close(Json::objectValue);
            // Covers the address that `MakeState` put into "oconf.bar", so the avatar's upload
            // loses its connection while the community pages still load.
            close["path"] = "/ope/ovlive*";
            close["close"] = true;
            ASSERT_GT(server.addScript(close), 0) << server.lastError();
        }
        screen->Start(0, "", 3, false, false);
        ASSERT_TRUE(Loaded());
        ASSERT_TRUE(Shown(screen->Element("edit")));
        screen->StartUploadingPhoto();
        EXPECT_FALSE(Shown(screen->Element("edit")));
        EXPECT_FALSE(Shown(screen->Spinner()));
        // The last byte differs between the two rounds, so the second upload is not the same bytes
        // again.
        const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', reached ? std::uint8_t{1} : std::uint8_t{2}};
        // The bytes go straight to the state object, without the screen that chooses a picture.
        // The worker sends them and the screen hears of the end.
        state->RequestPhotoUpload(png);
        // The worker runs in real time and its message is taken up on the main loop, so this pumps
        // and moves the clock until the button is back.
        ASSERT_TRUE(PumpUntil(
            [this] {
                now += 0.01;
                services->Pump();
            },
            [&] { return Shown(screen->Element("edit")); }));
        EXPECT_FALSE(Shown(screen->Spinner()));
        if (reached) {
            Json::Value user;
            // Only the answered round can be read back, since the other one never reached the
            // service whole.
            ASSERT_TRUE(server.control("GET", "/community_legacy/user?name=avatarfan", Json::Value(), &user));
            EXPECT_EQ(ovwebtools::Base64DecodeBytes(user["avatar"].asString(), 0), png);
        }
        screen->QuitOVIVE();
    }
    // Lifts the script that closed the upload's connection before the last part.
    ASSERT_TRUE(server.control("DELETE", "/scripts", Json::Value()));
    // The spinner of a page request under way comes back after half a second.
    screen->Start(0, "", 3, false, false);
    ASSERT_TRUE(Loaded());
    OpenHeldGamesPage();
    screen->StartUploadingPhoto();
    EXPECT_FALSE(Shown(screen->Spinner()));
    // 0.4 seconds is still short of the half second. The 0.2 added next make 0.6, and the spinner
    // shows.
    now += 0.4;
    services->Pump();
    EXPECT_FALSE(Shown(screen->Spinner()));
    now += 0.2;
    services->Pump();
    EXPECT_TRUE(Shown(screen->Spinner()));
    screen->QuitOVIVE();
    ASSERT_TRUE(server.control("DELETE", "/scripts", Json::Value()));
    // The legacy address and the log sink belong to the whole process, so they are set again for
    // the tests that follow.
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
    ovlive::SetLogSink(nullptr);
}

TEST_F(CommunityScreenTest, TheFrameShowsThePicturesOfItsResourceFolder) {
    struct Case {
        ovlive2::ScreenKind kind;
        int headerWidth;  // each variant's folder holds its own header
    } cases[] = {{ovlive2::ScreenKind::kTablet, 64}, {ovlive2::ScreenKind::kPhone, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerWidth);
        Make(c.kind);
        screen->Start(0, "", 1, false, false);
        platform::ViewTree& views = services->Views();
        // The content view is found as the title label's parent, and its bars by their place among
        // the subviews. A view added in front of them would shift both numbers.
        const platform::ViewId content = views.Parent(screen->TitleLabel());
        const platform::ViewId headerBar = views.Subviews(content).at(0);
        const platform::ViewId header = views.Subviews(content).at(1);
        ASSERT_NE(views.Picture(header), nullptr);
        EXPECT_EQ(views.Picture(header)->width, c.headerWidth);
        EXPECT_EQ(views.Picture(header)->rgba.at(0), c.headerWidth);
        // Where a picture was found, the flat colour behind it is made fully transparent, so it
        // does not show through.
        EXPECT_EQ(views.Background(header).a, 0.0f);
        // No "footer.png": the bar keeps its flat colour.
        EXPECT_EQ(views.Picture(headerBar), nullptr);
        EXPECT_EQ(views.Background(headerBar).a, 1.0f);
        // Only in the documents folder; the tab icon at its file's size; the spinner.
        ASSERT_NE(views.Picture(screen->SelectedMark()), nullptr);
        // "selected.png" was written only to the documents folder, 10 by 12, so a height of 12
        // shows that the lookup went on from the bundle to there.
        EXPECT_EQ(views.Picture(screen->SelectedMark())->height, 12);
        const platform::ViewId friendsIcon = views.Subviews(screen->Element("friends")).at(0);
        EXPECT_EQ(views.Frame(friendsIcon).width, 28);
        EXPECT_EQ(views.Frame(friendsIcon).y, 6);  // the friends icon's offset
        ASSERT_NE(views.Picture(screen->Spinner()), nullptr);
        EXPECT_EQ(views.Picture(screen->Spinner())->width, 36);
        // The close button shows its pressed picture while a touch holds it.
        const platform::ViewId close = screen->Element("close");
        ASSERT_NE(views.Picture(close), nullptr);
        // Red 50 is "back.png" and 60 is "back_on.png", so the first byte tells the pressed
        // picture from the other.
        EXPECT_EQ(views.Picture(close)->rgba.at(0), 50);
        const platform::Rect closeRect = views.ScreenRect(close);
        EXPECT_TRUE(services->TouchOverGame({closeRect.x + 5, closeRect.y + 5}, false));
        EXPECT_EQ(views.Picture(close)->rgba.at(0), 60);
        const platform::Rect page = views.ScreenRect(screen->Root());
        // The touch began on the button but ends elsewhere: the button gets its normal picture
        // back and its action does not run.
        EXPECT_TRUE(services->TouchOverGame({page.x + 20, page.y + 200}, true));  // ends on the page
        EXPECT_EQ(views.Picture(close)->rgba.at(0), 50);
        EXPECT_TRUE(screen->IsInOVive());
        // Held while the screen is up, let go at its tear-down.
        const std::weak_ptr<const platform::ViewPicture> held = views.Picture(header);
        screen->QuitOVIVE();
        // A weak pointer keeps nothing alive, so its expiry shows that the last owner let the
        // picture go and no cache still holds it.
        EXPECT_TRUE(held.expired());
    }
    // A start reads the files again.
    PutPicture(std::filesystem::path(folder.Path()) / "bundle" / "OVIVE_RES" / "header.png", 48, 8, 1);
    Make(ovlive2::ScreenKind::kPhone);
    screen->Start(0, "", 1, false, false);
    const platform::ViewId content = services->Views().Parent(screen->TitleLabel());
    // The rewritten header is 48 wide, not the 32 of `SetUp`, so the file was read anew and not
    // remembered from the earlier start.
    EXPECT_EQ(services->Views().Picture(services->Views().Subviews(content).at(1))->width, 48);
}

TEST_F(CommunityScreenTest, SignalLinksOpenTheirScreensOrMoveTheSaveFileAndNeverReachTheServer) {
    MakeState();
    const std::string base = services->Online().communityWebApp;  // ends in "/"
    using L = ovlive2::ScreenLink;
    // `told` is empty where no opener is set, and also where the link is the state object's
    // business. Those links give an alert instead.
    struct Case {
        const char* path;
        bool handler;
        std::vector<L::Signal> told;
        const char* alert;  // the state object's, through the main loop
    } cases[] = {
        {"ovive/account/signal-choose-photo", true, {L::kChoosePhoto}, nullptr},
        {"ovive/account/signal-user-camera", true, {L::kUserCamera}, nullptr},
        {"ovive/friends/show-invite-email", true, {L::kInviteEmail}, nullptr},
        {"ovive/friends/Signal-Email-Search", true, {L::kEmailSearch}, nullptr},
        {"ovive/friends/signal-facebook-search", true, {L::kFacebookSearch}, nullptr},
        {"ovive/account/signal-choose-photo", false, {}, nullptr},
        {"ovive/account/signal-upload", true, {}, "No file to upload"},
        {"ovive/account/signal-download", false, {}, "No file to upload"},
    };
    Json::Value links(Json::arrayValue);
    for (const Case& c : cases) {
        Json::Value l(Json::objectValue);
        // Each link's text is its own path, so a case can be tapped by that path. The photo link
        // is listed twice with the same address, and either one will do.
        l["text"] = c.path;
        l["href"] = base + c.path;
        links.append(l);
    }
    Json::Value body(Json::objectValue);
    body["path"] = "/ovive/";
    body["title"] = "Home";
    body["links"] = links;
    ASSERT_TRUE(server.control("PUT", "/communityweb/screen", body)) << server.lastError();
    Make(ovlive2::ScreenKind::kTablet);
    screen->Start(0, "", 1, false, false);
    ASSERT_TRUE(Loaded());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<L::Signal> told;
        if (c.handler)
            screen->SetSubScreenOpener([&told](L::Signal signal, const std::string&) {
                told.push_back(signal);
                return true;
            });
        else
            screen->SetSubScreenOpener(nullptr);
        alerts.clear();
        ASSERT_TRUE(screen->TopPage()->TapLink(c.path));
        // The opener is called during the tap itself, so no pump is needed before this check.
        EXPECT_EQ(told, c.told);
        if (c.alert != nullptr) {
            // This alert comes from the state object and appears only on the main loop, so the
            // clock and the services are moved until it does.
            EXPECT_TRUE(PumpUntil(
                [this] {
                    now += 0.01;
                    services->Pump();
                },
                [&] { return !alerts.empty(); }));
            EXPECT_EQ(alerts, std::vector<std::string>{std::string(c.alert) + "|OK"});
        }
        // A signal link pushes no page and does not close the screen, even when nobody is there to
        // open its sub-screen.
        EXPECT_EQ(screen->Pages(), 1u);
        EXPECT_TRUE(screen->IsInOVive());
    }
    // None reached the server.
    Json::Value reply;
    ASSERT_TRUE(server.control("GET", "/communityweb/requests", Json::Value(), &reply));
    for (const Json::Value& entry : reply["requests"])
        EXPECT_EQ(entry["route"].asString().find("signal"), std::string::npos) << entry["route"].asString();
    // The phone keeps one spare web view over its starts, never shown; the tablet has none.
    EXPECT_EQ(screen->SpareWebView(), nullptr);
    screen->QuitOVIVE();
    // The screen goes before the state object it points to. With no state object left, the phone's
    // screen is then made without one.
    screen.reset();
    state.reset();
    Make(ovlive2::ScreenKind::kPhone);
    screen->Start(0, "", 1, false, false);
    platform::WebView* spare = screen->SpareWebView();
    ASSERT_NE(spare, nullptr);
    EXPECT_TRUE(spare->Hidden());
    ASSERT_TRUE(Pump([spare] { return !spare->IsLoading(); }));
    EXPECT_NE(spare->Page().text.find("Fake"), std::string::npos);
    screen->QuitOVIVE();
    screen->Start(0, "", 1, false, false);
    // The second start finds the same object and not a new one, which shows that quitting does not
    // destroy it.
    EXPECT_EQ(screen->SpareWebView(), spare);
}

}  // namespace
}  // namespace ovlive2_test
