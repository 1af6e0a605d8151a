// The messaging service against larkservers of the test's own: a gift from
// the device's account to a second account and its fetch, the sender the
// server vouches for, customer care through the control interface only, the
// label and delay rules on the server's clock, push endpoints, and queued
// operations with their completion and cancel-all.

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/Plinket.h"
#include "lib/zephra/source/PlinketBaseMessage.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Corvale.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Plinket.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/FacadeTestSupport.h"

namespace {

using zephra::BaseJSONServiceResponse;
using zephra::PlinketBaseMessage;
using zephra::ZephraRequest;
using zephra_test::RunQueued;

constexpr int kDevice = 16;
constexpr int kFriend = 0;  // facebook:1234
constexpr int kInbox = 2;
constexpr int kCustomerCare = 3;

class Messaging : public zephra_test::InitializedFacadeTest {
protected:
    void SetUp() override {
        InitializedFacadeTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedAccount("facebook:1234", "friend's secret"));
        ASSERT_EQ(
            client->GetZephraCorvale().Login(kFriend, "1234", "friend's secret", false, nullptr, nullptr), 0);
        device = "iphone:" + std::string(kDeviceUser);
    }
    zephra::Zephra_Plinket& Facade() { return client->GetZephraPlinket(); }

    // The device sends `message` to facebook:1234, queued.
    int Send(int transport, const PlinketBaseMessage& message, const std::string& label = "", int delay = 0) {
        ZephraRequest request;
        request.SetMessage(message);
        request["accountType"] = kDevice;
        request["transport"] = transport;
        request["username"] = "1234";
        request["credential_type"] = kFriend;
        request["replace_label"] = label;
        request["delay"] = delay;
        request["payload"] = Json::Value();
        return RunQueued(request, [this](ZephraRequest* r) { return Facade().SendMessageToUser(r); });
    }
    // The friend's messages of a transport, queued.
    int Fetch(int transport, bool remove, std::vector<BaseJSONServiceResponse>& items) {
        ZephraRequest request;
        request["accountType"] = kFriend;
        request["transport"] = transport;
        request["delete"] = remove;
        const int result = RunQueued(request, [this](ZephraRequest* r) { return Facade().GetMessages(r); });
        items.clear();
        EXPECT_EQ(request.GetResponseList(items), 0) << "a list, also when empty";
        return result;
    }
    // The bodies the friend fetches.
    std::vector<std::string> Bodies(int transport, bool remove) {
        std::vector<BaseJSONServiceResponse> items;
        EXPECT_EQ(Fetch(transport, remove, items), 0);
        std::vector<std::string> bodies;
        for (const auto& item : items) bodies.push_back(item.GetJSONMessage()["body"].asString());
        return bodies;
    }

    std::string device;
};

PlinketBaseMessage Gift(const std::string& sender) {
    Json::Value gift(Json::objectValue);
    Json::Value entry(Json::objectValue);
    entry["name"] = "apple";
    entry["value"] = "3";
    gift["gifts"].append(entry);
    PlinketBaseMessage message;
    message.senderCredential = sender;
    message.senderName = "Mossy Hollow";
    message.body = Json::StyledWriter().write(gift);
    message.parameters = {{"type", "gift"}, {"BMLV", "7"}};
    return message;
}

PlinketBaseMessage Note(const std::string& body) {
    PlinketBaseMessage message;
    message.body = body;
    return message;
}

TEST_F(Messaging, AGiftReachesTheFriendOnceInTheSendersName) {
    const PlinketBaseMessage gift = Gift(device);
    const uint64_t since = server.lastSeq();
    ASSERT_EQ(Send(kInbox, gift), 0);
    const auto sent = RequestsTo("/messages/inbox/facebook:1234", since);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].formFields.size(), 2u) << "no empty label, no zero delay, no null payload";
    EXPECT_EQ(sent[0].formField("message"), zephra::Plinket::MessageToJson(gift));

    std::vector<BaseJSONServiceResponse> items;
    ASSERT_EQ(Fetch(kInbox, true, items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetType(), zephra::Zephra_Plinket::kMessageResponseType);
    const Json::Value& item = items[0].GetJSONMessage();
    EXPECT_EQ(item["type"].asString(), "gift");
    EXPECT_EQ(item["from"].asString(), device);
    EXPECT_EQ(item["reply_to"].asString(), device) << "an empty reply-to is the sender";
    EXPECT_EQ(item["body"].asString(), gift.body);
    PlinketBaseMessage read;
    ASSERT_TRUE(zephra::Plinket::ReadMessage(item, read));
    EXPECT_EQ(read.senderName, "Mossy Hollow");
    EXPECT_EQ(read.recipient, "facebook:1234");
    EXPECT_FALSE(read.messageId.empty());
    EXPECT_FALSE(read.date.empty());
    EXPECT_EQ(read.parameters, gift.parameters);

    EXPECT_TRUE(Bodies(kInbox, true).empty()) << "deleted with the first fetch";
    EXPECT_EQ(server.sql("SELECT COUNT(*) FROM messaging_messages")[0][0], "0");

    // A record claiming another sender still arrives as the device's; a reply-to given stays.
    PlinketBaseMessage forged = Gift("facebook:1234");
    forged.replyTo = "facebook:777";
    forged.parameters["from"] = "facebook:1234";
    ASSERT_EQ(Send(kInbox, forged), 0);
    ASSERT_EQ(Fetch(kInbox, true, items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetJSONMessage()["from"].asString(), device);
    EXPECT_EQ(items[0].GetJSONMessage()["reply_to"].asString(), "facebook:777");
}

TEST_F(Messaging, CustomerCareComesOnlyThroughTheControlInterface) {
    EXPECT_EQ(Send(kCustomerCare, Gift(device)), 403);
    EXPECT_EQ(server.sql("SELECT COUNT(*) FROM messaging_messages")[0][0], "0");

    Json::Value posted(Json::objectValue);
    posted["from"] = "customercare";
    posted["body"] = R"({"gifts":[{"name":"cash","value":"50"}],"message":"Sorry!"})";
    posted["params"]["type"] = "gift";
    Json::Value reply;
    ASSERT_TRUE(server.control("POST", "/messages/secured/facebook:1234", posted, &reply));
    EXPECT_GT(reply["id"].asInt64(), 0);
    std::vector<BaseJSONServiceResponse> items;
    ASSERT_EQ(Fetch(kCustomerCare, true, items), 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetJSONMessage()["from"].asString(), "customercare");
    EXPECT_EQ(items[0].GetJSONMessage()["body"].asString(), posted["body"].asString());
    EXPECT_TRUE(Bodies(kInbox, false).empty()) << "another transport";
}

TEST_F(Messaging, LabelsReplaceUnreadMessagesAndDelaysHoldOnTheServersClock) {
    struct Step {
        const char* name;
        const char* send;  // null: fetch
        std::string label;
        int delay;
        bool labelInRecord;
        int64_t shiftSeconds;  // before the step
        bool remove;
        std::vector<std::string> fetched;
    };
    const Step steps[] = {
        {"first of a label", "one", "L", 0, false, 0, false, {}},
        {"replaces it", "two", "L", 0, false, 0, false, {}},
        {"unlabelled", "plain", "", 0, false, 0, false, {}},
        {"one left of the label", nullptr, "", 0, false, 0, false, {"two", "plain"}},
        {"read ones stay", "three", "L", 0, true, 0, false, {}},
        {"both, read or not", nullptr, "", 0, false, 0, true, {"two", "plain", "three"}},
        {"held a minute", "later", "M", 60, false, 0, false, {}},
        {"not yet", nullptr, "", 0, false, 30, false, {}},
        {"due", nullptr, "", 0, false, 30, false, {"later"}},
        {"held again", "held", "N", 30, false, 0, false, {}},
        {"replaces the held one", "now", "N", 0, true, 0, false, {}},
        {"only the new one", nullptr, "", 0, false, 30, true, {"later", "now"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.shiftSeconds != 0) {
            ASSERT_TRUE(server.shiftClock(step.shiftSeconds * 1000));
        }
        if (step.send == nullptr) {
            EXPECT_EQ(Bodies(kInbox, step.remove), step.fetched);
            continue;
        }
        PlinketBaseMessage message = Note(step.send);
        if (step.labelInRecord) message.label = step.label;
        const uint64_t since = server.lastSeq();
        ASSERT_EQ(Send(kInbox, message, step.labelInRecord ? "" : step.label, step.delay), 0);
        const auto sent = RequestsTo("/messages/inbox/facebook:1234", since);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].formField("delay"), step.delay != 0 ? std::to_string(step.delay) : "");
    }
}

TEST_F(Messaging, EndpointsAreStoredPerTransportAndRemoved) {
    const auto call = [this](const std::vector<std::pair<const char*, Json::Value>>& parameters,
                             bool remove) {
        ZephraRequest request;
        request["accountType"] = kDevice;
        for (const auto& [name, value] : parameters) request[name] = value;
        return RunQueued(request, [&](ZephraRequest* r) {
            return remove ? Facade().UnregisterEndpoint(r) : Facade().RegisterEndpoint(r);
        });
    };
    const auto stored = [this] {
        return server.sql(
            "SELECT transport, endpoint FROM messaging_endpoints JOIN auth_credentials USING "
            "(account) WHERE credential = ?1",
            {device});
    };
    ASSERT_EQ(call({{"transport", 1}, {"endpoint", "push-1"}}, false), 0);
    ASSERT_EQ(call({{"transport", 1}, {"endpoint", "push-2"}}, false), 0);
    EXPECT_EQ(stored(), (std::vector<std::vector<std::string>>{{"apns", "push-2"}}));
    EXPECT_EQ(call({{"transport", 1}}, true), 0);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(call({{"transport", 1}}, true), 404) << "nothing left to remove";

    // Refused before anything is sent, also when asked to run queued.
    const uint64_t since = server.lastSeq();
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Json::Value>> parameters;
        bool remove;
    } refused[] = {
        {"no endpoint", {{"transport", 1}}, false},
        {"a text for a transport", {{"transport", "1"}, {"endpoint", "p"}}, false},
        {"an unsigned transport", {{"transport", 1u}}, true},
        {"no such transport", {{"transport", 7}, {"endpoint", "p"}}, false},
        {"no transport", {}, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.parameters, c.remove), -22);
    }
    const auto send = [](int credentialType, bool withMessage) {
        ZephraRequest request;
        request["accountType"] = kDevice;
        request["transport"] = kInbox;
        request["username"] = "1234";
        request["credential_type"] = credentialType;
        if (withMessage) request.SetMessage(Note("hi"));
        return request;
    };
    ZephraRequest noMessage = send(kFriend, false), unnamedType = send(40, true);
    EXPECT_EQ(Facade().SendMessageToUser(&noMessage), -22);
    EXPECT_EQ(Facade().SendMessageToUser(&unnamedType), -22);
    EXPECT_TRUE(server.requests(since).empty());
}

TEST_F(Messaging, CancelAllAnswersQueuedAndRunningOperations606) {
    ASSERT_GT(server.addScript(R"({"path": "/messages/inbox/me", "hold": true, "times": 1})"), 0);
    std::vector<BaseJSONServiceResponse> first, second;
    std::promise<int> firstDone, secondDone;
    ZephraRequest running, queued;
    for (auto* request : {&running, &queued}) {
        (*request)["accountType"] = kFriend;
        (*request)["transport"] = kInbox;
    }
    running.SetResponseListDestination(&first);
    running.SetRunAsynchronous([&](ZephraRequest r) { firstDone.set_value(r.GetResponseCode()); }, nullptr);
    queued.SetRunAsynchronous([&](ZephraRequest r) { secondDone.set_value(r.GetResponseCode()); }, nullptr);
    ASSERT_EQ(Facade().GetMessages(&running), 0);
    ASSERT_TRUE(server.waitHeld(1));
    ASSERT_EQ(Facade().GetMessages(&queued), 0);
    EXPECT_EQ(Facade().CancelAllRequests(1), 0);
    EXPECT_EQ(secondDone.get_future().get(), 606) << "cancelled while queued";
    EXPECT_EQ(firstDone.get_future().get(), 606) << "aborted while running";
    EXPECT_TRUE(first.empty());
    server.release();
    EXPECT_EQ(RequestsTo("/messages/inbox/me", 0).size(), 1u) << "the queued one never ran";
}

}  // namespace
