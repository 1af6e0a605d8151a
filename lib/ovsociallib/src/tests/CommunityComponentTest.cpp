// The community web component: the request texts and what logs show of
// them, the reply routing, and SendByGet's refusals against a larkserver the
// test starts (nothing refused reaches the server).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"
#include "lib/ovsociallib/src/ovlive/RequestText.h"
#include "lib/ovsociallib/src/tests/CommunityTestSupport.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib_test {
namespace {

using namespace sociallib;

// The two constructor numbers become the opening pairs "f|15|i|7|", and each Add appends
// key|value| behind them. A refusal sticks: that Add and the ones after it leave the text as it
// was. Here "p" fails on the '|' in its value, so "un" is absent too.
TEST(RequestText, PairsFollowTheFunctionAndGameAndRefuseWhatBreaksFields) {
    RequestText login(15, 7);
    login.Add("u", "ann").Add("p", "s3cret|x").Add("un", 1);
    EXPECT_TRUE(login.IsRefused());
    EXPECT_EQ(login.RefusedKey(), "p");
    EXPECT_EQ(login.Text(), "f|15|i|7|u|ann|") << "nothing after the refused pair";

    // Refused are the field separator and control characters, 0x7f included. The UTF-8 bytes of
    // "caf\xc3\xa9" pass, and so does an empty value, which still takes its place as "n||".
    const struct {
        const char* value;
        bool refused;
    } values[] = {{"plain", false},      {"caf\xc3\xa9", false}, {"", false},       {"a|b", true},
                  {"line\nbreak", true}, {"tab\tx", true},       {"del\x7f", true}, {"cr\r", true}};
    for (const auto& v : values) {
        RequestText text(16, 41527);
        text.Add("n", v.value);
        EXPECT_EQ(text.IsRefused(), v.refused) << v.value;
        if (!v.refused) {
            EXPECT_EQ(text.Text(), std::string("f|16|i|41527|n|") + v.value + "|");
        }
    }

    RequestText fits(77, 7);
    // A one-letter key costs 3 characters besides its value: the key and two separators.
    // "f|77|i|7|" is 9 long, so the value gets kMaxLength - 12 and the text ends exactly at the
    // limit, which still fits.
    fits.Add("l", std::string(RequestText::kMaxLength - fits.Text().size() - 3, 'x'));
    EXPECT_FALSE(fits.IsRefused());
    EXPECT_EQ(fits.Text().size(), RequestText::kMaxLength);
    // Even an empty value needs "o||", three characters beyond the limit. The refusal is reported
    // as "length", not under the pair's own key.
    fits.Add("o", "");
    EXPECT_TRUE(fits.IsRefused());
    EXPECT_EQ(fits.RefusedKey(), "length");

    RequestText shown(15, 7);
    // The last pair has "p" as its value, so masking must go by key: a plain search for "|p|"
    // would also hit the end of "up|p|".
    shown.Add("u", "ann").Add("p", "s3cret").Add("l", "EN").Add("up", "p");
    EXPECT_EQ(shown.Text(), "f|15|i|7|u|ann|p|s3cret|l|EN|up|p|");
    EXPECT_EQ(shown.ForLog(), "f|15|i|7|u|ann|p|***|l|EN|up|p|");
}

// A component that records what reached its hooks; its error hook also runs the base's.
class HookRecorder : public OVWTWebComponent {
public:
    explicit HookRecorder(const CommunityContext& context) : OVWTWebComponent(context) { Init(); }
    // Does not call the base, which is why success rows in the tests expect no client event.
    int OnUpdateSuccess(int functionId, std::string& payload) override {
        hooks.push_back("success " + std::to_string(functionId) + " " + payload);
        return 1;
    }
    int OnUpdateError(int functionId, std::string& payload) override {
        // Recorded before the base runs, since the base gets the payload by non-const reference.
        // The base's hook is what leads to the client's "failure" event.
        hooks.push_back("error " + std::to_string(functionId) + " " + payload);
        return OVWTWebComponent::OnUpdateError(functionId, payload);
    }
    std::vector<std::string> hooks;
};

class CommunityComponentTest : public CommunityFixture {
protected:
    void SetUpWithServer() override {
        UseCommunityRoute();
        component = std::make_unique<HookRecorder>(*context);
    }

    std::unique_ptr<HookRecorder> component;
    CapturedLog captured;
    std::vector<std::string>& log = captured.lines;
};

// The component is told function 99 while the replies name others, so the expected texts show
// which id was used: "failure 15 46" took it from the reply, "failure 99 -3" fell back because the
// reply could not be read. An unknown result letter ("x") and the cancellation text "606" end
// silently.
TEST_F(CommunityComponentTest, RepliesReachTheirHooksOrEndAsTheFailureTheyWere) {
    // Limits of a field: one of kFieldBuffer characters is too long for a function id, one
    // character less (zeros and "15") still reads as 15. An error code of kShortFieldBuffer digits
    // gives -3; one digit less is read and held at 2147483647.
    const std::string longField(OVWTWebComponent::kFieldBuffer, '1');
    const std::string fullField = std::string(OVWTWebComponent::kFieldBuffer - 3, '0') + "15";
    const std::string longCode(OVWTWebComponent::kShortFieldBuffer, '4');
    const struct {
        std::string reply;
        std::vector<std::string> hooks;
        std::vector<std::string> client;
        bool answered = true;  // false: the manager's HTTP error (its status's digits, or none)
    } cases[] = {
        {"f|15|r|s|u|ann|t|5|", {"success 15 u|ann|t|5|"}, {}},
        {"g|15|r|s|", {"success 15 "}, {}},
        {"g|15|r|e|46|", {"error 15 46|"}, {"failure 15 46"}},
        {"f|12|r|e|48|u|bob|", {"error 12 48|u|bob|"}, {"failure 12 48"}},
        {"f|16|r|x|", {}, {}},
        {"606", {}, {}},
        // No answer, an HTTP error status, an answer that is no reply: each as itself.
        {"", {}, {"network error"}, false},
        {"404", {}, {"server error 99 404"}, false},
        {"500", {}, {"server error 99 500"}, false},
        {"500", {}, {"failure 99 -3"}},
        {"<html>busy</html>", {}, {"failure 99 -3"}},
        {"x|15|r|s|", {}, {"failure 99 -3"}},
        {"f|15|q|s|", {}, {"failure 99 -3"}},
        {"f|15", {}, {"failure 99 -3"}},
        {"f|" + fullField + "|r|s|a|", {"success 15 a|"}, {}},
        {"f|" + longField + "|r|s|", {}, {"failure 99 -3"}},
        {"f|15|r|s|" + longField + "|", {"success 15 " + longField + "|"}, {}},
        {"f|15|r|e|" + longCode + "|", {"error 15 " + longCode + "|"}, {"failure 15 -3"}},
        {"f|15|r|e|" + longCode.substr(1) + "|",
         {"error 15 " + longCode.substr(1) + "|"},
         {"failure 15 2147483647"}},
    };
    for (const auto& c : cases) {
        component->hooks.clear();
        client.events.clear();
        std::string reply = c.reply;
        component->OnUpdateResponse(99, reply, c.answered);
        EXPECT_EQ(component->hooks, c.hooks) << c.reply.substr(0, 40);
        EXPECT_EQ(client.events, c.client) << c.reply.substr(0, 40);
    }
}

TEST_F(CommunityComponentTest, SendsTheEncodedTextWithTheVersion) {
    ASSERT_TRUE(server.script(16, "f|16|r|s|x|9|"));
    RequestText text(16, component->GetGameId());
    text.Add("u", "ann");
    EXPECT_EQ(component->SendByGet(16, component.get(), text, 1), 1);
    EXPECT_EQ(client.sends, 1);
    ASSERT_TRUE(UpdateUntil(*manager, [&] { return !component->hooks.empty(); }));
    EXPECT_EQ(component->hooks, std::vector<std::string>{"success 16 x|9|"});
    EXPECT_EQ(server.texts(), std::vector<std::string>{"f|16|i|7|u|ann|"});
    const auto logged = server.server.requests();
    ASSERT_EQ(logged.size(), 1u);
    // The encoder returns an array that the caller must free with delete[].
    char* encoded = vonder_encodeString("f|16|i|7|u|ann|");
    EXPECT_EQ(logged[0].query, "b=" + std::string(encoded) + "&v=3");
    delete[] encoded;
    // The encoded form counts as well: the server turns it back into the plain text, so a logged
    // query would give away what ForLog masks.
    for (const std::string& line : log)
        EXPECT_EQ(line.find(logged[0].queryField("b")), std::string::npos)
            << "a log shows the query: " << line;
}

TEST_F(CommunityComponentTest, RefusedSendsQueueNothingAndReachNoServer) {
    // The third argument makes the server hold its answer, which keeps the manager busy for the
    // second half of the test.
    ASSERT_TRUE(server.script(16, "", true));
    RequestText piped(15, 7);
    piped.Add("u", "ann").Add("p", "pass|word");
    RequestText tooLong(77, 7);
    tooLong.Add("o", std::string(3500, 'm'));  // a text that fits, a query that does not
    RequestText login(15, 7);
    login.Add("u", "ann").Add("p", "hunter2");

    // Both refusals are immediate: the return value is 0 and the client hears -101 without any
    // Update.
    EXPECT_EQ(component->SendByGet(15, component.get(), piped, 1), 0);
    EXPECT_EQ(component->SendByGet(77, component.get(), tooLong, 1), 0);
    EXPECT_EQ(client.events, (std::vector<std::string>{"failure 15 -101", "failure 77 -101"}));
    EXPECT_EQ(manager->PendingCount(), 0u);
    EXPECT_FALSE(manager->IsBusy());
    bool named = false;
    for (const std::string& line : log)
        named = named || line.find("\"p\" cannot be sent") != std::string::npos;
    EXPECT_TRUE(named) << "the log line names the key";

    // While the manager is busy a send is refused as a network error.
    RequestText keepAlive(16, 7);
    EXPECT_EQ(component->SendByGet(16, component.get(), keepAlive, 1), 1);
    manager->Update();
    ASSERT_TRUE(server.server.waitHeld(1));
    client.events.clear();
    // This text is valid and would be sent by an idle manager, so the network error comes from the
    // busy one alone.
    EXPECT_EQ(component->SendByGet(15, component.get(), login, 1), 0);
    EXPECT_EQ(client.events, std::vector<std::string>{"network error"});
    EXPECT_EQ(manager->PendingCount(), 1u);
    for (const std::string& line : log) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;

    // Without an address nothing can be queued: a network error too.
    manager.reset();
    // A fresh manager is not busy, which leaves the empty configuration as the only reason for the
    // refusal below.
    OVWTManager idle;
    CommunityConfig empty;
    CommunityContext bare{idle, client, empty, communitySettings};
    HookRecorder unconfigured(bare);
    client.events.clear();
    EXPECT_EQ(unconfigured.SendByGet(16, &unconfigured, keepAlive, 1), 0);
    EXPECT_EQ(client.events, std::vector<std::string>{"network error"});
    EXPECT_EQ(server.texts(), std::vector<std::string>{"f|16|i|7|"}) << "only the keep-alive was sent";
}

}  // namespace
}  // namespace sociallib_test
