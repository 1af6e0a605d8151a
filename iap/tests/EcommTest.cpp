// The e-commerce service against a larkserver the test starts: discovery of
// the endpoint from the bootstrap answer alone, the three headers and the
// forms as the server decoded them, the replies and error replies with
// their codes and output records, the answers given without an exchange,
// and the partner's checks of receipts, nonces and limits.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "iap/OVEcommCRMService.h"
#include "iap/PartnerRequest.h"
#include "iap/TransactionInfo.h"
#include "iap/tests/PartnerSupport.h"
#include "iap/tests/TestSupport.h"
#include "platform/devicestore/receipt/StoreReceipt.h"
#include "webtools/Codecs.h"
#include "webtools/ErrorCodes.h"
#include "webtools/JsonReader.h"
#include "webtools/RequestsInFlight.h"

namespace {

using iap_test::Await;
using iap_test::Paths;
using larkserver_test::LoggedRequest;

// Only the path. A whole address is servicesUrl() with this appended, while the request log and
// the answer scripts are matched on the bare path.
constexpr const char* kEndpoint = "/partners/inapp_crm/";
// The name stands before the id here, but the cinfo form field is expected with the id first, so
// the item is written anew on its way out. The "+" in the id has to survive that and the Base64.
constexpr const char* kItem = R"({"item":{"name":"gems","id":"g+1"},"billing":{"name":"ios partner"}})";

// The token is spliced in as it is, so it must need no JSON escaping. The fixed values hold "&",
// "=", "+", "/" and spaces, which would split or alter a form field or query if sent unescaped;
// the first test compares them after the server's decoding.
std::string Settings(const std::string& token) {
    return R"({"IGP_shortcode":"LARK&1","client_id":"larkhollow","access_token":")" + token +
           R"(","app_version":"1.0 beta","syndra_credential":"cred+/=&","device_uuid":"dev 1",)"
           R"("orvelle_id":"md5mac= idfa=&"})";
}

// Returns a pointer into the given fields, null when the name is absent and the first match when
// it occurs twice. The fields must outlive the pointer.
const std::string* FieldOf(const larkserver_test::Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields)
        if (key == name) return &value;
    return nullptr;
}

// Keeps order and duplicates, so comparing the result with a list fixes the order of the form
// fields and rules out extra ones.
std::vector<std::string> Names(const larkserver_test::Fields& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields) names.push_back(field.first);
    return names;
}

// The result of read() is not looked at: for text that is no record, the checks see the record as
// read() left it.
iap::TransactionInfoExtended RecordOf(const std::string& text) {
    iap::TransactionInfoExtended record;
    record.read(ovwebtools::JsonReader(text));
    return record;
}

// gtest builds a new fixture for every test, so each has its own rig and key. Services are made
// inside the test bodies and are therefore gone before the rig they talk to is torn down.
struct Ecomm : ::testing::Test {
    // A fatal failure here keeps the test body from running, so the tests may take a started
    // server, a token and a key for granted. The key is read last because the server names the
    // file that holds it.
    void SetUp() override {
        ASSERT_TRUE(rig.started) << rig.server.lastError();
        ASSERT_FALSE(rig.token.empty());
        std::string error;
        ASSERT_TRUE(platform::ReadStoreKeyFile(rig.server.storeKeyFile(), key, error)) << error;
    }
    // Hands back a service that is initialized but has not yet looked up its endpoint; the first
    // request that needs the partner does that. A null inFlight means that no count of transfers
    // is passed on.
    std::unique_ptr<iap::OVEcommCRMService> Make(const std::string& settings,
                                                 ovwebtools::RequestsInFlight* inFlight = nullptr) {
        auto service = std::make_unique<iap::OVEcommCRMService>(
            iap::PartnerSetup{rig.server.servicesUrl(), {}, inFlight});
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(service->Initialize("OVEcommCRMService", settings.c_str()), iap::kOk);
        return service;
    }
    std::unique_ptr<iap::OVEcommCRMService> Make() { return Make(Settings(rig.token)); }
    // For requests that RunRequest accepts, including those answered without an exchange. One that
    // is refused at the call would fail the check here, so the tests of such refusals call
    // RunRequest themselves.
    iap_test::Outcome Ask(iap::Service& service, const char* request, const std::string& data) {
        std::uint32_t id = 0;
        EXPECT_EQ(service.RunRequest(request, data.c_str(), 5, id), iap::kOk) << request;
        return Await(service);
    }
    // A transaction record with a receipt the store key signed, in Base64.
    std::string Report(const std::string& transaction, const std::string& product,
                       const std::string& signer = {}) {
        // The time is 2013-05-01 18:04:09 UTC in seconds since 1970, a fixed value, so no receipt
        // depends on the day the tests run.
        platform::ReceiptFields fields{transaction, product, 1, 1367431449};
        // Without a signer the server's own store key signs. The forged case passes another
        // 32-character key and changes nothing else about the receipt.
        const std::string receipt =
            ovwebtools::Base64EncodeText(platform::SignReceipt(fields, signer.empty() ? key : signer));
        // Product and transaction go in unescaped and must need no JSON escaping. The
        // process_count of 1 is the start that later checks count from: one pass through
        // end_transaction makes it 2.
        return R"({"item_id":")" + product + R"(","transaction_receipt":")" + receipt +
               R"(","transaction_state":1,"payment_state":1,"process_count":1,"transaction_id":")" +
               transaction + "\"}";
    }
    // Filters the log down to what reached the partner endpoint, so the /config/ lookups are not
    // counted. Pass an earlier lastSeq() to see only what came after it; 0 takes the whole log.
    std::vector<LoggedRequest> Exchanges(std::uint64_t since = 0) {
        std::vector<LoggedRequest> found;
        for (LoggedRequest& request : rig.server.requests(since))
            if (request.path == kEndpoint) found.push_back(std::move(request));
        return found;
    }

    iap_test::PartnerRig rig;
    // The key the server itself holds for the store, read in SetUp. Receipts signed with it pass
    // the partner's check.
    std::string key;
};

// One service makes three requests in turn: the first has to find the endpoint, the second must
// reuse it, and the third follows a change of settings. The order matters, as the checks index the
// logged exchanges by it.
TEST_F(Ecomm, TheEndpointComesFromTheBootstrapAnswerAndTheFormsArriveIntact) {
    auto service = Make();
    // Starts after Make(), so what Initialize logs is not captured; everything logged from the
    // discovery onwards is searched at the end.
    iap_test::LogCapture log;
    const iap_test::Outcome first = Ask(*service, "pre_buy_registration", kItem);
    EXPECT_EQ(first.code, 0);
    // A successful registration hands its input back unchanged, although the form carried a
    // rewritten item.
    EXPECT_EQ(first.data, kItem);
    EXPECT_EQ(Paths(rig.server), (std::vector<std::string>{"/config/larkhollow", kEndpoint}));
    EXPECT_EQ(service->GetAddress(), rig.server.servicesUrl() + kEndpoint);

    // The address is kept: the report goes there at once.
    // A receipt whose Base64 holds "+", "/" and "=": each must arrive as sent.
    std::string report;
    for (int n = 0; n < 1000 && report.empty(); ++n) {
        const std::string candidate = Report(std::to_string(n) + std::string(n % 3, '?') + ">?~", "gems_100");
        std::string text;
        ovwebtools::JsonReader(candidate).read("transaction_receipt", text);
        if (text.find('+') != std::string::npos && text.find('/') != std::string::npos &&
            text.find('=') != std::string::npos)
            report = candidate;
    }
    // If a thousand ids gave no such receipt, the test stops here instead of passing without
    // having tried the awkward characters.
    ASSERT_FALSE(report.empty());
    // Taken before the report is sent, so that the list below holds only what the report caused: a
    // single path, hence no second lookup.
    const std::uint64_t since = rig.server.lastSeq();
    EXPECT_EQ(Ask(*service, "end_transaction", report).code, 0);
    EXPECT_EQ(Paths(rig.server, since), (std::vector<std::string>{kEndpoint}));

    const std::vector<LoggedRequest> sent = Exchanges();
    // Fatal, because sent[0] and sent[1] are read further down.
    ASSERT_EQ(sent.size(), 2u);
    std::set<std::string> nonces;
    for (const LoggedRequest& request : sent) {
        EXPECT_TRUE(request.tls);
        EXPECT_EQ(request.method, "POST");
        const std::string* app = FieldOf(request.headers, "X-App");
        const std::string* version = FieldOf(request.headers, "X-App-Version");
        const std::string* nonce = FieldOf(request.headers, "X-App-Nounce");
        // The three pointers are checked before they are followed; a missing header ends the test
        // with a message instead of a crash.
        ASSERT_TRUE(app != nullptr && version != nullptr && nonce != nullptr);
        EXPECT_EQ(*app, "LARK&1");
        EXPECT_EQ(*version, "1.0 beta");
        ASSERT_EQ(nonce->size(), 64u);
        // The alphabet below has 26 + 26 + 10 + 4 = 66 characters. With 64 different ones in 64
        // places, a nonce repeats none and leaves out just two.
        EXPECT_EQ(std::set<char>(nonce->begin(), nonce->end()).size(), 64u) << *nonce;
        EXPECT_EQ(
            nonce->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"),
            std::string::npos);
        nonces.insert(*nonce);
    }
    // The set drops duplicates, so 2 means that the two requests carried different nonces.
    EXPECT_EQ(nonces.size(), 2u);

    // Every value decoded by the server as the settings and the input hold it.
    const larkserver_test::Fields& pre = sent[0].formFields;
    // Fixes the order as well as the names. The registration ends with fcid, while the report
    // below has fcid before cdid.
    EXPECT_EQ(Names(pre),
              (std::vector<std::string>{"action", "shop", "token", "cinfo", "cdid", "syndra_offline",
                                        "device_id", "syndra_credentials", "fcid"}));
    EXPECT_EQ(*FieldOf(pre, "shop"), "ios partner");
    EXPECT_EQ(*FieldOf(pre, "token"), rig.token);
    // Only the item travels in cinfo, without the billing part, with its keys in alphabetical
    // order and a newline at the end. Any change in how the JSON is written shows up here.
    EXPECT_EQ(*FieldOf(pre, "cinfo"), ovwebtools::Base64EncodeText("{\"id\":\"g+1\",\"name\":\"gems\"}\n"));
    EXPECT_EQ(*FieldOf(pre, "cdid"), "md5mac= idfa=&");
    EXPECT_EQ(*FieldOf(pre, "syndra_offline"), "1");
    EXPECT_EQ(*FieldOf(pre, "device_id"), "dev 1");
    EXPECT_EQ(*FieldOf(pre, "syndra_credentials"), "cred+/=&");
    EXPECT_EQ(*FieldOf(pre, "fcid"), "larkhollow");
    const larkserver_test::Fields& end = sent[1].formFields;
    EXPECT_EQ(Names(end),
              (std::vector<std::string>{"action", "shop", "token", "content_id", "rdata", "fcid", "cdid",
                                        "syndra_offline", "device_id", "syndra_credentials"}));
    // Taken out of the report's JSON again, to compare with the form and later to search the log
    // for it.
    std::string receipt;
    ovwebtools::JsonReader(report).read("transaction_receipt", receipt);
    // A "+" sent unescaped in a form is decoded as a space, so equality here depends on the
    // receipt having been percent-encoded.
    EXPECT_EQ(*FieldOf(end, "rdata"), receipt) << "byte for byte";
    EXPECT_EQ(*FieldOf(end, "content_id"), "gems_100");

    // A new token turns no_syn off: no device or credential field.
    service->UpdateSettings({"access_token", rig.token});
    EXPECT_EQ(service->GetSettings().m_noSyn, "0");
    EXPECT_EQ(Ask(*service, "pre_buy_registration", kItem).code, 0);
    // Compared with the first form, device_id and syndra_credentials are gone, while cdid and
    // syndra_offline are still sent.
    EXPECT_EQ(
        Names(Exchanges().back().formFields),
        (std::vector<std::string>{"action", "shop", "token", "cinfo", "cdid", "syndra_offline", "fcid"}));
    // Neither the token nor the receipt was logged.
    for (const std::string& text : log.Texts()) {
        EXPECT_EQ(text.find(rig.token), std::string::npos) << text;
        // The first 24 characters are enough to find a receipt that was logged only in part.
        EXPECT_EQ(text.find(receipt.substr(0, 24)), std::string::npos) << text;
    }
}

// Each row spoils the bootstrap answer in its own way. The request that needed the address must
// then fail with the row's code and message, and the partner endpoint must see nothing.
TEST_F(Ecomm, AFailedDiscoveryFailsItsRequestAndSendsNothingElsewhere) {
    larkserver_test::ServerFixture& server = rig.server;
    struct Row {
        const char* what;
        std::function<void()> arrange;
        iap::Code code;
        const char* message;
    };
    // Puts a crm_iap of the given value into the bootstrap answer. The ASSERT leaves only this
    // lambda: after a failure the row still goes on, with the test already marked as failed.
    const auto member = [&server](const Json::Value& value) {
        Json::Value members;
        members["crm_iap"] = value;
        ASSERT_TRUE(server.setBootstrap(members));
    };
    // A missing, a null and an empty address share one message and differ only in their code, so
    // both columns have to be compared.
    const Row rows[] = {
        {"no crm_iap",
         [&] {
             ASSERT_GT(server.addScript(R"({"path":"/config/*","status":200,"body":"{\"quorrel\":\"x\"}"})"),
                       0);
         },
         iap::kBadArgument, "Nimbrel request didn't return ecommerce address"},
        {"a null crm_iap", [&] { member(Json::Value()); }, iap::kWrongState,
         "Nimbrel request didn't return ecommerce address"},
        {"an empty crm_iap", [&] { member(""); }, iap::kPartnerFailure,
         "Nimbrel request didn't return ecommerce address"},
        {"plain http elsewhere", [&] { member("http://192.0.2.7/partners/inapp_crm/"); },
         iap::kPartnerFailure, "Nimbrel request returned an ecommerce address without https"},
        {"404", [&] { ASSERT_GT(server.addScript(R"({"path":"/config/*","status":404})"), 0); }, iap::kFailed,
         "Nimbrel request failed"},
        {"not JSON",
         [&] { ASSERT_GT(server.addScript(R"({"path":"/config/*","status":200,"body":"x"})"), 0); },
         iap::kPartnerUnread, "Nimbrel request failed to parse"},
        // Ended at the short answers' cap, never parsed.
        {"an answer over 64 KiB",
         [&] {
             // The body is valid JSON, four characters longer than the limit: two for the opening
             // bracket and quote, two for the closing ones. Only its size can make it fail, so the
             // expected code is that of the size limit and not the one for unreadable JSON.
             Json::Value script;
             script["path"] = "/config/*";
             script["status"] = 200;
             script["body"] = "[\"" + std::string(iap::kShortAnswerLimit, 'x') + "\"]";
             ASSERT_GT(server.addScript(script), 0);
         },
         static_cast<iap::Code>(ovwebtools::kErrorBodyTooLarge), "Nimbrel connection failed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Undoes the previous row: its script, its bootstrap member and its log entries. The path
        // list at the end of the loop covers the whole log, so leftovers would break it.
        ASSERT_TRUE(server.clearScripts() && server.setBootstrap(Json::Value(Json::objectValue)) &&
                    server.clearLog());
        row.arrange();
        auto service = Make();
        const iap_test::Outcome outcome = Ask(*service, "pre_buy_registration", kItem);
        EXPECT_EQ(static_cast<iap::Code>(outcome.code), row.code);
        EXPECT_EQ(outcome.message, row.message);
        const iap::TransactionInfoExtended record = RecordOf(outcome.data);
        // The failed registration still yields a record, although its input was an item and no
        // transaction. The state is -1, and the error repeats the outcome's code.
        EXPECT_EQ(record.transaction_state, -1);
        EXPECT_EQ(record.error, outcome.code);
        EXPECT_EQ(service->GetAddress(), "") << "no address left behind";
        // The next request discovers again; nothing went anywhere else.
        Ask(*service, "check_limitations", R"({"items":[{"billing_methods":[{"name":"ios"}]}]})");
        // Two lookups and no partner path: the failure was not remembered as an answer, and
        // neither request was sent on. The outcome of the second request is not compared, only
        // where it went.
        EXPECT_EQ(Paths(server), (std::vector<std::string>{"/config/larkhollow", "/config/larkhollow"}));
    }
}

// One service runs through a table of replies. A row gives the request, its input, the scripted
// answer and the expected code; its check looks at the message and the output.
TEST_F(Ecomm, EachReplyWithItsCodeAndOutput) {
    larkserver_test::ServerFixture& server = rig.server;
    const std::string report = Report("1000000002", "gems_100");
    // As the device store hands it back: an earlier empty message kept in the record.
    std::string reportedBefore = report;
    // Inserted before the last closing brace, which makes it one more member at the end of the
    // record. The 409 row expects this empty message to be replaced by the partner's.
    reportedBefore.insert(reportedBefore.rfind('}'), R"(,"error_message":"")");
    const std::string limits = R"({"items":[{"billing_methods":[{"name":"ios"}]}]})";
    struct Row {
        const char* what;
        const char* request;
        std::string input;
        const char* script;  // the endpoint's answer; null: the server's own
        iap::Code code;
        std::function<void(const iap_test::Outcome&)> check;
    };
    // These failed registrations return no data at all, unlike the ones refused with details,
    // which return a record.
    const auto empty = [](const iap_test::Outcome& o) { EXPECT_EQ(o.data, ""); };
    const std::string input = kItem;
    const Row rows[] = {
        {"status \"1\"", "pre_buy_registration", input, R"({"status":200,"body":"{\"status\":\"1\"}"})",
         iap::kOk, [&](const iap_test::Outcome& o) { EXPECT_EQ(o.data, input); }},
        {"status \"0\"", "pre_buy_registration", input, R"({"status":200,"body":"{\"status\":\"0\"}"})",
         iap::kPartnerRefused,
         [&](const iap_test::Outcome& o) {
             // The full stop at the end tells this message, for a status that was read and is not
             // "1", from the one in the next row, for a status of the wrong type.
             EXPECT_EQ(o.message, "[pre_buy_registration] Ecomm response failed to parse.");
             empty(o);
         }},
        {"status the number 1", "pre_buy_registration", input, R"({"status":200,"body":"{\"status\":1}"})",
         iap::kPartnerUnread,
         [&](const iap_test::Outcome& o) {
             EXPECT_EQ(o.message, "[pre_buy_registration] Ecomm response failed to parse");
             empty(o);
         }},
        // A report the server did not take is no verdict: to be tried again
        // later (-1), its state never left at the purchase's 1.
        {"500", "end_transaction", report, R"({"status":500,"body":"down"})", iap::kPartnerError,
         [&](const iap_test::Outcome& o) {
             EXPECT_EQ(o.message, "[end_transaction] Internal Server Error");
             const iap::TransactionInfoExtended record = RecordOf(o.data);
             EXPECT_EQ(record.transaction_state, -1);
             EXPECT_EQ(record.error, static_cast<int>(iap::kPartnerError));
             // From 1 in the report to 2: an attempt is counted even when the server fails.
             EXPECT_EQ(record.process_count, 2u);
         }},
        {"503 with details", "end_transaction", report,
         R"({"status":503,"body":"{\"code\":99,\"code_str\":\"busy\",\"message\":\"later\"}"})",
         iap::kPartnerDetails,
         [&](const iap_test::Outcome& o) {
             const iap::TransactionInfoExtended record = RecordOf(o.data);
             // Readable details do not turn a 503 into a verdict. The partner's code 99 is
             // recorded, yet the state stays at -1, where the 409 further down gives -3.
             EXPECT_EQ(record.transaction_state, -1);
             EXPECT_EQ(record.error, 99);
         }},
        {"200 not JSON", "end_transaction", report, R"({"status":200,"body":"<html>"})", iap::kPartnerUnread,
         [&](const iap_test::Outcome& o) {
             EXPECT_EQ(o.message, "[end_transaction] Ecomm response failed to parse");
             EXPECT_EQ(RecordOf(o.data).transaction_state, -1);
         }},
        {"200 with status \"0\"", "end_transaction", report, R"({"status":200,"body":"{\"status\":\"0\"}"})",
         iap::kPartnerRefused,
         [&](const iap_test::Outcome& o) { EXPECT_EQ(RecordOf(o.data).transaction_state, -3); }},
        {"409 with details", "end_transaction", reportedBefore,
         R"({"status":409,"body":"{\"code\":12,\"code_str\":\"receipt_used\",\"message\":\"seen\"}"})",
         iap::kPartnerDetails,
         [&](const iap_test::Outcome& o) {
             EXPECT_EQ(o.message, "receipt_used");
             // The partner's number is kept in two places, as ecomm_error in the result text and
             // as error in the record, while the outcome's own code only says that there were
             // details.
             EXPECT_NE(o.resultText.find("\"ecomm_error\":12"), std::string::npos) << o.resultText;
             const iap::TransactionInfoExtended record = RecordOf(o.data);
             EXPECT_EQ(record.transaction_state, -3);
             EXPECT_EQ(record.error, 12);
             EXPECT_EQ(record.error_string, "receipt_used");
             EXPECT_EQ(record.error_message, "seen") << "the partner's message goes with the refusal";
             EXPECT_EQ(record.process_count, 2u);
         }},
        {"403 with details before a purchase", "pre_buy_registration", input,
         R"({"status":403,"body":"{\"code\":7,\"code_str\":\"limited\",\"message\":\"wait\",)"
         R"(\"next_transaction_time\":\"soon\",\"seconds_before_next_transaction\":60}"})",
         iap::kPartnerDetails,
         [&](const iap_test::Outcome& o) {
             const iap::TransactionInfoExtended record = RecordOf(o.data);
             EXPECT_EQ(record.error, 7);
             EXPECT_EQ(record.error_string, "limited");
             EXPECT_EQ(record.seconds_before_transaction, 60);
             // The 403 came before any purchase, so the state is -1 even though the partner gave
             // its reasons; the -3 of the 409 belongs to a reported receipt.
             EXPECT_EQ(record.transaction_state, -1);
         }},
        {"404 not JSON", "end_transaction", report, R"({"status":404,"body":"<html>"})", iap::kPartnerUnread,
         [&](const iap_test::Outcome& o) {
             // Worded differently from the unreadable 200 above, though both give the same code
             // and leave the state at -1.
             EXPECT_EQ(o.message, "[end_transaction] Failed to parse ecomm response");
             EXPECT_EQ(RecordOf(o.data).transaction_state, -1);
         }},
        {"limits as received", "check_limitations", limits, R"({"status":200,"body":"{\"enabled\":true}\n"})",
         iap::kOk, [&](const iap_test::Outcome& o) { EXPECT_EQ(o.data, "{\"enabled\":true}\n"); }},
        {"no receipt", "end_transaction", R"({"item_id":"gems_100","process_count":3})", nullptr,
         iap::kBadArgument,
         [&](const iap_test::Outcome& o) {
             EXPECT_EQ(o.message, "[end_transaction] Could not get receipt data from input data");
             const iap::TransactionInfoExtended record = RecordOf(o.data);
             // Counted from 3 to 4 although nothing was sent: a report without a receipt is an
             // attempt too.
             EXPECT_EQ(record.process_count, 4u);
             EXPECT_EQ(record.transaction_state, -1);
             EXPECT_EQ(record.error, static_cast<int>(iap::kBadArgument));
         }},
        {"no items", "check_limitations", R"({"items":[]})", nullptr, iap::kNoTransfer, nullptr},
    };
    auto service = Make();
    Ask(*service, "check_limitations", limits);  // the endpoint found once
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, a row with no script of its own would still meet the previous row's
        // answer.
        ASSERT_TRUE(server.clearScripts());
        if (row.script != nullptr) {
            // Skips the script's opening brace and puts the path in front:
            // {"status":500,"body":"down"} becomes
            // {"path":"/partners/inapp_crm/","status":500,"body":"down"}. A script must therefore
            // start with a brace and hold at least one member.
            const std::string script = std::string("{\"path\":\"") + kEndpoint + "\"," + (row.script + 1);
            ASSERT_GT(server.addScript(script), 0);
        }
        const std::uint64_t since = server.lastSeq();
        const iap_test::Outcome outcome = Ask(*service, row.request, row.input);
        EXPECT_EQ(static_cast<iap::Code>(outcome.code), row.code);
        // The last row has a null check, which makes an empty std::function; calling that would
        // throw.
        if (row.check) row.check(outcome);
        // A scripted row must cause exactly one exchange, so a 500 or 503 is not retried by the
        // service itself. A row without a script must be answered without reaching the partner.
        EXPECT_EQ(Exchanges(since).size(), row.script != nullptr ? 1u : 0u);
    }
}

TEST_F(Ecomm, AnswersWithoutExchangeSettingsAndCancelling) {
    larkserver_test::ServerFixture& server = rig.server;
    // Settings.
    iap::OVEcommCRMService idle({server.servicesUrl(), {}});
    std::uint32_t id = 31;
    // Before Initialize has succeeded, any data is beside the point: the request is turned away
    // for the state of the service.
    EXPECT_EQ(idle.RunRequest("end_transaction", "{}", 1, id), iap::kWrongState);
    iap_test::LogCapture log;
    EXPECT_EQ(idle.Initialize("s", R"({"IGP_shortcode":"L","client_id":"c"})"), iap::kBadArgument);
    EXPECT_TRUE(
        log.Has("OVEcommCRMService::CreationSettings parse failed [0x80000002] on : reader >> "
                "ovwebtools::JsonReader::ByName(\"app_version\", m_app_version)\n"));
    // The refused settings did name a client, "c", but nothing of them is kept.
    EXPECT_EQ(idle.GetSettings().m_clientId, "");
    // The token may be left out, as the next call shows, but a token of the wrong type is refused.
    // A failed Initialize can be repeated; once one has succeeded, a further call gives
    // kWrongState.
    EXPECT_EQ(
        idle.Initialize("s", R"({"IGP_shortcode":"L","client_id":"c","access_token":5,"app_version":"1"})"),
        iap::kBadArgument);
    EXPECT_EQ(idle.Initialize("s", R"({"IGP_shortcode":"L","client_id":"c","app_version":"1"})"), iap::kOk);
    // Without a token no_syn starts at "1"; the first test shows a new token setting it to "0".
    EXPECT_EQ(idle.GetSettings().m_noSyn, "1");
    EXPECT_FALSE(idle.GetSettings().m_access_token.IsSet());
    EXPECT_EQ(idle.Initialize("s", "{}"), iap::kWrongState);

    auto service = Make();
    // Answered at once, with no exchange.
    const iap_test::Outcome unread = Ask(*service, "reprocess_transaction", "not json");
    // Input that cannot be read is no failure of the request: the code is 0, and the verdict
    // stands in a new record with state -3 and a first count of 1.
    EXPECT_EQ(unread.code, 0);
    EXPECT_EQ(RecordOf(unread.data).transaction_state, -3);
    EXPECT_EQ(RecordOf(unread.data).process_count, 1u);
    const iap_test::Outcome paid = Ask(*service, "reprocess_transaction",
                                       R"({"payment_state":1,"process_count":2,"error":9,"x":"kept"})");
    // A payment_state of 1 settles the record: the state becomes 1, the old error 9 is cleared to
    // 0 and the count goes from 2 to 3. The unknown member x is carried along.
    const iap::TransactionInfoExtended settled = RecordOf(paid.data);
    EXPECT_EQ(settled.transaction_state, 1);
    EXPECT_EQ(settled.error, 0);
    EXPECT_EQ(settled.process_count, 3u);
    EXPECT_NE(paid.data.find("\"x\":\"kept\""), std::string::npos);
    // Records whose state is -1 or 2 are not reported to the partner; they come back exactly as
    // given, with no count added.
    for (const char* data : {R"({"transaction_state":-1,"item_id":"a"})", R"({"transaction_state":2})"}) {
        const iap_test::Outcome outcome = Ask(*service, "end_transaction", data);
        EXPECT_EQ(outcome.code, 0);
        EXPECT_EQ(outcome.data, data);
    }
    // Not even the bootstrap lookup is in the log, so these answers do not need the endpoint to be
    // known.
    EXPECT_TRUE(server.requests().empty());
    // Refusals without data, and unknown names.
    id = 77;
    // Refused at the call and also reported by an event, which carries the id passed in, 77. The
    // unknown name below is refused with the same code but leaves no event.
    EXPECT_EQ(service->RunRequest("pre_buy_registration", nullptr, 4, id), iap::kBadArgument);
    const iap_test::Outcome refused = iap_test::Pop(*service);
    EXPECT_EQ(refused.requestId, 77u);
    EXPECT_EQ(static_cast<iap::Code>(refused.code), iap::kBadArgument);
    EXPECT_EQ(refused.message, "[pre_buy_registration] requires data");
    EXPECT_EQ(service->RunRequest("pre_buy", "{}", 4, id), iap::kBadArgument);
    EXPECT_FALSE(service->HasEvent());

    // Cancelled while the partner holds its answer: no event.
    ASSERT_GT(server.addScript(std::string(R"({"path":")") + kEndpoint + R"(","hold":true})"), 0);
    ASSERT_EQ(service->RunRequest("pre_buy_registration", kItem, 4, id), iap::kOk);
    // Waits until the server really holds the request, lookup included, so that the cancel meets a
    // transfer under way and not one still to be started.
    ASSERT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 1; }));
    EXPECT_EQ(service->CancelRequest(id), iap::kOk);
    EXPECT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 0; }));
    EXPECT_FALSE(service->HasRequest(id));
    EXPECT_FALSE(service->HasEvent());
    // The id is forgotten once cancelled, so a second cancel is refused like an unknown one.
    EXPECT_EQ(service->CancelRequest(id), iap::kBadArgument);
}

TEST_F(Ecomm, ThePartnerChecksReceiptsNoncesAndLimits) {
    larkserver_test::ServerFixture& server = rig.server;
    auto service = Make();
    const std::string report = Report("1000000003", "gems_100");
    // The first of two equal reports. The partner keeps them as one accepted entry with repeats at
    // 1, which is checked further down.
    EXPECT_EQ(Ask(*service, "end_transaction", report).code, 0);
    // The same report from the same device: accepted again.
    EXPECT_EQ(Ask(*service, "end_transaction", report).code, 0);
    struct Row {
        const char* what;
        std::string settings;
        std::string input;
        const char* codeStr;
    };
    // Only the device differs, and "dev 2" has the same five characters in length. The receipt is
    // the one already accepted from "dev 1".
    const std::string other = Settings(rig.token).replace(Settings(rig.token).find("dev 1"), 5, "dev 2");
    // The last two rows use transaction ids of their own, so they fail on the receipt itself and
    // not as used ones. In the changed product only item_id becomes gems_500, while the signed
    // receipt still names gems_100; the search includes the quotes, ten characters in all, and so
    // cannot hit the Base64.
    const Row rows[] = {
        {"another device", other, report, "receipt_used"},
        {"a forger's key", Settings(rig.token), Report("1000000004", "gems_100", std::string(32, 'o')),
         "receipt_invalid"},
        {"a changed product", Settings(rig.token),
         Report("1000000005", "gems_100")
             .replace(Report("1000000005", "gems_100").find("\"gems_100\""), 10, "\"gems_500\""),
         "receipt_invalid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The device is part of the settings, and a service takes those once, so each row gets a
        // service of its own.
        auto reporter = Make(row.settings);
        const iap_test::Outcome outcome = Ask(*reporter, "end_transaction", row.input);
        EXPECT_EQ(static_cast<iap::Code>(outcome.code), iap::kPartnerDetails);
        EXPECT_EQ(outcome.message, row.codeStr);
        EXPECT_EQ(RecordOf(outcome.data).transaction_state, -3);
    }
    Json::Value reports;
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    ASSERT_EQ(reports["accepted"].size(), 1u);
    EXPECT_EQ(reports["accepted"][0]["repeats"].asInt(), 1);
    // One entry per row, in the order they were sent, so the first is the report from the other
    // device.
    ASSERT_EQ(reports["refused"].size(), 3u);
    EXPECT_EQ(reports["refused"][0]["code_str"].asString(), "receipt_used");

    // Limits set through the control interface.
    Json::Value limits;
    limits["credential"] = "iphone:ABEiM0RV";
    limits["enabled"] = true;
    limits["blocked"] = true;
    limits["seconds"] = 90;
    ASSERT_TRUE(server.control("PUT", "/partners/limits", limits));
    // The limits query still succeeds and says enabled; it is the registration after it that is
    // refused, with the 90 seconds set above in its record.
    EXPECT_EQ(Ask(*service, "check_limitations", R"({"items":[{"billing_methods":[{"name":"ios"}]}]})").data,
              "{\"enabled\":true}");
    const iap_test::Outcome limited = Ask(*service, "pre_buy_registration", kItem);
    EXPECT_EQ(static_cast<iap::Code>(limited.code), iap::kPartnerDetails);
    EXPECT_EQ(RecordOf(limited.data).seconds_before_transaction, 90);

    // The partner's own checks: a nonce seen in the last day, a missing
    // header, a token it does not know.
    const auto post = [&](const char* nonce, bool withApp, const std::string& token) {
        // Builds the request by hand, since the service makes a new nonce for each request and
        // sends all its headers. Returns the HTTP status, or -1 when no exchange came about.
        ovwebtools::OvWebTools web;
        if (web.Initialize(ovwebtools::OvWebTools::CreationSettings()) != 0) return -1;
        ovwebtools::UrlConnection connection = web.CreateUrlConnection();
        ovwebtools::UrlRequest request = web.CreateUrlRequest();
        request.SetUrl((server.servicesUrl() + kEndpoint).c_str());
        request.SetMethod(ovwebtools::UrlRequest::kPost);
        // The token is not escaped here, so it must hold no character with a meaning in a form.
        request.SetData("action=check_limit&token=" + token);
        if (withApp) request.AddHeader("X-App", "LARK");
        request.AddHeader("X-App-Version", "1");
        request.AddHeader("X-App-Nounce", nonce);
        if (connection.StartRequest(request) != 0) return -1;
        // The empty step means that nothing but the waiting is done between checks; the response
        // is read only once the connection has stopped running.
        if (!iap_test::StepUntil([] {}, [&connection] { return !connection.IsRunning(); })) return -1;
        return connection.GetUrlResponse().GetResponseCode();
    };
    EXPECT_EQ(post("once", true, rig.token), 200);
    // The same nonce a second time, all else equal, so the 409 can only come from the repeat. The
    // two calls after it use new nonces, which lets the missing header and the unknown token show
    // their own codes.
    EXPECT_EQ(post("once", true, rig.token), 409);
    EXPECT_EQ(post("no-app", false, rig.token), 400);
    EXPECT_EQ(post("stranger", true, "0123"), 401);
}

// On the counted clock a partner's transfer holds a ticket from its start
// until its end, answered or cancelled while the partner holds its answer.
TEST_F(Ecomm, EachTransferHoldsATicketOfTheProgramsCount) {
    larkserver_test::ServerFixture& server = rig.server;
    for (const bool cancelled : {false, true}) {
        // Declared before the service, which is given its address, and so destroyed after it.
        ovwebtools::RequestsInFlight inFlight;
        auto service = Make(Settings(rig.token), &inFlight);
        ASSERT_GT(server.addScript(std::string(R"({"path":")") + kEndpoint + R"(","times":1,"hold":true})"),
                  0);
        std::uint32_t id = 0;
        ASSERT_EQ(service->RunRequest("pre_buy_registration", kItem, 4, id), iap::kOk);
        ASSERT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 1; }));
        // The lookup is over by the time the partner holds the request, so the count of 1 is the
        // held transfer alone.
        EXPECT_EQ(inFlight.Outstanding(), 1) << "cancelled " << cancelled << ": while the partner holds it";
        if (cancelled) {
            EXPECT_EQ(service->CancelRequest(id), iap::kOk);
            EXPECT_TRUE(iap_test::DriveUntil(*service, [&server] { return server.held() == 0; }));
        } else {
            EXPECT_EQ(server.release(), 1);
            EXPECT_EQ(iap_test::Await(*service).code, 0);
        }
        // Driven until it holds and not checked at once, because the ticket may come back a few
        // steps after the event or the cancel.
        EXPECT_TRUE(iap_test::DriveUntil(*service, [&inFlight] { return inFlight.Outstanding() == 0; }))
            << "cancelled " << cancelled << ": given back at its end";
    }
}

}  // namespace
