// The controller with fake services: rule sets, commands running their
// actions, the queue of finished commands, and what ends a command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iap/Controller.h"
#include "iap/Result.h"
#include "iap/tests/TestSupport.h"

namespace {

using iap::Code;
using iap::Controller;
using iap_test::Fake;
using iap_test::FakePartner;
using iap_test::FakeStore;
using iap_test::LogCapture;
using iap_test::ReadRuleSet;

constexpr const char* kStoreRules = R"({"name":"store","rules":[
    {"name":"buy","actions":[{"service":"device","request":"buy"},{"service":"partner","request":"check"}]},
    {"name":"confirm","actions":[{"service":"device","request":"confirm"}]}]})";

std::string Ok() {
    return iap::Result(0, "answer").ToText();
}

std::string Failure(Code code, const std::string& text) {
    return iap::Result(static_cast<int>(code), text.c_str()).ToText();
}

struct Finished {
    std::uint32_t id;
    std::string receiver;
    std::string result;
    std::string data;
    bool operator==(const Finished&) const = default;
};

void PrintTo(const Finished& f, std::ostream* os) {
    *os << "{" << f.id << ", " << f.receiver << ", " << f.result << ", " << f.data << "}";
}

// Everything in the controller's queue, oldest first.
std::vector<Finished> Drain(Controller& controller) {
    std::vector<Finished> out;
    while (controller.HasEvents()) {
        iap::EventHandle event;
        if (controller.PopEvent(event) != iap::kOk) break;
        const auto* result = event.As<iap::CommandResultEvent>();
        if (result == nullptr) {
            out.push_back({0, "not a command_result", "", ""});
            continue;
        }
        out.push_back({result->m_commandId, result->m_receiverName, result->m_result, result->m_data});
    }
    return out;
}

// A controller with the "device" and "partner" fakes and the store's rules.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(controller.RegisterServiceFactory<FakeStore>("device"), iap::kOk);
        ASSERT_EQ(controller.RegisterServiceFactory<FakePartner>("partner"), iap::kOk);
        ASSERT_EQ(controller.AddRuleSet(ReadRuleSet(kStoreRules)), iap::kOk);
        ASSERT_EQ(controller.Initialize(R"({"game":"larkhollow"})"), iap::kOk);
        device = Fake(controller, "device");
        partner = Fake(controller, "partner");
        ASSERT_NE(device, nullptr);
        ASSERT_NE(partner, nullptr);
    }

    // Runs `count` updates; the first failure code of them, else 0.
    Code Updates(int count) {
        Code first = iap::kOk;
        for (int i = 0; i < count; ++i) {
            const Code code = controller.Update();
            if (first == iap::kOk) first = code;
        }
        return first;
    }

    Controller controller;
    iap_test::FakeService* device = nullptr;
    iap_test::FakeService* partner = nullptr;
};

// One command from execution to the queue, by what the services answer.
struct CommandCase {
    const char* name;
    void (*script)(iap_test::FakeService& device, iap_test::FakeService& partner);
    const char* rule;
    Code executeCode;
    Code updateCode;  // the first failure of the updates, or 0
    std::vector<Finished> finished;
    std::size_t partnerCalls;
};

const std::vector<CommandCase>& CommandCases() {
    static const std::vector<CommandCase> cases = {
        {"two actions hand the first answer's data on",
         [](auto&, auto&) {},
         "buy",
         iap::kOk,
         iap::kOk,
         {{1, "User", Ok(), "in+device.buy+partner.check"}},
         1},
        {"a one-action rule",
         [](auto&, auto&) {},
         "confirm",
         iap::kOk,
         iap::kOk,
         {{1, "User", Ok(), "in+device.confirm"}},
         0},
        {"a failing first answer stops the command with its result and data",
         [](auto& d, auto&) { d.answerCode["buy"] = -5; },
         "buy",
         iap::kOk,
         iap::kOk,
         {{1, "User", Failure(static_cast<Code>(-5), "answer"), "in+device.buy"}},
         0},
        {"a second action that cannot start names itself",
         [](auto&, auto& p) { p.refuse["check"] = iap::kBusy; },
         "buy",
         iap::kOk,
         iap::kBusy,
         {{1, "User",
           Failure(iap::kBusy,
                   "[command] Failed to run request for this action. Rule[buy] Action{partner, check}"),
           "in+device.buy"}},
         1},
        {"a first action that cannot start leaves no event",
         [](auto& d, auto&) { d.refuse["buy"] = iap::kBusy; },
         "buy",
         iap::kBusy,
         iap::kOk,
         {},
         0},
        {"an unknown rule starts nothing", [](auto&, auto&) {}, "refund", iap::kBadArgument, iap::kOk, {}, 0},
        {"a result that does not parse ends the command",
         [](auto& d, auto&) { d.resultText["buy"] = "{not json"; },
         "buy",
         iap::kOk,
         iap::kWrongState,
         {{1, "User",
           Failure(iap::kBadArgument,
                   "[command] Cannot read the service's result. Rule[buy] Action{device, buy}"),
           "in+device.buy"}},
         0},
        {"a result without its code ends the command",
         [](auto& d, auto&) { d.resultText["buy"] = R"({"iap_error_string":"x"})"; },
         "buy",
         iap::kOk,
         iap::kBadArgument,
         {{1, "User",
           Failure(iap::kBadArgument,
                   "[command] Cannot read the service's result. Rule[buy] Action{device, buy}"),
           "in+device.buy"}},
         0},
    };
    return cases;
}

TEST_F(ControllerTest, CommandsEndAsTheServicesAnswer) {
    for (const CommandCase& c : CommandCases()) {
        SCOPED_TRACE(c.name);
        Controller fresh;
        ASSERT_EQ(fresh.RegisterServiceFactory<FakeStore>("device"), iap::kOk);
        ASSERT_EQ(fresh.RegisterServiceFactory<FakePartner>("partner"), iap::kOk);
        ASSERT_EQ(fresh.AddRuleSet(ReadRuleSet(kStoreRules)), iap::kOk);
        fresh.Initialize("{}");
        auto* d = Fake(fresh, "device");
        auto* p = Fake(fresh, "partner");
        c.script(*d, *p);
        std::uint32_t id = 0;
        EXPECT_EQ(fresh.ExecuteCommand("store", c.rule, "in", id), c.executeCode);
        Code updateCode = iap::kOk;
        for (int i = 0; i < 3; ++i) {
            const Code code = fresh.Update();
            if (updateCode == iap::kOk) updateCode = code;
        }
        EXPECT_EQ(updateCode, c.updateCode);
        EXPECT_EQ(Drain(fresh), c.finished);
        EXPECT_EQ(p->calls.size(), c.partnerCalls);
        EXPECT_EQ(fresh.GetRunningCount(), 0u) << "every command ended";
    }
}

TEST_F(ControllerTest, AFailedStartKeepsItsIdAndTheNextCommandGetsTheFollowingOne) {
    device->refuse["buy"] = iap::kBusy;
    std::uint32_t first = 0;
    EXPECT_EQ(controller.ExecuteCommand("store", "buy", "a", first), iap::kBusy);
    EXPECT_EQ(first, 1u);
    std::uint32_t second = 0;
    ASSERT_EQ(controller.ExecuteCommand("store", "confirm", "b", "Shop", second), iap::kOk);
    EXPECT_EQ(second, 2u);
    Updates(2);
    EXPECT_EQ(Drain(controller), (std::vector<Finished>{{2, "Shop", Ok(), "b+device.confirm"}}));
}

TEST_F(ControllerTest, FinishedCommandsAreCollectedWithTheirRequestsCancelled) {
    std::uint32_t id = 0;
    ASSERT_EQ(controller.ExecuteCommand("store", "confirm", "x", id), iap::kOk);
    EXPECT_EQ(controller.GetRunningCount(), 1u);
    EXPECT_FALSE(controller.HasEvents()) << "nothing before the service answered";
    EXPECT_EQ(controller.Update(), iap::kOk);
    EXPECT_EQ(controller.GetRunningCount(), 0u);
    EXPECT_EQ(device->cancelled, std::vector<std::uint32_t>{1}) << "the request is cancelled at its service";
    EXPECT_EQ(device->calls.at(0).requester, id);
}

TEST_F(ControllerTest, OneEventPerServicePerUpdate) {
    std::uint32_t ids[4] = {};
    for (auto& id : ids) ASSERT_EQ(controller.ExecuteCommand("store", "confirm", "x", id), iap::kOk);
    // Two answers queued at each service: the device's two commands and two
    // results the partner posts for the others.
    device->Update();
    device->events.erase(device->events.begin() + 2, device->events.end());
    for (int i = 2; i < 4; ++i) {
        partner->events.push_back(iap::EventHandle(device->events.front().Get()->Clone()));
        auto* moved = partner->events.back().As<iap::ResultEvent>();
        moved->m_requesterId = ids[i];
        moved->m_requestId = 100u + i;
    }
    ASSERT_EQ(device->events.size(), 2u);
    ASSERT_EQ(partner->events.size(), 2u);
    EXPECT_EQ(controller.Update(), iap::kOk);
    EXPECT_EQ(device->events.size(), 1u);
    EXPECT_EQ(partner->events.size(), 1u);
    EXPECT_EQ(Drain(controller).size(), 2u);
    EXPECT_EQ(controller.Update(), iap::kOk);
    EXPECT_TRUE(device->events.empty());
    EXPECT_TRUE(partner->events.empty());
    EXPECT_EQ(Drain(controller).size(), 2u);
}

TEST_F(ControllerTest, AnEventThatCannotBeHandledSkipsOnlyItsOwnService) {
    // The device posts a result for a command that does not exist; the
    // partner's answer to a real command is still handled and collected.
    auto* stray = static_cast<iap::ResultEvent*>(iap::Event::Create(iap::ResultEvent::kType));
    stray->m_requesterId = 77;
    stray->m_result = Ok();
    device->events.emplace_back(stray);
    iap::RuleSet partnerOnly = ReadRuleSet(
        R"({"name":"partner","rules":[{"name":"check","actions":[{"service":"partner","request":"check"}]}]})");
    ASSERT_EQ(controller.AddRuleSet(partnerOnly), iap::kOk);
    std::uint32_t id = 0;
    ASSERT_EQ(controller.ExecuteCommand("partner", "check", "p", id), iap::kOk);
    LogCapture log;
    EXPECT_EQ(controller.Update(), iap::kWrongState);
    EXPECT_TRUE(log.Has("Cannot proccess event in Controller"));
    EXPECT_EQ(Drain(controller), (std::vector<Finished>{{id, "User", Ok(), "p+partner.check"}}));

    // A service whose PopEvent fails is skipped the same way.
    device->events.emplace_back(iap::Event::Create(iap::ResultEvent::kType));
    device->popFailure = iap::kWrongState;
    ASSERT_EQ(controller.ExecuteCommand("partner", "check", "q", id), iap::kOk);
    log.Clear();
    EXPECT_EQ(controller.Update(), iap::kWrongState);
    EXPECT_TRUE(log.Has("Cannot pop event in Controller"));
    EXPECT_EQ(Drain(controller), (std::vector<Finished>{{id, "User", Ok(), "q+partner.check"}}));
}

TEST_F(ControllerTest, ACommandEventRunsARuleForItsReceiver) {
    auto* request = static_cast<iap::CommandEvent*>(iap::Event::Create(iap::CommandEvent::kType));
    request->m_ruleSetName = "store";
    request->m_ruleName = "confirm";
    request->m_data = "asked";
    request->m_receiverName = "Catalogue";
    partner->events.emplace_back(request);
    EXPECT_EQ(controller.Update(), iap::kOk);
    EXPECT_EQ(controller.Update(), iap::kOk);
    EXPECT_EQ(Drain(controller), (std::vector<Finished>{{1, "Catalogue", Ok(), "asked+device.confirm"}}));
}

TEST_F(ControllerTest, ProcessEventRefusesWhatIsNotAServiceEvent) {
    iap::EventHandle empty;
    EXPECT_EQ(controller.ProcessEvent(empty), iap::kWrongState);
    iap::EventHandle finished(iap::Event::Create(iap::CommandResultEvent::kType));
    EXPECT_EQ(controller.ProcessEvent(finished), iap::kBadArgument);
}

TEST_F(ControllerTest, PopEventOnAnEmptyQueue) {
    LogCapture log;
    iap::EventHandle out;
    EXPECT_EQ(controller.PopEvent(out), iap::kWrongState);
    EXPECT_FALSE(out.IsValid());
    EXPECT_TRUE(log.Has("Cannot pop event in Controller, the queue is empty"));
}

TEST_F(ControllerTest, SettingsReachEveryService) {
    EXPECT_EQ(device->seenSettings, R"({"game":"larkhollow"})");
    EXPECT_EQ(partner->seenSettings, R"({"game":"larkhollow"})");
    EXPECT_EQ(controller.UpdateSettings(ovwebtools::CustomAttribute("locale", "fr")), iap::kOk);
    const std::vector<std::pair<std::string, std::string>> expected = {{"locale", "fr"}};
    EXPECT_EQ(device->settingChanges, expected);
    EXPECT_EQ(partner->settingChanges, expected);
}

TEST(ControllerSetup, AddRuleSetCreatesTheNamedServicesAndRefusesUnregisteredOnes) {
    Controller controller;
    ASSERT_EQ(controller.RegisterServiceFactory<FakeStore>("device"), iap::kOk);
    LogCapture log;
    EXPECT_EQ(controller.AddRuleSet(ReadRuleSet(kStoreRules)), iap::kUnavailable);
    EXPECT_TRUE(
        log.Has("Cannot add invalid RuleSet [store], the required Service [partner] is not registered"));
    EXPECT_TRUE(controller.GetRegistry().HasService("device")) << "services made before the failure stay";
    EXPECT_FALSE(controller.GetRegistry().HasService("partner"));
    EXPECT_FALSE(controller.IsRuleSetAvailable("store")) << "the rule set is not stored";
    std::uint32_t id = 0;
    EXPECT_EQ(controller.ExecuteCommand("store", "confirm", "", id), iap::kBadArgument);

    ASSERT_EQ(controller.RegisterServiceFactory<FakePartner>("partner"), iap::kOk);
    EXPECT_EQ(controller.AddRuleSet(ReadRuleSet(kStoreRules)), iap::kOk);
    EXPECT_TRUE(controller.GetRegistry().HasService("partner"));
    EXPECT_EQ(controller.AddRuleSet(iap::RuleSet()), iap::kBadArgument) << "an invalid rule set";
}

TEST(ControllerSetup, TheFirstFactoryAndRuleSetOfANameStay) {
    Controller controller;
    ASSERT_EQ(controller.RegisterServiceFactory<FakeStore>("device"), iap::kOk);
    EXPECT_EQ(controller.RegisterServiceFactory<FakePartner>("device"), iap::kOk);
    EXPECT_EQ(controller.RegisterServiceFactory<FakePartner>(""), iap::kBadArgument);
    const iap::RuleSet first = ReadRuleSet(
        R"({"name":"s","rules":[{"name":"r","actions":[{"service":"device","request":"buy"}]}]})");
    const iap::RuleSet second = ReadRuleSet(
        R"({"name":"s","rules":[{"name":"r","actions":[{"service":"device","request":"check"}]}]})");
    ASSERT_EQ(controller.AddRuleSet(first), iap::kOk);
    EXPECT_EQ(controller.AddRuleSet(second), iap::kOk);
    controller.Initialize("{}");
    iap::Service* service = nullptr;
    ASSERT_EQ(controller.GetRegistry().GetService("device", service), iap::kOk);
    EXPECT_NE(dynamic_cast<FakeStore*>(service), nullptr) << "made by the first factory";
    std::uint32_t id = 0;
    ASSERT_EQ(controller.ExecuteCommand("s", "r", "", id), iap::kOk);
    EXPECT_EQ(static_cast<iap_test::FakeService*>(service)->calls.at(0).request, "buy")
        << "the first rule set runs";
}

TEST(ControllerSetup, AvailabilityNeedsEveryServiceReadyForItsRequests) {
    Controller controller;
    ASSERT_EQ(controller.RegisterServiceFactory<FakeStore>("device"), iap::kOk);
    ASSERT_EQ(controller.RegisterServiceFactory<FakePartner>("partner"), iap::kOk);
    ASSERT_EQ(controller.AddRuleSet(ReadRuleSet(kStoreRules)), iap::kOk);
    ASSERT_EQ(controller.AddRuleSet(ReadRuleSet(R"({"name":"empty","rules":[]})")), iap::kOk);
    EXPECT_TRUE(controller.IsRuleSetAvailable("empty")) << "no rules: available";
    EXPECT_FALSE(controller.IsRuleSetAvailable("store")) << "not initialised yet";
    EXPECT_FALSE(controller.IsRuleSetAvailable(nullptr));
    EXPECT_FALSE(controller.IsRuleSetAvailable("other"));

    Fake(controller, "partner")->initializeCode = iap::kNoTransfer;
    LogCapture log;
    EXPECT_EQ(controller.Initialize("{}"), iap::kOk);
    EXPECT_TRUE(log.Has("Cannot initialize the Service [partner] in Controller"));
    EXPECT_TRUE(Fake(controller, "device")->IsInitialized()) << "the others go on";
    EXPECT_FALSE(controller.IsRuleSetAvailable("store"));

    Fake(controller, "partner")->initializeCode = iap::kOk;
    controller.Initialize("{}");
    EXPECT_TRUE(controller.IsRuleSetAvailable("store"));
    Fake(controller, "partner")->supported.erase("check");
    EXPECT_FALSE(controller.IsRuleSetAvailable("store")) << "a request the service does not answer";
}

// The rule-set reader: codes, the failing step's log line and validity.
struct RuleSetCase {
    const char* name;
    const char* json;
    Code code;
    const char* log;  // the one log line, or null for none
    bool valid;
    std::size_t rules;
};

TEST(RuleSetRead, CodesLogLinesAndValidity) {
    const RuleSetCase cases[] = {
        {"two rules", kStoreRules, iap::kOk, nullptr, true, 2},
        {"no rules", R"({"name":"s","rules":[]})", iap::kOk, nullptr, true, 0},
        {"the first rule of a name stays",
         R"({"name":"s","rules":[{"name":"r","actions":[{"service":"a","request":"x"}]},
                                {"name":"r","actions":[]}]})",
         iap::kOk, nullptr, true, 1},
        {"an action without request is invalid but reads",
         R"({"name":"s","rules":[{"name":"r","actions":[{"service":"a","request":""}]}]})", iap::kOk, nullptr,
         false, 1},
        {"no name", R"({"rules":[]})", iap::kBadArgument,
         "RuleSet parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"name\", m_name)\n", false, 0},
        {"a null name", R"({"name":null,"rules":[]})", iap::kWrongState,
         "RuleSet parse failed [0x80000003] on : reader >> ovwebtools::ByName(\"name\", m_name)\n", false, 0},
        {"a number as name", R"({"name":5,"rules":[]})", iap::kBadArgument,
         "RuleSet parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"name\", m_name)\n", false, 0},
        {"no rules member", R"({"name":"s"})", iap::kBadArgument,
         "RuleSet parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"rules\", m_rules)\n", true,
         0},
        {"a null rule", R"({"name":"s","rules":[null]})", iap::kWrongState,
         "RuleSet parse failed [0x80000003] on : reader >> ovwebtools::ByName(\"rules\", m_rules)\n", true,
         0},
        {"not an object", R"([1,2])", iap::kWrongState,
         "RuleSet parse failed [0x80000003] on : reader >> ovwebtools::ByName(\"name\", m_name)\n", false, 0},
    };
    for (const RuleSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        iap::RuleSet ruleSet;
        EXPECT_EQ(ruleSet.read(ovwebtools::JsonReader(c.json)), c.code);
        if (c.log != nullptr) {
            EXPECT_EQ(log.Texts(), std::vector<std::string>{c.log});
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
        EXPECT_EQ(ruleSet.IsValid(), c.valid);
        EXPECT_EQ(ruleSet.m_rules.size(), c.rules);
    }
}

TEST(RuleSetRead, ANestedFailureLogsEachLevelAndKeepsWhatWasRead) {
    LogCapture log;
    iap::RuleSet ruleSet;
    EXPECT_EQ(ruleSet.read(ovwebtools::JsonReader(R"({"name":"s","rules":[
        {"name":"a","actions":[{"service":"x","request":"y"}]},
        {"name":"b","actions":[{"service":"x"}]}]})")),
              iap::kBadArgument);
    const std::vector<std::string> expected = {
        "Rule::Action parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"request\", "
        "m_requestName)\n",
        "Rule parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"actions\", m_actions)\n",
        "RuleSet parse failed [0x80000002] on : reader >> ovwebtools::ByName(\"rules\", m_rules)\n"};
    EXPECT_EQ(log.Texts(), expected);
    ASSERT_EQ(ruleSet.m_rules.size(), 1u);
    EXPECT_EQ(ruleSet.m_rules.begin()->m_name, "a");
    iap::Rule rule;
    EXPECT_EQ(ruleSet.GetRule("b", rule), iap::kBadArgument);
    iap::Rule::Action action;
    EXPECT_EQ(ruleSet.m_rules.begin()->GetAction(1, action), iap::kBadArgument);
    EXPECT_EQ(ruleSet.m_rules.begin()->GetAction(0, action), iap::kOk);
    EXPECT_EQ(action.m_requestName, "y");
}

TEST(RuleSetRead, NullNamesStayEmptyAndAreLogged) {
    LogCapture log;
    const iap::Rule rule(nullptr);
    const iap::RuleSet ruleSet(nullptr);
    EXPECT_TRUE(rule.m_name.empty());
    EXPECT_TRUE(ruleSet.m_name.empty());
    EXPECT_FALSE(rule.IsValid());
    EXPECT_FALSE(ruleSet.IsValid());
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Invalid name for Rule", "Invalid name for RuleSet"}));
    EXPECT_EQ(iap::Rule("r").m_name, "r");
}

TEST_F(ControllerTest, SecretsInCommandDataAreLoggedRedacted) {
    LogCapture log;
    const std::string data =
        R"({"access_token":"tok-123","transaction":{"receipt":"UkVDRUlQVA==","billing_name":"ios"},"password":"pw9"})";
    std::uint32_t id = 0;
    ASSERT_EQ(controller.ExecuteCommand("store", "confirm", data.c_str(), id), iap::kOk);
    device->refuse["confirm"] = iap::kBusy;
    EXPECT_EQ(controller.ExecuteCommand("store", "confirm", data.c_str(), id), iap::kBusy);
    const std::string shown =
        R"({"access_token":"***","transaction":{"receipt":"***","billing_name":"ios"},"password":"***"})";
    EXPECT_TRUE(log.Has("Execute command: [confirm], with data: [" + shown + "]"));
    EXPECT_TRUE(log.Has("Cannot execute command [confirm] in Controller, with data: [" + shown + "]"));
    for (const auto& line : log.Texts()) {
        EXPECT_EQ(line.find("tok-123"), std::string::npos) << line;
        EXPECT_EQ(line.find("UkVDRUlQVA"), std::string::npos) << line;
        EXPECT_EQ(line.find("pw9"), std::string::npos) << line;
    }
}

}  // namespace
