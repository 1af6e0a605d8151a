// The community request manager against a larkserver the test starts: what
// arrives, what each observer hears and when, the time-out on an injected
// clock, the queue behind a running request, the destruction, and the sends
// it refuses. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/adapters/vk/VKOVSocialLib.h"
#include "lib/ovsociallib/src/adapters/vk/VKWebComponent.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"
#include "webtools/RequestsInFlight.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// One answer as the manager handed it over. `busy` starts as true so that only a real reading of
// the manager can clear it.
struct Heard {
    int functionId = 0;
    std::string text;
    bool success = false;
    bool busy = true;  // the manager's busy flag during the call
};

// A community component that records every answer.
class RecordingComponent : public OVWTWebComponent {
public:
    using OVWTWebComponent::OVWTWebComponent;
    // Overrides the entry point itself, so the reply is neither parsed nor routed to the success
    // and error hooks, and the tests see the manager's raw text and flag.
    void OnUpdateResponse(int functionId, std::string& reply, bool success) override {
        heard.push_back({functionId, reply, success, Manager().IsBusy()});
    }
    std::vector<Heard> heard;
};

class RecordingVK : public VKWebComponent {
public:
    RecordingVK() : VKWebComponent(glue) {}
    void OnUpdateResponse(int functionId, std::string& reply, bool success) override {
        // The busy flag is not read here; the constant true carries no information.
        heard.push_back({functionId, reply, success, true});
    }
    std::vector<Heard> heard;

private:
    VKOVSocialLib glue{VKSettings(), nullptr};
};

// The query of an encoded request text.
std::string Query(const std::string& text, const std::string& version = "1") {
    // The encoder's array is copied into the query before it is freed.
    char* encoded = vonder_encodeString(text.c_str());
    std::string query = "b=" + std::string(encoded) + "&v=" + version;
    delete[] encoded;
    return query;
}

class CommunityManagerTest : public CommunityFixture {
protected:
    void SetUpWithServer() override { component = std::make_unique<RecordingComponent>(*context); }

    void Update() { manager->Update(); }
    // Updates until the component heard `count` answers.
    bool UpdateUntilHeard(std::size_t count) {
        // `count` is a running total, not a number of new answers: `heard` is not cleared between
        // waits, so a second answer is awaited with 2.
        return UpdateUntil(*manager, [&] { return component->heard.size() >= count; });
    }
    // A GET of function `functionId`'s own text unless a payload is given.
    bool Send(int functionId, std::string payload = "") {
        // Send(20) carries the text "f|20|i|7|". An empty payload is therefore replaced and cannot
        // be tested through this helper; such tests call SendRequest directly.
        if (payload.empty()) payload = Query("f|" + std::to_string(functionId) + "|i|7|");
        // Goes straight to the manager, past SendByGet and its refusal while busy, so a second
        // Send queues behind a running request.
        return manager->SendRequest(functionId, component.get(), server.communityUrl(), payload, true);
    }

    RecordingVK vk;
    std::unique_ptr<RecordingComponent> component;
};

TEST_F(CommunityManagerTest, AGetArrivesAsTheQueryAndIsAnsweredInAnUpdate) {
    // Reply and hold are two scripts, and one request meets both: it waits for release() and then
    // gets this text.
    ASSERT_TRUE(server.script(16, "f|16|r|s|t|5|"));
    // Held until the test releases it: no answer may come before.
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/community", "hold": true, "times": 1})"), 0);
    const std::string text = "f|16|i|7|u|ann|";
    const std::string query = Query(text, "3");
    ASSERT_TRUE(Send(16, query));
    // Busy begins with the accepted send, before an Update has started the transfer.
    EXPECT_TRUE(manager->IsBusy());
    Update();  // starts it
    ASSERT_TRUE(server.server.waitHeld(1)) << server.server.lastError();
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_TRUE(component->heard.empty()) << "answered while the server held it";
    EXPECT_TRUE(manager->IsBusy());
    ASSERT_EQ(server.server.release(), 1);

    int updates = 0;
    ASSERT_TRUE(UpdateUntil(*manager, [&] {
        ++updates;
        return !component->heard.empty();
    }));
    ASSERT_EQ(component->heard.size(), 1u);
    const Heard& heard = component->heard[0];
    EXPECT_EQ(heard.functionId, 16);
    EXPECT_EQ(heard.text, "f|16|r|s|t|5|");
    EXPECT_TRUE(heard.success);
    // The flag is cleared before the observer is called. SendByGet refuses while the manager is
    // busy, so with nothing else queued an observer can send its next request from inside its
    // answer.
    EXPECT_FALSE(heard.busy) << "busy stays clear while the observer runs";
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_EQ(manager->PendingCount(), 0u);
    // Further updates must not deliver the finished request again.
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_EQ(component->heard.size(), 1u) << "one answer, once";

    const auto logged = server.server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, "GET");
    EXPECT_TRUE(logged[0].tls);
    // The payload follows the '?' unchanged; the manager adds no encoding of its own.
    EXPECT_EQ(logged[0].target, "/ope/community?" + query);
    EXPECT_EQ(server.texts(), std::vector<std::string>{text});
}

// The program's count of outstanding requests holds each transfer from its
// start until its end, answered or failed: a headless run on the virtual
// clock waits for it between frames, so the update after the wait hears the
// answer however slow the machine (larkhollow_serves_its_social_requests:
// the community INIT's failed connection once came after the run's frames).
TEST_F(CommunityManagerTest, EachTransferHoldsTheProgramsCountUntilItEnds) {
    // Declared before the manager that gets its address, so it is destroyed after it.
    ovwebtools::RequestsInFlight inFlight;
    OVWTManager::Settings settings;
    // The test does not advance this clock, so the time-out cannot end the held request however
    // long the machine takes.
    settings.monotonicMs = [this] { return nowMs.load(); };
    // The server speaks TLS, so this manager needs the test server's certificate authority too.
    settings.caFile = server.server.caFile();
    settings.inFlight = &inFlight;
    OVWTManager counted(settings);
    CommunityContext countedContext{counted, client, config, communitySettings};
    RecordingComponent heard(countedContext);

    ASSERT_TRUE(server.script(16, "f|16|r|s|t|5|"));
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/community", "hold": true, "times": 1})"), 0);
    ASSERT_TRUE(counted.SendRequest(16, &heard, server.communityUrl(), Query("f|16|i|7|"), true));
    counted.Update();  // starts it
    ASSERT_TRUE(server.server.waitHeld(1)) << server.server.lastError();
    // Repeated updates leave the count at 1: it follows the transfer, not the calls to Update.
    for (int i = 0; i < 5; ++i) {
        counted.Update();
        EXPECT_EQ(inFlight.Outstanding(), 1) << "a held request is outstanding";
    }
    EXPECT_TRUE(heard.heard.empty());
    ASSERT_EQ(server.server.release(), 1);
    // No Update runs during the wait. The count falls to 0 when the transfer ends, while the
    // answer stays with the manager until the next Update hands it to the observer.
    inFlight.WaitForAnswers();
    EXPECT_EQ(inFlight.Outstanding(), 0);
    counted.Update();
    ASSERT_EQ(heard.heard.size(), 1u) << "the update after the wait hears the answer";
    EXPECT_TRUE(heard.heard[0].success);
    EXPECT_EQ(heard.heard[0].text, "f|16|r|s|t|5|");

    // No server at the address: the failed connection is waited for alike.
    ASSERT_TRUE(
        counted.SendRequest(17, &heard, "https://127.0.0.1:1/ope/community", Query("f|17|i|7|"), true));
    counted.Update();
    inFlight.WaitForAnswers();
    EXPECT_EQ(inFlight.Outstanding(), 0);
    counted.Update();
    ASSERT_EQ(heard.heard.size(), 2u) << "the update after the wait hears the failure";
    EXPECT_EQ(heard.heard[1].functionId, 17);
    EXPECT_FALSE(heard.heard[1].success);
}

// Only status 200 counts as success. For 404 and 500 the text is the status's digits and the body
// is lost, while 201 keeps its body and still fails. An empty text can be an empty 200 or a lost
// connection, so observers need the flag to tell them apart.
TEST_F(CommunityManagerTest, StatusesBecomeTextAndSuccess) {
    const struct {
        const char* script;
        const char* text;
        bool success;
    } cases[] = {
        {R"({"path": "/ope/community", "status": 500, "body": "broken", "times": 1})", "500", false},
        {R"({"path": "/ope/community", "status": 404, "body": "", "times": 1})", "404", false},
        {R"({"path": "/ope/community", "status": 200, "body": "", "times": 1})", "", true},
        {R"({"path": "/ope/community", "status": 201, "body": "made", "times": 1})", "made", false},
        // The web tools try a kept-alive connection once more when it closes unanswered.
        {R"({"path": "/ope/community", "close": true, "times": 2})", "", false},
    };
    std::size_t count = 0;
    for (const auto& c : cases) {
        // Each script is used up by its own row, so the next row meets only its own. The closing
        // row needs two uses because of the second try.
        ASSERT_GE(server.server.addScript(c.script), 0) << server.server.lastError();
        ASSERT_TRUE(Send(20));
        ASSERT_TRUE(UpdateUntilHeard(++count)) << c.script;
        EXPECT_EQ(component->heard.back().text, c.text) << c.script;
        EXPECT_EQ(component->heard.back().success, c.success) << c.script;
        EXPECT_FALSE(manager->IsBusy()) << c.script;
    }
}

TEST_F(CommunityManagerTest, ANoAnswerTimesOutAfter180001MsAndTheNextRequestIsServed) {
    ASSERT_TRUE(server.script(16, "", true));
    ASSERT_TRUE(server.script(17, "f|17|r|s|"));
    ASSERT_TRUE(Send(16));
    // The clock stands still between the send and this start, so the test does not depend on which
    // of the two moments the time is counted from.
    Update();  // starts it
    ASSERT_TRUE(server.server.waitHeld(1)) << server.server.lastError();
    // The limit is strict: at exactly 180000 ms the request goes on, at 180001 it is dropped.
    nowMs += 180000;
    Update();
    EXPECT_EQ(manager->GetTimedOutFunctionId(), -1) << "180,000 ms is not yet too long";
    EXPECT_TRUE(manager->IsBusy());
    nowMs += 1;
    Update();
    EXPECT_EQ(manager->GetTimedOutFunctionId(), 16);
    // The network of the dropped request can still be read in the same update that reports its
    // function id.
    EXPECT_EQ(manager->GetRequesterSns(), CLIENT_SNS_OVLIVE);
    EXPECT_FALSE(manager->IsBusy());
    Update();
    EXPECT_EQ(manager->GetTimedOutFunctionId(), -1) << "visible for one update only";
    EXPECT_TRUE(component->heard.empty()) << "a timed-out request is dropped unheard";

    ASSERT_TRUE(Send(17));
    // One answer in total is enough, because request 16 added none.
    ASSERT_TRUE(UpdateUntilHeard(1));
    EXPECT_EQ(component->heard[0].functionId, 17);
    EXPECT_EQ(component->heard[0].text, "f|17|r|s|");
    EXPECT_TRUE(component->heard[0].success);
    // The held request and number 17. The server never released the first, so the second did not
    // depend on its end.
    EXPECT_EQ(server.server.requests().size(), 2u);
}

TEST_F(CommunityManagerTest, APostIsNeverTimedOut) {
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/community", "hold": true, "times": 1})"), 0);
    // The last argument chooses POST, which sends the payload as the body. Send() makes GETs only,
    // hence the direct call.
    ASSERT_TRUE(manager->SendRequest(30, component.get(), server.communityUrl(), "x=1", false));
    Update();
    ASSERT_TRUE(server.server.waitHeld(1));
    // More than three times the limit that ends a GET.
    nowMs += 600000;
    Update();
    EXPECT_EQ(manager->GetTimedOutFunctionId(), -1);
    EXPECT_TRUE(manager->IsBusy());
    ASSERT_EQ(server.server.release(), 1);
    ASSERT_TRUE(UpdateUntilHeard(1));
    EXPECT_EQ(server.server.requests()[0].method, "POST");
    EXPECT_EQ(server.server.requests()[0].body, "x=1");
}

TEST_F(CommunityManagerTest, ARequestQueuedBehindOneInFlightStartsWithoutAFurtherSend) {
    ASSERT_GE(server.server.addScript(R"({"path": "/ope/community", "hold": true, "times": 1})"), 0);
    ASSERT_TRUE(server.script(40, "f|40|r|s|"));
    ASSERT_TRUE(server.script(41, "f|41|r|s|"));
    ASSERT_TRUE(Send(40, Query("f|40|i|7|")));
    Update();
    ASSERT_TRUE(server.server.waitHeld(1));
    ASSERT_TRUE(Send(41, Query("f|41|i|7|")));
    // The count includes the running request, not only those waiting behind it.
    EXPECT_EQ(manager->PendingCount(), 2u);
    ASSERT_EQ(server.server.release(), 1);
    // From here only Update is called: the end of request 40 alone must lead to the start of 41.
    ASSERT_TRUE(UpdateUntilHeard(2));
    EXPECT_EQ(component->heard[0].functionId, 40);
    EXPECT_EQ(component->heard[1].functionId, 41);
    EXPECT_EQ(component->heard[1].text, "f|41|r|s|");
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_EQ(server.texts(), (std::vector<std::string>{"f|40|i|7|", "f|41|i|7|"}));
}

TEST_F(CommunityManagerTest, DestructionHandsEveryWaitingObserverTheCancellation) {
    // The connection's last answer was a 200: the cancellation is still no success.
    ASSERT_TRUE(server.script(49, "f|49|r|s|"));
    ASSERT_TRUE(Send(49));
    ASSERT_TRUE(UpdateUntilHeard(1));
    ASSERT_TRUE(component->heard[0].success);
    ASSERT_TRUE(server.script(50, "", true));
    ASSERT_TRUE(Send(50));
    Update();
    ASSERT_TRUE(server.server.waitHeld(1));
    ASSERT_TRUE(Send(51));
    // At this point 50 is running and held, while 51 and 52 wait behind it. The VK form accepts an
    // empty payload.
    ASSERT_TRUE(manager->SendRequest(52, &vk, server.communityUrl(), "", true));
    // The held answer is not released; the destructor itself calls the observers, so these must
    // still be alive. Both are fixture members and outlive this reset.
    manager.reset();
    // Number 49's real answer and two cancellations. The loop starts at 1 to pass over the former,
    // and the running request is told before the queued one.
    ASSERT_EQ(component->heard.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(component->heard[i].text, "606");
        EXPECT_FALSE(component->heard[i].success);
    }
    EXPECT_EQ(component->heard[1].functionId, 50);
    EXPECT_EQ(component->heard[2].functionId, 51);
    ASSERT_EQ(vk.heard.size(), 1u);
    EXPECT_EQ(vk.heard[0].functionId, 52);
    EXPECT_EQ(vk.heard[0].text, "606");
}

TEST_F(CommunityManagerTest, AnEmptyAddressOrPayloadQueuesNothingInBothForms) {
    const std::string url = server.communityUrl();
    // The rows cover no address, no payload, neither with POST, and the VK form without an
    // address.
    const std::function<bool()> sends[] = {
        [&] { return manager->SendRequest(60, component.get(), "", "b=1", true); },
        [&] { return manager->SendRequest(60, component.get(), url, "", true); },
        [&] { return manager->SendRequest(60, component.get(), "", "", false); },
        [&] { return manager->SendRequest(60, &vk, "", "b=1", true); },
    };
    // The first round runs on an idle manager, the second with request 61 queued. A refusal must
    // neither set the busy flag nor clear it, and the count stays at 0, then at 1.
    for (const bool busyBefore : {false, true}) {
        if (busyBefore) {
            ASSERT_TRUE(server.script(61, "", true));
            ASSERT_TRUE(Send(61));
        }
        const std::size_t pending = manager->PendingCount();
        int row = 0;
        for (const auto& send : sends) {
            EXPECT_FALSE(send()) << "row " << row;
            EXPECT_EQ(manager->IsBusy(), busyBefore) << "row " << row;
            EXPECT_EQ(manager->PendingCount(), pending) << "row " << row;
            ++row;
        }
    }
    // A VK request needs only its address.
    EXPECT_TRUE(manager->SendRequest(62, &vk, url, "", true));
    EXPECT_EQ(manager->GetRequesterSns(), CLIENT_SNS_OVLIVE) << "queued behind: the running one's network";
}

}  // namespace
}  // namespace sociallib_test
