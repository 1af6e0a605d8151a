// The push, message and news operations of the online session manager
// against a larkserver of the test's own, and the answer of a sent message
// to its gift callbacks.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "game/online/session/SyndraManager.h"
#include "game/online/session/SyndraOperation.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "webtools/Codecs.h"

namespace syndra_test {
namespace {

// Checks message fetches, news, push endpoints and gift callbacks on a manager whose client is
// already started. A test usually passes its handlers to Settle, which drains the periodic jobs
// and notes the server's last sequence number in `since`, so that later counts can leave those
// requests out. It then places messages with SendToDevice, queues one operation and lets Run drive
// frames until that operation is done. What the handlers collected is compared with the
// operation's final state and with the requests and rows on the server.
class SyndraMessagingTest : public SyndraTest {
protected:
    void SetUp() override {
        SyndraTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this check a
        // manager would be started on a half-built fixture.
        if (HasFatalFailure()) return;
        MakeStartedManager();
    }
    // Sets the handlers and lets the periodic jobs they allow run once; the
    // requests the test counts come after.
    void Settle(const game::sns::SyndraMessageHandlers& handlers) {
        manager->SetMessageHandlers(handlers);
        ASSERT_TRUE(FramesUntilIdle());
        // Read after the queues are empty; taken earlier, it would let the periodic requests into
        // the test's counts.
        since = server.lastSeq();
    }
    std::uint64_t since = 0;
    // A message for the device on `transport`, put through the control interface.
    void SendToDevice(const std::string& transport, const std::string& body) {
        std::string credential;
        // The client's own credential, so the message lands where its fetches under "me" look.
        ASSERT_EQ(client->GetCredentialDetails(16, 2, credential), 0);
        std::string path = "/messages/" + transport + "/";
        // The encoded credential is added behind the prefix already in `path`. Left as it is, a
        // slash in it would split the path.
        ovwebtools::UrlEncode(credential, path);
        Json::Value message(Json::objectValue);
        message["from"] = "corvale:care";
        message["body"] = body;
        ASSERT_TRUE(server.control("POST", path, message)) << server.lastError();
    }
    // Runs `operation` as the only head of its queue until it ended.
    int Run(const std::shared_ptr<game::sns::ISNSOperation>& operation) {
        // ASSERT cannot be used in a function that returns a value. If the frames run out, the
        // unfinished state is returned and fails the caller's comparison. The shared pointer keeps
        // the operation readable after it left its queue.
        EXPECT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
        return operation->GetState();
    }
};

TEST_F(SyndraMessagingTest, APushRegistrationEndsInItsFirstUpdateEvenUnreachable) {
    // With the server stopped no answer can come, so success here means that the request was
    // handed over, not that the endpoint was registered.
    ASSERT_TRUE(server.stop());
    const auto push = manager->QueueRegisterPush(16);
    manager->Update(false);
    EXPECT_EQ(push->GetState(), game::sns::ISNSOperation::kSucceeded);
    EXPECT_EQ(manager->StorageQueueSize(), 0u);
}

TEST_F(SyndraMessagingTest, CustomerCareMessagesCarryTheirFlagAndAnEmptyListCallsNothing) {
    std::vector<std::string> seen;
    game::sns::SyndraMessageHandlers handlers;
    // The value returned for one message is the flag of the next, starting from false. Returning
    // the opposite makes this visible: "one" gets false and returns true, "two" gets true and
    // returns false, "three" gets false again.
    handlers.customerCareMessage = [&](const zephra::BaseJSONServiceResponse& message, bool flag) {
        seen.push_back(message.GetJSONMessage()["body"].asString() + (flag ? " true" : " false"));
        return !flag;
    };
    Settle(handlers);
    EXPECT_TRUE(seen.empty()) << "the device's first fetch found nothing";
    // An empty list is a success, in contrast to missing news, which end their operation failed.
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 3)), game::sns::ISNSOperation::kSucceeded);
    EXPECT_TRUE(seen.empty());

    for (const char* body : {"one", "two", "three"}) SendToDevice("secured", body);
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 3)), game::sns::ISNSOperation::kSucceeded);
    EXPECT_EQ(seen, (std::vector<std::string>{"one false", "two true", "three false"}));
    // Handled, they were deleted by their ids; the fetch itself deletes nothing.
    ASSERT_TRUE(FramesUntil([&] { return server.sql("SELECT id FROM messaging_messages").empty(); }));
    seen.clear();
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 3)), game::sns::ISNSOperation::kSucceeded);
    EXPECT_TRUE(seen.empty());
    const auto fetches = RequestsTo("/messages/secured/me", since);
    // The three fetches run by this test: one before the messages, one that brought them and one
    // after. The device's first fetch lies before `since`.
    ASSERT_EQ(fetches.size(), 3u);
    for (const auto& fetch : fetches) EXPECT_TRUE(fetch.queryField("delete").empty());
    const auto deletes = RequestsWith("/messages/secured/me/delete", "POST");
    // Counted over the whole test: the fetches that found nothing sent no delete.
    ASSERT_EQ(deletes.size(), 1u);
    const std::string ids = deletes[0].formField("ids");
    // Two commas separate three ids, so one request removes all three messages.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 2) << ids;
}

// A fetch whose answer is cut deletes nothing: the next fetch hands the
// same message, and only then is it deleted.
TEST_F(SyndraMessagingTest, AMessageWhoseFetchAnswerIsCutComesWithTheNextFetch) {
    std::vector<std::string> seen;
    game::sns::SyndraMessageHandlers handlers;
    handlers.customerCareMessage = [&](const zephra::BaseJSONServiceResponse& message, bool flag) {
        seen.push_back(message.GetJSONMessage()["body"].asString());
        return flag;
    };
    Settle(handlers);
    SendToDevice("secured", "credit");
    // The script breaks off one answer; with "times" at 1 the second fetch gets its answer whole.
    ASSERT_GE(
        server.addScript(R"({"path": "/messages/secured/me", "method": "GET", "cut_after": 5, "times": 1})"),
        0);
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 3)), game::sns::ISNSOperation::kFailed);
    EXPECT_TRUE(seen.empty());
    // The row is still on the server although the fetch reached it, which is what lets the next
    // fetch bring the message.
    EXPECT_EQ(server.sql("SELECT id FROM messaging_messages").size(), 1u);
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 3)), game::sns::ISNSOperation::kSucceeded);
    // Exactly one entry: the cut answer handed over nothing, not even a part.
    EXPECT_EQ(seen, std::vector<std::string>{"credit"});
    ASSERT_TRUE(FramesUntil([&] { return server.sql("SELECT id FROM messaging_messages").empty(); }));
}

TEST_F(SyndraMessagingTest, PlayerMessagesReachTheirHandlerInOrder) {
    std::vector<std::string> seen;
    game::sns::SyndraMessageHandlers handlers;
    handlers.playerMessage = [&](const zephra::BaseJSONServiceResponse& message) {
        seen.push_back(message.GetJSONMessage()["body"].asString());
    };
    Settle(handlers);
    SendToDevice("inbox", "a gift");
    SendToDevice("inbox", "another");
    // Transport 2 reads the inbox, as 3 reads the secured messages in the tests above.
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 2)), game::sns::ISNSOperation::kSucceeded);
    EXPECT_EQ(seen, (std::vector<std::string>{"a gift", "another"}));
    // Another transport is a failure and hands nothing.
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 1)), game::sns::ISNSOperation::kFailed);
}

TEST_F(SyndraMessagingTest, TheNewsReachItsHandlerWithTheirExactLength) {
    // The length is given because a string built from the literal alone would end at the zero
    // byte, after 6 characters. All 18 are 6 for the opening tag, 1 zero, 4 for "tail" and 7 for
    // the closing tag.
    std::string document("<news>\0tail</news>", 18);
    ASSERT_TRUE(server.putFeed("2026/12/01", "en", document));
    std::vector<std::string> news;
    game::sns::SyndraMessageHandlers handlers;
    handlers.news = [&](const std::string& text) { news.push_back(text); };
    Settle(handlers);
    EXPECT_EQ(Run(manager->QueueGetGameNews(16)), game::sns::ISNSOperation::kSucceeded);
    ASSERT_EQ(news.size(), 1u);
    // Compares the bytes behind the zero too, so a hand-over as a C string would fail here.
    EXPECT_EQ(news[0], document);
    const auto sent = RequestsTo("/feeds", since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryField("lang"), "en");
    EXPECT_EQ(sent[0].queryField("ogi"), "1234");
    EXPECT_TRUE(sent[0].queryField("offset").empty());
}

// No feed is put on the server, so the operation fails and the handler is not called, not even
// with an empty text.
TEST_F(SyndraMessagingTest, NoNewsIsAFailure) {
    game::sns::SyndraMessageHandlers handlers;
    int calls = 0;
    handlers.news = [&](const std::string&) { ++calls; };
    Settle(handlers);
    EXPECT_EQ(Run(manager->QueueGetGameNews(16)), game::sns::ISNSOperation::kFailed);
    EXPECT_EQ(calls, 0);
}

TEST_F(SyndraMessagingTest, PushEndpointsAreRegisteredAndRemoved) {
    EXPECT_EQ(Run(manager->QueueRegisterPush(16)), game::sns::ISNSOperation::kSucceeded);
    // The registration has succeeded before its request arrives, so the arrival is awaited
    // separately. Without this wait the removal queued next could overtake it.
    ASSERT_TRUE(FramesUntil([&] { return RequestsWith("/endpoints/apns", "POST").size() == 1; }));
    EXPECT_EQ(RequestsWith("/endpoints/apns", "POST")[0].formField("endpoint"), "push-token-1");
    EXPECT_EQ(Run(manager->QueueUnregisterPush(16)), game::sns::ISNSOperation::kSucceeded);
    ASSERT_TRUE(FramesUntil([&] { return RequestsWith("/endpoints/apns/delete", "POST").size() == 1; }));
    ASSERT_TRUE(FramesUntil([&] { return server.sql("SELECT endpoint FROM messaging_endpoints").empty(); }));
}

// A sent message's answer reaches the callbacks of its recipient's credential.
TEST_F(SyndraMessagingTest, ASentMessageAnswersItsGiftCallbacks) {
    struct Case {
        const char* name;
        int operation;
        int transport;
        int code;
        // Which callback ran; empty means neither. Each case after the first changes one value of
        // it: code 500 selects the failure callback, while transport 3 or operation 3505 reaches
        // none.
        const char* expected;
    } const cases[] = {
        {"sent gift", 3503, 2, 0, "sent"},
        {"failed gift", 3503, 2, 500, "failed"},
        {"customer-care transport", 3503, 3, 0, ""},
        {"another operation", 3505, 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string called;
        // The key is built from the request's credential type and its name in lower case: type 0
        // and "Ann" give "facebook:ann". Set anew in each round, because the callbacks refer to
        // that round's `called`.
        manager->GiftCallbacks()["facebook:ann"] = {[&] { called = "sent"; },
                                                    [&](const std::string&) { called = "failed"; }};
        zephra::ZephraRequest request;
        request.SetOperationCode(c.operation);
        request["transport"] = c.transport;
        request["credential_type"] = 0;
        request["username"] = "Ann";
        request.SetResponseCode(c.code);
        // Completion comes from another thread, as it does for a real request. Joining it first
        // makes the next check reliable: whatever it was going to do is done.
        std::thread([&] { game::sns::CSyndraManager::OnRequestCompleted(request, manager.get()); }).join();
        EXPECT_EQ(called, "") << "only the frame hands it on";
        // A state-only frame is enough to hand the answer on.
        manager->Update(false);
        EXPECT_EQ(called, c.expected);
    }
}

// What the client refuses of an answer ends the fetch failed, and nothing reaches a handler.
TEST_F(SyndraMessagingTest, AnAnswerTheClientRefusesEndsTheFetchFailed) {
    int calls = 0;
    game::sns::SyndraMessageHandlers handlers;
    handlers.playerMessage = [&](const zephra::BaseJSONServiceResponse&) { ++calls; };
    Settle(handlers);
    Json::Value script(Json::objectValue);
    script["path"] = "/messages/inbox/me";
    script["status"] = 200;
    // Each script serves one fetch, so the second body is not hidden behind the first.
    script["times"] = 1;
    // Broken JSON under status 200, so the failure comes from the body and not from the status.
    script["body"] = "[{\"body\": not json";
    ASSERT_GE(server.addScript(script), 0);
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 2)), game::sns::ISNSOperation::kFailed);
    // Well-formed this time but over 5 MiB: 5 << 20 is 5,242,880 characters of text, so it is the
    // size that is refused.
    script["body"] = "[{\"body\":\"" + std::string(5u << 20, 'x') + "\"}]";
    ASSERT_GE(server.addScript(script), 0);
    EXPECT_EQ(Run(manager->QueueGetMessages(16, 2)), game::sns::ISNSOperation::kFailed);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace syndra_test
