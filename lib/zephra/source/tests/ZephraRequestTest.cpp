#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/PlinketBaseMessage.h"
#include "lib/zephra/source/ZephraRequest.h"

// Leaks and early frees of the shared record show under AddressSanitizer,
// which every test run uses: the cases that end a record's life rely on it.

namespace zephra {
namespace {

struct OperationCall {
    int calls = 0;
    int operationCode = 0;
    std::string response = "untouched";
    int result = 0;
};

void RecordOperation(int operationCode, const std::string& response, int result, void* callerData) {
    auto* call = static_cast<OperationCall*>(callerData);
    ++call->calls;
    call->operationCode = operationCode;
    call->response = response;
    call->result = result;
}

struct HandleCase {
    const char* name;
    void (*check)();
};

const HandleCase kHandleCases[] = {
    {"IdsCountFromOneAndCopiesShareIdAndIdText",
     [] {
         ZephraRequest::ResetRequestIdsForTests();
         ZephraRequest first;
         ZephraRequest second;
         const ZephraRequest copy(first);
         EXPECT_EQ(first.GetRequestId(), 1);
         EXPECT_EQ(second.GetRequestId(), 2);
         EXPECT_EQ(copy.GetRequestId(), 1);
         EXPECT_EQ(copy.GetRequestIdString(), first.GetRequestIdString());
         EXPECT_EQ(first.GetRequestIdString().rfind("1_0x", 0), 0u) << first.GetRequestIdString();
         EXPECT_NE(second.GetRequestIdString(), first.GetRequestIdString());
     }},
    {"AFreshRequestsValues",
     [] {
         const ZephraRequest request;
         EXPECT_EQ(request.GetResponseCode(), -1000);
         EXPECT_EQ(request.GetResponseState(), ZephraRequest::kNoResponse);
         EXPECT_TRUE(request.IsValid());
         EXPECT_FALSE(request.IsAsynchronous());
         EXPECT_EQ(request.GetPriority(), 50);
         EXPECT_FALSE(request.IsCancelled());
         EXPECT_EQ(request.GetMessage(), nullptr);
         EXPECT_EQ(request.GetCallerData(), nullptr);
     }},
    {"TheOptionalCheckLeavesANullThatTheMandatoryCheckRefuses",
     [] {
         ZephraRequest request;
         EXPECT_EQ(request.ValidateOptionalParam("scope", Json::stringValue), 0);
         EXPECT_TRUE(request.IsValid());
         EXPECT_TRUE(request.GetParameter("scope").isNull());
         EXPECT_EQ(request.ValidateMandatoryParam("scope", Json::stringValue), -22);
         EXPECT_FALSE(request.IsValid());
         EXPECT_EQ(request.GetResponseCode(), -22);
     }},
    {"AnUnsignedNumberFailsACheckForInt",
     [] {
         ZephraRequest request;
         request["accountType"] = Json::Value(16u);
         EXPECT_EQ(request.ValidateMandatoryParam("accountType", Json::uintValue), 0);
         EXPECT_EQ(request.ValidateMandatoryParam("accountType", Json::intValue), -22);
         ZephraRequest other;
         other["limit"] = 5u;
         EXPECT_EQ(other.ValidateOptionalParam("limit", Json::intValue), -22);
     }},
    {"InvalidStaysInvalid",
     [] {
         ZephraRequest request;
         request["name"] = "fern";
         EXPECT_EQ(request.ValidateMandatoryParam("missing", Json::stringValue), -22);
         EXPECT_EQ(request.ValidateMandatoryParam("name", Json::stringValue), 0);
         EXPECT_EQ(request.ValidateOptionalParam("other", Json::arrayValue), 0);
         EXPECT_FALSE(request.IsValid());
         EXPECT_EQ(request.GetResponseCode(), -22);
         request.SetResponseCode(0);
         EXPECT_FALSE(request.IsValid());
     }},
    {"AByteResponseHoldingZeroBytesReadsBackWhole",
     [] {
         ZephraRequest request;
         const char body[] = {'a', '\0', 'b', '\0', 'c'};
         const std::int32_t length = sizeof body;
         request.SetResponse(body, length);
         EXPECT_EQ(request.GetResponseState(), ZephraRequest::kResponseBytes);
         std::string text;
         EXPECT_EQ(request.GetResponseText(text), 0);
         EXPECT_EQ(text, std::string(body, sizeof body));
         const char* bytes = nullptr;
         std::int32_t count = 0;
         EXPECT_EQ(request.GetResponseBytes(bytes, count), 0);
         ASSERT_EQ(count, 5);
         EXPECT_EQ(std::string(bytes, 5), std::string(body, 5));
         EXPECT_NE(static_cast<const void*>(bytes), static_cast<const void*>(body))
             << "the record keeps a copy";
         // A second byte response replaces (and frees) the first.
         const std::int32_t shorter = 1;
         request.SetResponse("z", shorter);
         EXPECT_EQ(request.GetResponseText(text), 0);
         EXPECT_EQ(text, "z");
     }},
    {"TextAfterAnIntegerResponseIsRefused",
     [] {
         ZephraRequest request;
         request.SetResponse(std::string("first"));
         request.SetResponse(7);
         EXPECT_EQ(request.GetResponseState(), ZephraRequest::kResponseInteger);
         EXPECT_EQ(request.GetIntegerResponse(), 7);
         std::string text = "kept";
         EXPECT_EQ(request.GetResponseText(text), -300);
         EXPECT_EQ(text, "kept");
         const char* bytes = nullptr;
         std::int32_t count = 0;
         EXPECT_EQ(request.GetResponseBytes(bytes, count), -300);
         std::vector<BaseJSONServiceResponse> list;
         EXPECT_EQ(request.GetResponseList(list), -300);
     }},
    {"BothCallbacksFireOnlyTheOperationCallbackWithAnEmptyText",
     [] {
         ZephraRequest request;
         int requestCalls = 0;
         OperationCall call;
         request.SetRunAsynchronous([&](ZephraRequest) { ++requestCalls; }, nullptr);
         request.SetRunAsynchronous(RecordOperation, &call);
         request.SetOperationCode(3002);
         request.SetResponseCode(404);
         request.Cancel();
         EXPECT_EQ(request.TriggerCallback(), 0);
         EXPECT_EQ(requestCalls, 0);
         EXPECT_EQ(call.calls, 1);
         EXPECT_EQ(call.operationCode, 3002);
         EXPECT_EQ(call.response, "");
         EXPECT_EQ(call.result, 404);
         // This path does not look at the cancelled flag.
         EXPECT_TRUE(request.IsCancelled());
         EXPECT_EQ(request.GetResponseCode(), 404);
     }},
    {"NoCallbackGivesMinus301AndStillTurnsTheCancelFlagInto606",
     [] {
         ZephraRequest request;
         EXPECT_EQ(request.TriggerCallback(), -301);
         EXPECT_EQ(request.GetResponseCode(), -1000);
         request.Cancel();
         EXPECT_EQ(request.TriggerCallback(), -301);
         EXPECT_EQ(request.GetResponseCode(), 606);
         EXPECT_FALSE(request.IsCancelled());
     }},
    {"TheLastCopyKeptInACallbackFreesTheRecord",
     [] {
         std::optional<ZephraRequest> kept;
         {
             auto* queued = new ZephraRequest;
             (*queued)["player"] = "fern";
             queued->SetRunAsynchronous([&](ZephraRequest copy) { kept = copy; }, nullptr);
             const ZephraRequest callers(*queued);
             queued->SetResponseCode(0);
             EXPECT_EQ(queued->TriggerCallback(), 0);
             delete queued;
         }
         ASSERT_TRUE(kept.has_value());
         EXPECT_EQ(kept->GetParameter("player").asString(), "fern");
         EXPECT_EQ(kept->GetResponseCode(), 0);
         kept.reset();
     }},
    {"AssignmentToItselfAndBetweenSharingHandles",
     [] {
         ZephraRequest request;
         request["n"] = 1;
         ZephraRequest& alias = request;
         request = alias;
         EXPECT_EQ(request.GetParameter("n").asInt(), 1);
         {
             ZephraRequest sharing(request);
             sharing = request;
             request = sharing;
         }
         EXPECT_EQ(request.GetParameter("n").asInt(), 1);
         ZephraRequest other;
         const std::int64_t otherId = other.GetRequestId();
         request = other;  // the first record's last handle goes: it is freed
         EXPECT_EQ(request.GetRequestId(), otherId);
     }},
};

void PrintTo(const HandleCase& row, std::ostream* out) {
    *out << row.name;
}

class HandleTable : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleTable, Holds) {
    GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(ZephraRequest, HandleTable, ::testing::ValuesIn(kHandleCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ZephraRequest, CancelAndPriorityAreSeenByEveryCopy) {
    ZephraRequest request;
    ZephraRequest copy(request);
    ZephraRequest assigned;
    assigned = copy;
    copy.Cancel();
    copy.SetPriority(60);
    for (const ZephraRequest* handle : {&request, &copy, &assigned}) {
        EXPECT_TRUE(handle->IsCancelled());
        EXPECT_EQ(handle->GetPriority(), 60);
    }
}

TEST(ZephraRequest, SetMessageReplacesAndFreesTheEarlierMessage) {
    ZephraRequest request;
    PlinketBaseMessage first;
    first.body = std::string(200, 'a');  // on the heap: a leak would show
    first.parameters["kind"] = "gift";
    request.SetMessage(first);
    const PlinketBaseMessage* stored = request.GetMessage();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &first);
    EXPECT_EQ(stored->parameters.at("kind"), "gift");
    PlinketBaseMessage second;
    second.recipient = "game:fern";
    second.body = std::string(300, 'b');
    request.SetMessage(second);
    const ZephraRequest copy(request);
    ASSERT_NE(copy.GetMessage(), nullptr);
    EXPECT_EQ(copy.GetMessage()->recipient, "game:fern");
    EXPECT_EQ(copy.GetMessage()->body, std::string(300, 'b'));
    EXPECT_TRUE(copy.GetMessage()->parameters.empty());
}

TEST(ZephraRequest, ARequestCallbackGetsACopySharingTheRecordAndTheListReachesItsDestination) {
    std::vector<BaseJSONServiceResponse> destination;
    ZephraRequest request;
    request.SetResponseListDestination(&destination);
    std::map<std::string, std::string> fields{{"limit", "5"}};
    request.SetAdditionalParameters(fields);
    int seenCode = 0;
    std::int64_t seenId = 0;
    int data = 0;
    request.SetRunAsynchronous(
        [&](ZephraRequest copy) {
            seenCode = copy.GetResponseCode();
            seenId = copy.GetRequestId();
            std::vector<BaseJSONServiceResponse> list;
            EXPECT_EQ(copy.GetResponseList(list), 0);
            EXPECT_EQ(list.size(), 2u);
            EXPECT_EQ(copy.GetCallerData(), &data);
        },
        &data);
    EXPECT_TRUE(request.IsAsynchronous());
    ZephraRequest queued(request);  // copies carry the destination
    Json::Value item;
    item["name"] = "fern";
    queued.SetResponse(std::vector<BaseJSONServiceResponse>{BaseJSONServiceResponse(item, 26),
                                                            BaseJSONServiceResponse(Json::Value(3))});
    ASSERT_EQ(destination.size(), 2u);
    EXPECT_EQ(destination[0].GetJSONMessage()["name"].asString(), "fern");
    EXPECT_EQ(destination[0].GetType(), 26);
    EXPECT_EQ(destination[1].GetType(), 0);
    queued.SetResponseCode(0);
    EXPECT_EQ(queued.TriggerCallback(), 0);
    EXPECT_EQ(seenCode, 0);
    EXPECT_EQ(seenId, request.GetRequestId());
    std::map<std::string, std::string> read;
    queued.GetAdditionalParameters(read);
    EXPECT_EQ(read, fields);
}

}  // namespace
}  // namespace zephra
