/*
 * Runs the social manager over the real social library, with the outside world replaced by
 * callbacks and scripted adapters. A call on the manager queues a request in the library; the
 * manager's Update serves the queue, an adapter answers, and the outcome comes back as an event
 * that is recorded as a line of text. Tests set the adapters' fields beforehand, then either read
 * the queue as it stands or serve it and compare the recorded lines. The event manager and the log
 * and network hooks are global, so each Start needs its Stop.
 */
#pragma once
// What the social layer's tests share: the program's social library (its
// client interface, its community client made as the game makes it) over a
// configuration of the test network (2, the library's own canned network),
// Facebook (4), the community service (6), the number phone book (9, the
// real adapter, its composer writing "outbox.json" in a fresh folder), Sina
// Weibo (10) and VK (12); networks 4, 6, 10 and 12 are answered by scripted
// adapters. The game's event bus records every social event heard, the
// web tools' log every line, and a manager runs over it all.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/online/social/CommunityScreen.h"
#include "game/online/social/SNSManager.h"
#include "game/states/GameEventManager.h"
#include "game/states/SocialEvents.h"
#include "lib/ovsociallib/src/SocialLibrary.h"
#include "lib/ovsociallib/src/TestNetworks.h"
#include "lib/ovsociallib/src/adapters/phonebook/PhonebookSNSWrapper.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/social/MessageComposer.h"
#include "webtools/Log.h"

namespace sociallayer_test {

using sociallib::SNSRequestState;
using Log = std::vector<std::string>;

constexpr int kTest = sociallib::CLIENT_SNS_TEST;
constexpr int kFacebook = sociallib::CLIENT_SNS_FACEBOOK;
constexpr int kCommunity = sociallib::CLIENT_SNS_OVLIVE;
constexpr int kNumbers = sociallib::CLIENT_SNS_NUMBER_PHONEBOOK;
constexpr int kWeibo = sociallib::CLIENT_SNS_SINA_WEIBO;
constexpr int kVk = sociallib::CLIENT_SNS_VK;

// A network that answers at once from what the test sets: the login flag,
// the player's name and id, friends by mode, users' data and names; every
// post, request and message succeeds. Its access token is its secret.
class ScriptedNetwork : public sociallib::SNSWrapperBase {
public:
    explicit ScriptedNetwork(int network) : m_network(network) {}

    // The network counts as initialised only when the client is told so; the request succeeds even
    // without a client.
    void init(SNSRequestState& request) override {
        if (client() != nullptr) client()->setSNSInitialized(m_network);
        Done(request);
    }
    bool isLoggedIn() override { return loggedIn; }
    // The token is given out only while logged in, so a logout makes it empty again.
    std::string getAccessToken() override { return loggedIn ? token : std::string(); }
    void login(SNSRequestState& request) override {
        // A refusal fails the request and leaves `loggedIn` as it was.
        if (refuseLogin) return request.fail("ERROR: the player said no");
        loggedIn = true;
        Done(request);
    }
    void logout(SNSRequestState& request) override {
        loggedIn = false;
        Done(request);
    }
    void getName(SNSRequestState& request) override {
        request.m_resultString = name;
        Done(request);
    }
    void getUid(SNSRequestState& request) override {
        request.m_resultString = uid;
        Done(request);
    }
    // Parameters are read in sequence: the count, then the type, then the value. The first two
    // results are dropped, but the calls keep that order. A mode the test has not filled gives an
    // empty list and still succeeds.
    void getFriends(SNSRequestState& request) override {
        request.getParamCount();
        request.getParamType();
        request.m_resultList = friends[request.getIntParam()];
        Done(request);
    }
    // Ids missing from `users` are left out of the answer without failing the request, so asking
    // for "a" and "b" with only "a" known succeeds with one entry.
    void getUserData(SNSRequestState& request) override {
        request.getParamCount();
        request.getParamType();
        request.m_userData.clear();
        for (const std::string& id : request.getStringArrayParam()) {
            const auto user = users.find(id);
            if (user != users.end()) request.m_userData.emplace(id, user->second);
        }
        Done(request);
    }
    // The ids asked for are not looked at: the answer is the whole of `names`.
    void getUserNames(SNSRequestState& request) override {
        request.m_userNames = names;
        Done(request);
    }
    void postMessageToWall(SNSRequestState& request) override { Done(request); }
    void postMessageToWallWithoutDialog(SNSRequestState& request) override { Done(request); }
    void postMessageToFriendsWall(SNSRequestState& request) override { Done(request); }
    void sendGameRequestToFriends(SNSRequestState& request) override { Done(request); }
    void sendMessageTo(SNSRequestState& request) override { Done(request); }

    bool loggedIn = false;
    bool refuseLogin = false;
    std::string name = "Ann";
    std::string uid = "100042";
    std::string token = "scripted-access-token-7f3a";
    std::map<int, std::vector<std::string>> friends;
    std::map<std::string, sociallib::SNSUserData> users;
    std::map<std::string, std::string> names;

private:
    // The state is set before the adapter's method returns, so no request stays pending on a
    // scripted network.
    static void Done(SNSRequestState& request) { request.m_state = sociallib::SNS_REQUEST_STATE_SUCCESS; }
    int m_network;
};

// The shell's community screens as the test scripts them.
class CommunityScreen : public game::sns::ICommunityScreen {
public:
    void GetSavedLogin(std::string& user, std::string& password) override {
        user = savedUser;
        password = savedPassword;
    }
    // The answer is kept, not called, so the test decides when the player finishes the login by
    // calling `pending`. A second opening replaces the first answer.
    void OpenLogin(int, int, int, Credentials answer) override {
        ++opened;
        pending = std::move(answer);
    }
    void SignOut() override { ++signedOut; }

    std::string savedUser, savedPassword;
    int opened = 0;
    int signedOut = 0;
    Credentials pending;
};

// One queued request as the tests read it: its network, type and texts.
struct Queued {
    int network;
    int type;
    std::vector<std::string> texts;
};

// The world the tests run in: Start before a test, Stop after it.
class SocialWorld {
public:
    // One empty section for each of the six networks that Start initialises.
    static constexpr const char* kConfig =
        R"({"snsConfig":{"iPhone":{"Test":{},"Facebook":{},"OVLive":{},"NumberPhonebook":{},)"
        R"("SinaWeibo":{},"VK":{}}}})";

    // The order matters: hooks first, then the library, the event manager, the callbacks on it,
    // and last the manager, which needs the library and serves the first requests.
    void Start() {
        ovwebtools::SetLogSink([this](int, const std::string& text) { logLines.push_back(text); });
        // This is the library's view of the connection and stays up; the manager asks `reachable`
        // instead, which a test can switch off.
        vonder_setNetworkProbe([] { return true; });
        platform::MessageComposer::Settings composer;
        composer.presenter = [](const platform::ComposedMessage&) { return platform::ComposeResult::kSent; };
        composer.outboxPath = outbox;
        sociallib::PhonebookSettings phonebook;
        // Two people with one phone number each, and an address book that opens without a refusal.
        phonebook.addressBook = [](std::vector<platform::Contact>& people) {
            people = {{"Bea", std::nullopt, {}, {"+15550001"}}, {"Cal", std::nullopt, {}, {"+15550002"}}};
            return platform::AddressBookOpen::kOpen;
        };
        phonebook.composer = std::make_shared<platform::MessageComposer>(composer);
        sociallib::ClientSNSInterface::Settings settings;
        // Only the configuration has content; any other file name reads as empty text.
        settings.readFile = [](const char* name) {
            return std::string(name) == std::string("snsconfig.json") ? std::string(kConfig) : std::string();
        };
        settings.device.canSendText = [] { return true; };
        // The library owns the adapter. `networks` keeps a plain pointer so that tests can script
        // it, valid until Stop destroys the library.
        settings.makeAdapter = [this, phonebook](int network) -> std::unique_ptr<sociallib::SNSWrapperBase> {
            if (network == kTest) return std::make_unique<sociallib::TestSNSWrapper>();
            if (network == kNumbers) return std::make_unique<sociallib::NumberPhonebookSNSWrapper>(phonebook);
            auto scripted = std::make_unique<ScriptedNetwork>(network);
            networks[network] = scripted.get();
            return scripted;
        };
        social = std::make_unique<sociallib::ClientSocialLibrary>(std::move(settings));
        social->CreateCommunityAdapter();
        game::GameEventManager::CreateInstance();
        // Both ends are included, so eleven event ids lead to Heard.
        for (int id = 200; id <= 210; ++id) {
            game::GameEventManager::GetInstance()->RegisterEventCallback(
                id, this, [this](game::common::EventDispatcher::EventPtr event) { Heard(*event); }, false);
        }
        MakeManager();
        // Each network's start is served before the next one is queued, so a request left over is
        // noticed at the network that caused it.
        for (const int network : {kTest, kFacebook, kCommunity, kNumbers, kWeibo, kVk}) {
            library().initSNS(network);
            Serve();
        }
        // What the networks' start raised and tracked (the test network signs in) is not the test's.
        heard.clear();
        tracked.clear();
    }
    // The manager holds a reference to the library and must go before it. The hooks are cleared
    // last, since the log sink points to this object and would outlive it.
    void Stop() {
        manager.reset();
        game::GameEventManager::DestroyInstance();
        social.reset();
        vonder_setNetworkProbe(nullptr);
        ovwebtools::SetLogSink({});
    }

    // A test may call this again to get a new manager over the same library. The callbacks read
    // this object's fields at the time of the call, so texts and friend counts carry over to the
    // new manager.
    void MakeManager() {
        game::sns::SNSHost host;
        host.community = &screen;
        host.questEvent = [this](int kind, int object, int value) {
            quests.push_back(std::to_string(kind) + " " + std::to_string(object) + " " +
                             std::to_string(value));
        };
        // The line is the id and the values, separated by spaces: id 5 with the text "a" and the
        // number 3 is recorded as "5 a 3".
        host.track = [this](int id, const std::vector<game::TrackingValue>& values) {
            std::string line = std::to_string(id);
            for (const game::TrackingValue& value : values)
                line += " " + (value.isText ? value.text : std::to_string(value.integer));
            tracked.push_back(line);
        };
        host.text = [this](const std::string& key) {
            const auto text = texts.find(key);
            return text != texts.end() ? text->second : std::string();
        };
        host.networkReachable = [this] { return reachable; };
        // The friend counts stay in memory: no test writes the record file.
        host.storedFriendCount = [this](const std::string& key) {
            const auto count = friendCounts.find(key);
            return count != friendCounts.end() ? count->second : 0;
        };
        host.storeFriendCount = [this](const std::string& key, int count) { friendCounts[key] = count; };
        // Runs after the callbacks above are set, so a test can replace them as well as add to
        // them.
        if (moreHost) moreHost(host);
        // Ends the old manager before the new one is built; the assignment alone would let both
        // exist for a moment.
        manager.reset();
        manager = std::make_unique<game::sns::SNSManager>(library(), host);
    }

    sociallib::ClientSNSInterface& library() { return social->Client(); }

    // A status event becomes a line such as "201 ok 4": type, outcome, network. User data becomes
    // "207 ok 12 a b", with the ids of the users received. Other event classes leave no line.
    void Heard(const game::common::Event& event) {
        if (const auto* status = dynamic_cast<const game::SNSRequestStatusEvent*>(&event)) {
            heard.push_back(std::to_string(status->type()) + (status->success ? " ok " : " failed ") +
                            std::to_string(status->network));
        } else if (const auto* data = dynamic_cast<const game::SNSUserDataStatusEvent*>(&event)) {
            std::string line =
                "207" + std::string(data->success ? " ok " : " failed ") + std::to_string(data->network);
            for (const auto& [id, user] : data->users) line += " " + id;
            heard.push_back(line);
            // An insert does not overwrite, so for an id received twice `users` keeps the first
            // data.
            users.insert(data->users.begin(), data->users.end());
        }
    }

    // Frames of the manager until the library's queue is empty (50 at most).
    void Serve() {
        // The limit turns a request that never finishes into a failed expectation instead of an
        // endless loop.
        for (int frame = 0; frame < 50 && library().queueSize() > 0; ++frame) manager->Update();
        EXPECT_EQ(library().queueSize(), 0u) << "requests left unserved";
    }

    // The queued requests, front first, with the text parameters of each.
    std::vector<Queued> QueuedRequests() {
        std::vector<Queued> queued;
        for (const SNSRequestState* request : library().queuedRequests()) {
            // Reading parameters moves the request's read position, so this works on a copy and
            // leaves the queued request untouched for its adapter.
            SNSRequestState copy = *request;
            Queued entry{copy.m_snsType, copy.m_requestType, {}};
            const int count = copy.getParamCount();
            for (int i = 0; i < count; ++i) {
                // The type must be asked for before the value, as it tells which getter fits. A
                // request with "msg", the list a and b, 3 and true reads as "msg", "[a]", "[b]",
                // "#3", "true", so a list can add several texts or none.
                switch (copy.getParamType()) {
                    case sociallib::SNS_PARAM_STRING:
                        entry.texts.push_back(copy.getStringParam());
                        break;
                    case sociallib::SNS_PARAM_STRING_LIST:
                        for (const std::string& text : copy.getStringArrayParam())
                            entry.texts.push_back("[" + text + "]");
                        break;
                    case sociallib::SNS_PARAM_INT:
                        entry.texts.push_back("#" + std::to_string(copy.getIntParam()));
                        break;
                    case sociallib::SNS_PARAM_BOOL:
                        entry.texts.push_back(copy.getBoolParam() ? "true" : "false");
                        break;
                    default:
                        break;
                }
            }
            queued.push_back(entry);
        }
        return queued;
    }
    std::vector<int> QueuedTypes() {
        std::vector<int> types;
        for (const Queued& queued : QueuedRequests()) types.push_back(queued.type);
        return types;
    }
    // Clears the queue and the events heard so far, so the next step of a test starts from
    // nothing. Quests, tracking and log lines are kept.
    void Drop() {
        library().cancelAllRequests();
        heard.clear();
    }

    // Must stay above `outbox`, whose initial value is made from this folder's path.
    kesto_test::TempDir folder;
    const std::string outbox = folder.Path() + "/outbox.json";
    // Holds the scripted networks only: the test network and the phone book have real adapters and
    // no entry here.
    std::map<int, ScriptedNetwork*> networks;
    std::unique_ptr<sociallib::ClientSocialLibrary> social;
    CommunityScreen screen;
    std::unique_ptr<game::sns::SNSManager> manager;
    std::map<std::string, std::string> texts;
    bool reachable = true;
    std::map<std::string, int> friendCounts;
    // What a test adds to the manager's host before Start.
    std::function<void(game::sns::SNSHost&)> moreHost;
    Log heard, quests, tracked, logLines;
    std::map<std::string, game::SocialUserData> users;
};

// The world is a protected base, so test bodies use its members directly. A fixture that needs
// `moreHost` has to set it before this SetUp runs, because Start already builds the manager.
class SocialLayerTest : public ::testing::Test, protected SocialWorld {
protected:
    void SetUp() override { Start(); }
    void TearDown() override { Stop(); }
};

}  // namespace sociallayer_test
