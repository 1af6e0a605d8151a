// The client interface: the configuration file into supported networks,
// adapters and the platform setters; admission of requests and the queue,
// on fake adapters, a fake community manager and an injected clock.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {
namespace {

// Builds settings whose file reader knows one file. Any other name reads as empty text, and the
// closure holds its own copy of the text, so the settings may outlive the argument.
ClientSNSInterface::Settings WithConfig(const std::string& text) {
    ClientSNSInterface::Settings settings;
    settings.readFile = [text](const char* name) {
        return std::string(name) == ClientSNSInterface::kConfigFile ? text : std::string();
    };
    return settings;
}

// Every setter of the table, recording "setter=value" in call order.
PlatformSetters RecordingSetters(std::vector<std::string>& calls) {
    PlatformSetters setters;
    // Pairs each setter member with its name, so one loop can install all the recorders. A setter
    // left out of this table would not show up in the recorded calls.
    const std::pair<PlatformSetters::Setter PlatformSetters::*, const char*> all[] = {
        {&PlatformSetters::vkAppId, "vkAppId"},
        {&PlatformSetters::vkClientId, "vkClientId"},
        {&PlatformSetters::twitterApiKey, "twitterApiKey"},
        {&PlatformSetters::twitterConsumerKey, "twitterConsumerKey"},
        {&PlatformSetters::twitterConsumerSecret, "twitterConsumerSecret"},
        {&PlatformSetters::sinaWeiboAppKey, "sinaWeiboAppKey"},
        {&PlatformSetters::sinaWeiboAppSecret, "sinaWeiboAppSecret"},
        {&PlatformSetters::kakaoAppId, "kakaoAppId"},
        {&PlatformSetters::kakaoAppSecret, "kakaoAppSecret"},
        {&PlatformSetters::renrenApiKey, "renrenApiKey"},
        {&PlatformSetters::renrenSecretKey, "renrenSecretKey"},
        {&PlatformSetters::renrenAppId, "renrenAppId"},
    };
    for (const auto& [member, name] : all) {
        // The name is copied into the closure, but the list of calls is held by reference: it has
        // to outlive the setters and each client that was given them.
        setters.*member = [&calls, name = std::string(name)](const std::string& value) {
            calls.push_back(name + "=" + value);
        };
    }
    return setters;
}

// One configuration text and what a client built from it must report. The two sets are apart
// because a network can be supported without having an adapter: the XboxLIVE case expects {3, 14}
// supported but adapters for {3} alone.
struct ConfigCase {
    const char* name;
    const char* text;
    std::set<int> supported;         // on the device ("iPhone")
    std::set<int> adapters;          // of the library's own table
    std::vector<std::string> calls;  // setters reached, in order
};

// Builds a client from each text and compares three results: supported networks, adapters and
// setter calls. In the VK case the ids "w", "i" and "a" arrive section by section, the client id
// comes from the iPhone section alone, and the empty Windows8 id makes no call, so "a" is the last
// one set. Twitter differs: a missing key is handed over as empty text, while a key of the wrong
// type, such as the {} given for consumerKey, makes no call.
TEST(SnsConfig, SectionsEntriesAndKeys) {
    // The calls are compared in order, and that order need not be the file's: SinaWeibo stands
    // first in its text, yet its call comes after those of Kakao and Renren.
    const ConfigCase cases[] = {
        {"only Android", R"({"snsConfig":{"Android":{"Facebook":{},"Test":{}}}})", {}, {}, {}},
        {"GameAPI on the device is ignored",
         R"({"snsConfig":{"iPhone":{"GameAPI":{},"Test":{}}}})",
         {2},
         {2},
         {}},
        {"XboxLIVE without an adapter",
         R"({"snsConfig":{"iPhone":{"XboxLIVE":{},"Ldap":{}}}})",
         {3, 14},
         {3},
         {}},
        {"VK keeps the last section's id",
         R"({"snsConfig":{"Win32":{"VK":{"appID":"w"}},"iPhone":{"VK":{"appID":"i"}},
             "Android":{"VK":{"appID":"a"}},"Windows8":{"VK":{"appID":""}}}})",
         {12},
         {12},
         {"vkAppId=w", "vkAppId=i", "vkClientId=i", "vkAppId=a"}},
        {"empty Twitter keys reach the setters",
         R"({"snsConfig":{"iPhone":{"Twitter":{}}}})",
         {7},
         {7},
         {"twitterApiKey=", "twitterConsumerKey=", "twitterConsumerSecret="}},
        {"Twitter keys of another section are not handed over",
         R"({"snsConfig":{"Android":{"Twitter":{"apiKey":"k"}}}})",
         {},
         {},
         {}},
        {"keys only when not empty",
         R"({"snsConfig":{"iPhone":{"SinaWeibo":{"appID":"s","appSecret":""},"Kakao":{"appSecret":"ks"},
             "Renren":{"apiKey":"r1","secretKey":"r2","appID":"r3"}}}})",
         {10, 11, 15},
         {10, 11, 15},
         {"kakaoAppSecret=ks", "renrenApiKey=r1", "renrenSecretKey=r2", "renrenAppId=r3",
          "sinaWeiboAppKey=s"}},
        {"names compare exactly",
         R"({"snsConfig":{"iPhone":{"facebook":{},"TEST":{},"Facebook ":{}}}})",
         {},
         {},
         {}},
        {"a broken file", R"({"snsConfig":{"iPhone":{"Test":{})", {}, {}, {}},
        {"an empty file", "", {}, {}, {}},
        {"comments are allowed",
         "// shipped\n{\"snsConfig\":{\"iPhone\":{/* two */\"Test\":{},\"Ldap\":{}}}}",
         {2, 3},
         {2, 3},
         {}},
        {"entries that are not objects, keys that are not texts",
         R"({"snsConfig":{"iPhone":{"Test":[],"Ldap":"x","VK":{"appID":5},"Twitter":{"apiKey":"a","consumerKey":{}}}}})",
         {7, 12},
         {7, 12},
         {"twitterApiKey=a", "twitterConsumerSecret="}},
        {"a section that is not an object", R"({"snsConfig":{"iPhone":[1,2]}})", {}, {}, {}},
        {"no snsConfig", R"({"iPhone":{"Test":{}}})", {}, {}, {}},
        {"a root that is not an object", R"([{"snsConfig":{}}])", {}, {}, {}},
        {"devices that cannot",
         R"({"snsConfig":{"iPhone":{"GameCenter":{},"EmailPhonebook":{},"NumberPhonebook":{}}}})",
         {},
         {},
         {}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the settings and the client, so that it is destroyed after the recorders
        // that refer to it.
        std::vector<std::string> calls;
        ClientSNSInterface::Settings settings = WithConfig(c.text);
        settings.setters = RecordingSetters(calls);
        // The constructor does all the work under test: it reads the text, picks the networks and
        // calls the setters. No update is needed before the results are compared.
        ClientSNSInterface client(settings);
        std::set<int> supported;
        std::set<int> adapters;
        // Asks for every network number, not just the expected ones, so a network that is
        // supported or gets an adapter by mistake fails the comparison too.
        for (int network = 0; network < kNetworkCount; ++network) {
            if (client.isSNSSupported(network)) supported.insert(network);
            if (client.hasAdapter(network)) adapters.insert(network);
            // Being listed in the configuration does not initialise a network; that takes an INIT
            // request.
            EXPECT_FALSE(client.isSNSInitialized(network));
        }
        EXPECT_EQ(supported, c.supported);
        EXPECT_EQ(adapters, c.adapters);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(SnsConfig, DeviceAbilitiesAreAskedForEverySection) {
    int asked = 0;
    ClientSNSInterface::Settings settings = WithConfig(
        R"({"snsConfig":{"iPhone":{"GameCenter":{},"EmailPhonebook":{},"NumberPhonebook":{}},
            "Android":{"GameCenter":{}}}})");
    // Counts the questions and answers yes each time, since the count is already above 0 when it
    // is compared.
    settings.device.gameCenterAvailable = [&asked] { return ++asked > 0; };
    settings.device.canSendMail = [] { return true; };
    settings.device.canSendText = [] { return false; };
    ClientSNSInterface client(settings);
    // GameCenter is listed under iPhone and under Android, which makes two questions. An answer
    // remembered from the first section would leave the count at 1.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(client.isSNSSupported(CLIENT_SNS_GAME_CENTER));
    EXPECT_TRUE(client.isSNSSupported(CLIENT_SNS_EMAIL_PHONEBOOK));
    EXPECT_FALSE(client.isSNSSupported(CLIENT_SNS_NUMBER_PHONEBOOK));
    // The abilities are those of the running device, but they also decide what the Android section
    // supports.
    EXPECT_EQ(client.supportedOn(SNS_DEVICE_ANDROID), (std::set<int>{CLIENT_SNS_GAME_CENTER}));
}

// XboxLIVE can be supported but has no adapter to serve it, so its requests must end with an error
// instead of waiting at the front of the queue.
TEST(SnsConfig, XboxLiveRequestsFailAsNotSupported) {
    ClientSNSInterface client(WithConfig(R"({"snsConfig":{"iPhone":{"XboxLIVE":{}}}})"));
    client.initSNS(CLIENT_SNS_XBOXLIVE);
    // Marked by hand, as there is no adapter whose init could do it. Without the mark the login
    // could fail for not being initialised, as the e-mail phone book does in the queue cases, and
    // hide the error wanted here.
    client.setSNSInitialized(CLIENT_SNS_XBOXLIVE);
    client.login(CLIENT_SNS_XBOXLIVE);
    const std::string prefix =
        "ERROR: CLIENT_SNS_XBOXLIVE does not support request or it hasn't been implemented yet: ";
    // LOGIN is asked for after INIT but comes out first, because it overtakes waiting requests.
    // Each of the two takes two updates: one starts it and returns false, the next reports it.
    for (const char* type : {"SNS_REQUEST_TYPE_LOGIN", "SNS_REQUEST_TYPE_INIT"}) {
        EXPECT_FALSE(client.update()) << "started";
        ASSERT_TRUE(client.update());
        const SNSRequestState* request = client.getCurrentActiveRequestState();
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->m_state, SNS_REQUEST_STATE_ERROR);
        EXPECT_EQ(request->m_resultString, prefix + type + "!\n");
        EXPECT_TRUE(client.removeCurrentRequestIfDone());
    }
    EXPECT_EQ(client.queueSize(), 0u);
    EXPECT_EQ(client.getAccessToken(CLIENT_SNS_XBOXLIVE), "");
}

// An adapter that answers at once, except UID, which it leaves processing.
class FakeAdapter : public SNSWrapperBase {
public:
    // The step counter belongs to the harness and is shared by its adapters, so it grows by one
    // per adapter and frame.
    FakeAdapter(int network, int& steps) : m_network(network), m_steps(steps) {}
    void init(SNSRequestState& request) override {
        // Marks the network initialised through the client, which is what lets later requests for
        // it pass. No result text is set, so the journal shows such an INIT as state 2 followed by
        // nothing.
        client()->setSNSInitialized(m_network);
        request.m_state = SNS_REQUEST_STATE_SUCCESS;
    }
    // Leaves the request in the processing state. Cases use it to keep the front of the queue
    // occupied until the clock runs out.
    void getUid(SNSRequestState&) override {}
    void getName(SNSRequestState& request) override { Answer(request, "name"); }
    void getFriends(SNSRequestState& request) override { Answer(request, "friends"); }
    void getUserData(SNSRequestState& request) override { Answer(request, "data"); }
    void login(SNSRequestState& request) override {
        // Read back by isLoggedIn; nothing in this class clears it again, not even a logout
        // request.
        m_loggedIn = true;
        Answer(request, "in");
    }
    void postMessageToWall(SNSRequestState& request) override { Answer(request, "posted"); }
    bool isLoggedIn() override { return m_loggedIn; }
    std::string getAccessToken() override { return "token"; }
    void update() override { ++m_steps; }

private:
    static void Answer(SNSRequestState& request, const char* text) {
        request.m_resultString = text;
        request.m_state = SNS_REQUEST_STATE_SUCCESS;
    }
    int m_network;
    int& m_steps;
    bool m_loggedIn = false;
};

// Counts its updates and reports whatever busy state the case has set. The count goes on while it
// is busy, which the case with the held front relies on.
class FakeManager : public ICommunityRequestManager {
public:
    void Update() override { ++updates; }
    bool IsBusy() const override { return busy; }
    int updates = 0;
    bool busy = false;
};

// Facebook (initialised by the harness), the e-mail phone book (supported,
// not initialised) and XboxLIVE, on fake adapters; every frame is journalled.
class Harness {
public:
    // Leaves the client with Facebook initialised and an empty journal. The closures capture this,
    // so a harness must stay where it was built.
    Harness() {
        ClientSNSInterface::Settings settings =
            WithConfig(R"({"snsConfig":{"iPhone":{"Facebook":{},"EmailPhonebook":{},"XboxLIVE":{}}}})");
        settings.device.canSendMail = [] { return true; };
        settings.makeAdapter = [this](int network) -> std::unique_ptr<SNSWrapperBase> {
            // No adapter for XboxLIVE, so it adds no steps; the other two networks of the
            // configuration get one each.
            if (network == CLIENT_SNS_XBOXLIVE) return nullptr;
            return std::make_unique<FakeAdapter>(network, steps);
        };
        settings.manager = &manager;
        settings.monotonicMs = [this] { return clockMs; };
        client = std::make_unique<ClientSNSInterface>(settings);
        // The INIT needs two frames, one to start it and one to report and remove it. The journal
        // is cleared afterwards but the counters are not, so every case begins at 4 steps and 2
        // manager updates.
        client->initSNS(CLIENT_SNS_FACEBOOK);
        Frame();
        Frame();
        journal.clear();
    }

    // One frame as the game runs it: "-" when nothing finished, else the
    // finished request ("TYPE state text"), which is then removed.
    void Frame() {
        // A false result covers an empty queue, a request just started and one still processing
        // alike; the journal shows "-" for each of them.
        if (!client->update()) {
            journal.push_back("-");
            return;
        }
        const SNSRequestState* done = client->getCurrentActiveRequestState();
        // The number is the request's state: 0 waiting, 1 processing, 2 success, 4 error.
        journal.push_back(RequestTypeDisplayText(done->m_requestType) + " " + std::to_string(done->m_state) +
                          " " + done->m_resultString);
        // The client leaves a finished request at the front until it is removed, so without this
        // call the next one would never get its turn.
        client->removeCurrentRequestIfDone();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The queue, front first, as "TYPE/state".
    void Snapshot() {
        // Cuts the 17 characters of "SNS_REQUEST_TYPE_" from each name, so a waiting login reads
        // "LOGIN/0".
        std::string line = "queue:";
        for (const SNSRequestState* request : client->queuedRequests())
            line += " " + RequestTypeDisplayText(request->m_requestType).substr(17) + "/" +
                    std::to_string(request->m_state);
        journal.push_back(line);
    }
    void Counters() {
        journal.push_back("steps " + std::to_string(steps) + " manager " + std::to_string(manager.updates));
    }

    int steps = 0;
    // Moves only when a case adds to it, so no request times out by itself however slowly the test
    // runs.
    std::int64_t clockMs = 1000;
    FakeManager manager;
    // Declared after the counter, the clock and the manager, and so destroyed before them: the
    // client and its adapters refer to all three.
    std::unique_ptr<ClientSNSInterface> client;
    std::vector<std::string> journal;
};

constexpr int kFb = CLIENT_SNS_FACEBOOK;

// A script of calls and the whole journal it must leave. The frames in which nothing finishes
// count too, so a request that starts or ends one frame early or late fails the case.
struct QueueCase {
    const char* name;
    std::function<void(Harness&)> run;
    std::vector<std::string> journal;
};

TEST(RequestQueue, AdmissionAndDispatch) {
    // One list exactly at the limit of getUserData and one just past it.
    const std::vector<std::string> ids100(100, "u");
    const std::vector<std::string> ids101(101, "u");
    const QueueCase cases[] = {
        {"a second LOGIN for Facebook is refused",
         [](Harness& h) {
             // The refused LOGIN is not dropped but queued in the error state, so the caller still
             // gets an answer in turn. Frame one starts the first, frame two reports it, and frame
             // three reports the refused one at once, as it never has to start.
             h.client->login(kFb);
             h.client->login(kFb);
             h.Snapshot();
             h.Frames(3);
         },
         {"queue: LOGIN/0 LOGIN/4", "-", "SNS_REQUEST_TYPE_LOGIN 2 in",
          "SNS_REQUEST_TYPE_LOGIN 4 ERROR: Duplicate request SNS_REQUEST_TYPE_LOGIN for SNS "
          "CLIENT_SNS_FACEBOOK"}},
        {"two FRIENDS are admitted",
         [](Harness& h) {
             // FRIENDS may be queued twice where LOGIN and INIT may not. Each runs its full two
             // frames, one after the other.
             h.client->getFriends(kFb, 2, {"id"});
             h.client->getFriends(kFb, 0, {"id"});
             h.Frames(4);
         },
         {"-", "SNS_REQUEST_TYPE_FRIENDS 2 friends", "-", "SNS_REQUEST_TYPE_FRIENDS 2 friends"}},
        {"LOGIN overtakes waiting requests, not the processing one",
         [](Harness& h) {
             // UID has started and stays at the front in state 1. LOGIN therefore lands right
             // behind it, ahead of three requests that were queued earlier.
             h.client->getUid(kFb);
             h.Frame();
             h.client->getName(kFb);
             h.client->getFriends(kFb, 2, {});
             h.client->postMessageToWall(kFb, {});
             h.client->login(kFb);
             h.Snapshot();
         },
         {"-", "queue: UID/1 LOGIN/0 NAME/0 FRIENDS/0 POST_TO_WALL/0"}},
        {"higher priorities go before lower ones, equal ones keep their order",
         [](Harness& h) {
             // Traced: LOGIN passes NAME, SEND_MESSAGE_TO passes NAME but not LOGIN, and LOGOUT,
             // queued last, passes both of those yet stays behind LOGIN.
             h.client->getName(kFb);
             h.client->login(kFb);
             h.client->sendMessageTo(kFb, "m", {"r"}, "s", false, 0);
             h.client->logout(kFb);
             h.Snapshot();
         },
         {"queue: LOGIN/0 LOGOUT/0 SEND_MESSAGE_TO/0 NAME/0"}},
        {"getUserData is capped at 100 ids",
         [&ids100, &ids101](Harness& h) {
             h.client->getUserData(kFb, ids100, true);
             h.client->getUserData(kFb, ids101, true);
             h.Frames(3);
         },
         {"-", "SNS_REQUEST_TYPE_USER_DATA 2 data",
          std::string("SNS_REQUEST_TYPE_USER_DATA 4 ") + ClientSNSInterface::kUserDataCapText}},
        {"the e-mail phone book names no network",
         [](Harness& h) {
             // Supported but never initialised, so the request fails in its first frame without
             // being started. The network has no display name here, which leaves two spaces after
             // "SNS".
             h.client->getUid(CLIENT_SNS_EMAIL_PHONEBOOK);
             h.Frame();
         },
         {"SNS_REQUEST_TYPE_UID 4 ERROR: SNS  was never initialized using initSNS() or initialization failed "
          "function!\n"}},
        {"a network not marked as supported",
         [](Harness& h) {
             h.client->initSNS(CLIENT_SNS_SINA_WEIBO);
             h.client->getName(CLIENT_SNS_TWITTER);
             h.Frames(2);
         },
         {"SNS_REQUEST_TYPE_INIT 4 ERROR: You didn't mark SNS CLIENT_SNS_SINA_WEIBO in snsconfig.json as "
          "being "
          "supported!\n",
          "SNS_REQUEST_TYPE_NAME 4 ERROR: You didn't mark SNS CLIENT_SNS_TWITTER in snsconfig.json as being "
          "supported!\n"}},
        {"a second INIT is refused",
         [](Harness& h) {
             // Facebook is initialised already, and a further INIT still succeeds. The second is
             // refused because the first is still in the queue, not because the network is ready.
             h.client->initSNS(kFb);
             h.client->initSNS(kFb);
             h.Frames(3);
         },
         {"-", "SNS_REQUEST_TYPE_INIT 2 ",
          "SNS_REQUEST_TYPE_INIT 4 ERROR: Duplicate request SNS_REQUEST_TYPE_INIT for SNS "
          "CLIENT_SNS_FACEBOOK"}},
        {"a request finished inside its operation is reported a frame later",
         [](Harness& h) {
             // The adapter sets the success state during the first frame, but that update has
             // returned false by then. The request waits as NAME/2 and the next frame reports it.
             h.client->getName(kFb);
             h.Frame();
             h.Snapshot();
             h.Frame();
             h.Snapshot();
         },
         {"-", "queue: NAME/2", "SNS_REQUEST_TYPE_NAME 2 name", "queue:"}},
        {"cancelAllRequests keeps the processing request",
         [](Harness& h) {
             h.client->getUid(kFb);
             h.Frame();
             h.client->getName(kFb);
             h.client->getFriends(kFb, 1, {});
             h.client->cancelAllRequests();
             h.Snapshot();
         },
         {"-", "queue: UID/1"}},
        {"an empty queue still steps the adapters; a busy manager holds the front",
         [](Harness& h) {
             // Seven frames in all: two in the constructor, one on the empty queue, two while the
             // manager is busy and two for NAME. With two adapters that gives 14 steps and 7
             // manager updates, so being busy stops neither count.
             h.Counters();
             h.Frame();
             h.Counters();
             h.manager.busy = true;
             h.client->getName(kFb);
             h.Frames(2);
             h.Snapshot();
             h.manager.busy = false;
             h.Frames(2);
             h.Counters();
         },
         // Facebook and the e-mail phone book have adapters: two steps a frame.
         {"steps 4 manager 2", "-", "steps 6 manager 3", "-", "-", "queue: NAME/0", "-",
          "SNS_REQUEST_TYPE_NAME 2 name", "steps 14 manager 7"}},
        {"a request left processing times out and the next one starts",
         [](Harness& h) {
             // UID starts at clock 1000. At 300999 it has run for 299999 ms and goes on; one more
             // millisecond makes 300000 and ends it. NAME is still waiting after that frame and
             // starts in the next.
             h.client->getUid(kFb);
             h.client->getName(kFb);
             h.Frame();
             h.clockMs += 299999;
             h.Frame();
             h.clockMs += 1;
             h.Frame();
             h.Snapshot();
             h.Frames(2);
         },
         {"-", "-", "SNS_REQUEST_TYPE_UID 4 ERROR: Request timed out", "queue: NAME/0", "-",
          "SNS_REQUEST_TYPE_NAME 2 name"}},
        {"discarded requests are dropped unreported",
         [](Harness& h) {
             h.client->getName(kFb);
             h.client->getFriends(kFb, 2, {});
             // The queue is listed through const pointers, hence the cast. Dropping NAME costs no
             // frame: the first frame already starts FRIENDS behind it, and the second reports it.
             const_cast<SNSRequestState*>(h.client->queuedRequests()[0])->m_discard = true;
             h.Frames(2);
             h.Snapshot();
         },
         {"-", "SNS_REQUEST_TYPE_FRIENDS 2 friends", "queue:"}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each case, so clock, counters and login state start over.
        Harness harness;
        c.run(harness);
        EXPECT_EQ(harness.journal, c.journal);
    }
}

TEST(RequestQueue, LoginStateAndAccessToken) {
    Harness h;
    // The probe is set for the whole process, not for one client, so it has to be reset before the
    // test ends.
    vonder_setNetworkProbe([] { return true; });
    EXPECT_FALSE(h.client->isLoggedIn(kFb));
    // The fake adapter returns "token" whether or not it is logged in, so the empty text shows
    // that the client checks the login first.
    EXPECT_EQ(h.client->getAccessToken(kFb), "") << "not logged in: the adapter is not asked";
    h.client->login(kFb);
    h.Frames(2);
    EXPECT_TRUE(h.client->isLoggedIn(kFb));
    EXPECT_EQ(h.client->getAccessToken(kFb), "token");
    vonder_setNetworkProbe([] { return false; });
    // The adapter still counts itself as logged in; the missing network alone turns the answer to
    // false.
    EXPECT_FALSE(h.client->isLoggedIn(kFb)) << "no route";
    vonder_setNetworkProbe(nullptr);
    EXPECT_FALSE(h.client->isLoggedIn(CLIENT_SNS_TWITTER));
}

TEST(RequestQueue, FrontInsertionsAndRetrieval) {
    Harness h;
    h.client->getName(kFb);
    auto front = std::make_unique<SNSRequestState>(kFb, &SNSWrapperBase::login, SNS_REQUEST_TYPE_LOGIN,
                                                   SNS_RESPONSE_NONE, SNS_REQUEST_STATE_INACTIVE);
    auto second = std::make_unique<SNSRequestState>(kFb, &SNSWrapperBase::getUid, SNS_REQUEST_TYPE_UID,
                                                    SNS_RESPONSE_STRING, SNS_REQUEST_STATE_INACTIVE);
    // These two calls place a request by position, without the ordering by priority: LOGIN goes to
    // the front and UID directly behind it, ahead of the older NAME.
    h.client->pushFrontRequest(std::move(front));
    h.client->insertRequestAfterFront(std::move(second));
    h.Snapshot();
    // The front request counts as the current one even before a frame has started it.
    EXPECT_TRUE(h.client->isCurrentActiveRequest(kFb, SNS_REQUEST_TYPE_LOGIN));
    EXPECT_NE(h.client->getActiveLoginRequest(kFb), nullptr);
    EXPECT_EQ(h.client->getActiveLoginRequest(CLIENT_SNS_EMAIL_PHONEBOOK), nullptr);
    h.Frame();
    // The fake login finished within the frame just run, so its text can be read although the
    // journal shows "-" for that frame.
    EXPECT_EQ(h.client->retrieveResultString(), "in");
    // The first call removes the finished LOGIN. The second finds UID, which has not started, and
    // refuses, so the whole expression is false. The last line of the test confirms that exactly
    // one request went.
    EXPECT_FALSE(h.client->removeCurrentRequestIfDone() && h.client->removeCurrentRequestIfDone())
        << "only a finished request goes";
    EXPECT_EQ(h.journal, (std::vector<std::string>{"queue: LOGIN/0 UID/0 NAME/0", "-"}));
    EXPECT_TRUE(h.client->isCurrentActiveRequest(kFb, SNS_REQUEST_TYPE_UID));
}

}  // namespace
}  // namespace sociallib
