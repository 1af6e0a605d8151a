#pragma once
// What the purchase library's tests share: the web tools' log captured, and
// fake services whose answers a test scripts.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "iap/Controller.h"
#include "iap/Event.h"
#include "iap/Result.h"
#include "iap/Service.h"
#include "webtools/Log.h"

namespace iap_test {

// The web tools' log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        ovwebtools::SetLogSink(
            [this](int level, const std::string& text) { m_lines.emplace_back(level, text); });
    }
    ~LogCapture() { ovwebtools::SetLogSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& line : m_lines) texts.push_back(line.second);
        return texts;
    }
    bool Has(const std::string& text) const {
        for (const auto& line : m_lines) {
            if (line.second == text) return true;
        }
        return false;
    }
    const std::vector<std::pair<int, std::string>>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    std::vector<std::pair<int, std::string>> m_lines;
};

// A service whose answers the test scripts. A started request answers on the
// service's next Update (not at once, as a real transfer would), with the
// scripted code for its request name (0 unless set) and the data it was
// given followed by "+<service>.<request>".
class FakeService : public iap::Service {
public:
    struct Call {
        std::string request;
        std::string data;
        std::uint32_t requester;
    };

    iap::Code Initialize(const char* name, const char* settings) override {
        m_name = name;
        seenSettings = settings;
        m_initialized = !iap::IsFailure(initializeCode);
        return initializeCode;
    }
    iap::Code Shutdown() override {
        m_initialized = false;
        return iap::kOk;
    }
    bool IsInitialized() const override { return m_initialized; }
    iap::Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) override {
        settingChanges.emplace_back(attribute.key(), attribute.value().GetText());
        return iap::kOk;
    }
    iap::Code RunRequest(const char* request, const char* data, std::uint32_t requester,
                         std::uint32_t& requestId) override {
        calls.push_back({request, data, requester});
        const auto refused = refuse.find(request);
        if (refused != refuse.end()) return refused->second;
        requestId = ++m_lastRequestId;
        m_pending.push_back({requestId, requester, request, data});
        return iap::kOk;
    }
    iap::Code CancelRequest(std::uint32_t requestId) override {
        cancelled.push_back(requestId);
        return iap::kOk;
    }
    bool IsRequestSupported(const char* request) const override { return supported.count(request) != 0; }
    bool HasRequest(std::uint32_t requestId) const override {
        for (const Pending& pending : m_pending) {
            if (pending.id == requestId) return true;
        }
        return false;
    }
    void Update() override {
        ++updates;
        for (const Pending& pending : m_pending) {
            auto* event = static_cast<iap::ResultEvent*>(iap::Event::Create(iap::ResultEvent::kType));
            event->m_requestId = pending.id;
            event->m_requesterId = pending.requester;
            event->m_serviceName = m_name;
            const auto text = resultText.find(pending.request);
            const auto code = answerCode.find(pending.request);
            event->m_result =
                text != resultText.end()
                    ? text->second
                    : iap::Result(code != answerCode.end() ? code->second : 0, "answer").ToText();
            event->m_data = pending.data + "+" + m_name + "." + pending.request;
            events.emplace_back(event);
        }
        m_pending.clear();
    }
    bool HasEvent() const override { return !events.empty(); }
    iap::Code PopEvent(iap::EventHandle& out) override {
        if (events.empty() || popFailure != iap::kOk) return events.empty() ? iap::kWrongState : popFailure;
        out.Swap(events.front());
        events.pop_front();
        return iap::kOk;
    }

    // What the test scripts.
    iap::Code initializeCode = iap::kOk;
    std::set<std::string> supported = {"buy", "check", "confirm"};
    std::map<std::string, iap::Code> refuse;        // request -> RunRequest's failure
    std::map<std::string, int> answerCode;          // request -> the answer's iap_error
    std::map<std::string, std::string> resultText;  // request -> the answer's raw result text
    iap::Code popFailure = iap::kOk;
    // What the service saw and holds.
    std::vector<Call> calls;
    std::vector<std::uint32_t> cancelled;
    std::vector<std::pair<std::string, std::string>> settingChanges;
    std::deque<iap::EventHandle> events;
    int updates = 0;
    std::string seenSettings;

private:
    struct Pending {
        std::uint32_t id;
        std::uint32_t requester;
        std::string request;
        std::string data;
    };
    std::string m_name;
    bool m_initialized = false;
    std::uint32_t m_lastRequestId = 0;
    std::vector<Pending> m_pending;
};

// Two classes so that two factories can be told apart.
class FakeStore : public FakeService {};
class FakePartner : public FakeService {};

// The service of that name in the controller, as the fake it is.
inline FakeService* Fake(const iap::Controller& controller, const char* name) {
    iap::Service* service = nullptr;
    if (controller.GetRegistry().GetService(name, service) != iap::kOk) return nullptr;
    return static_cast<FakeService*>(service);
}

// A rule set read from its JSON text (empty name when it does not read).
inline iap::RuleSet ReadRuleSet(const std::string& json) {
    iap::RuleSet ruleSet;
    if (ruleSet.read(ovwebtools::JsonReader(json)) != iap::kOk) ruleSet = iap::RuleSet();
    return ruleSet;
}

}  // namespace iap_test
