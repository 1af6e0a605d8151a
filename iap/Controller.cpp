/*
 * Runs named rules as commands over a set of services and queues their results for the client.
 * AddRuleSet creates the services a rule set needs, Initialize prepares them, and ExecuteCommand
 * starts a rule and keeps the running command in a list. Each Update then moves things on:
 * services deliver events, ProcessEvent hands results to the command whose id they carry, and
 * finished commands give way to queued events that PopEvent takes out.
 */
#include "iap/Controller.h"

#include <utility>

#include "iap/Logger.h"
#include "iap/Redact.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::kLogMinor;
using ovwebtools::Log;

// The search key is a RuleSet with nothing but its name filled in. Callers rule out a null `name`
// first. The pointer leads into the set and stays good as long as the element is there, as
// inserting into a std::set moves nothing.
const RuleSet* FindRuleSet(const std::set<RuleSet, ByName, IapAllocator<RuleSet>>& sets, const char* name) {
    RuleSet key;
    key.m_name = name;
    const auto found = sets.find(key);
    return found != sets.end() ? &*found : nullptr;
}

}  // namespace

// The order matters: commands hold a pointer to the registry, and the registry works on the
// factory table, so commands go first, then the services, and the factories last. The table holds
// raw pointers, so each factory is deleted by hand.
Controller::~Controller() {
    m_commands.clear();
    m_events.clear();
    m_registry.DestroyAll();
    for (auto& [name, factory] : m_factories) delete factory;
    m_factories.clear();
}

// Ownership passes in every case, so the caller must not use `factory` after the call. A result of
// kOk does not tell whether it was stored or deleted because the name was taken.
Code Controller::RegisterServiceFactory(const std::string& name, ServiceFactory* factory) {
    if (factory == nullptr) return kNoMemory;
    if (name.empty() || m_factories.find(name) != m_factories.end()) {
        delete factory;
        return name.empty() ? kBadArgument : kOk;
    }
    m_factories.emplace(name, factory);
    return kOk;
}

Code Controller::AddRuleSet(const RuleSet& ruleSet) {
    if (!ruleSet.IsValid()) {
        Log(kLogMinor, "Cannot add invalid RuleSet [%s] in Controller", ruleSet.m_name.c_str());
        return kBadArgument;
    }
    for (const Rule& rule : ruleSet.m_rules) {
        for (const Rule::Action& action : rule.m_actions) {
            const char* service = action.m_serviceName.c_str();
            if (!m_registry.HasFactory(service)) {
                Log(kLogMinor, "Cannot add invalid RuleSet [%s], the required Service [%s] is not registered",
                    ruleSet.m_name.c_str(), service);
                return kUnavailable;
            }
            // Actions and rule sets can share a service: it is created for the first that names it
            // and reused by the rest.
            if (!m_registry.HasService(service) && m_registry.AddService(service) != kOk) {
                Log(kLogMinor,
                    "Cannot add invalid RuleSet [%s] in Controller, the required Service [%s] cannot be "
                    "added",
                    ruleSet.m_name.c_str(), service);
                return kUnavailable;
            }
        }
    }
    // Inserting a name that is already present changes nothing, yet the result is still kOk.
    m_ruleSets.insert(ruleSet);
    return kOk;
}

bool Controller::IsRuleSetAvailable(const char* name) const {
    if (name == nullptr) return false;
    const RuleSet* ruleSet = FindRuleSet(m_ruleSets, name);
    if (ruleSet == nullptr) return false;
    for (const Rule& rule : ruleSet->m_rules) {
        for (const Rule::Action& action : rule.m_actions) {
            Service* service = nullptr;
            if (m_registry.GetService(action.m_serviceName.c_str(), service) != kOk) return false;
            if (!service->IsRequestSupported(action.m_requestName.c_str()) || !service->IsInitialized())
                return false;
        }
    }
    return true;
}

Code Controller::Initialize(const char* settings) {
    // Reaches the services the registry holds at this moment, so rule sets are to be added before
    // this call if it is to cover their services.
    for (const auto& [name, service] : m_registry.GetServices()) {
        if (IsFailure(service->Initialize(name.c_str(), settings != nullptr ? settings : ""))) {
            Log(kLogMinor, "Cannot initialize the Service [%s] in Controller", name.c_str());
            Logger::GetInstance().Log(Logger::kLevelError, Logger::kKindError,
                                      "[Store Init] Cannot initialize the Service [%s] in Controller",
                                      name.c_str());
        }
    }
    m_initialized = true;
    return kOk;
}

Code Controller::UpdateSettings(const ovwebtools::CustomAttribute& attribute) {
    for (const auto& [name, service] : m_registry.GetServices()) service->UpdateSettings(attribute);
    return kOk;
}

Code Controller::ExecuteCommand(const char* ruleSetName, const char* ruleName, const char* data,
                                const char* receiver, std::uint32_t& id) {
    if (ruleSetName == nullptr) {
        Log(kLogMinor, "Cannot execute command in Controller, invalid RuleSet name");
        return kBadArgument;
    }
    const RuleSet* ruleSet = FindRuleSet(m_ruleSets, ruleSetName);
    if (ruleSet == nullptr) {
        Log(kLogMinor, "Cannot execute command in Controller, RuleSet [%s] not found", ruleSetName);
        return kBadArgument;
    }
    if (ruleName == nullptr) {
        Log(kLogMinor, "Cannot execute command in Controller, invalid Rule name");
        return kBadArgument;
    }
    // GetRule fills this local copy, which Execute then works from.
    Rule rule;
    const Code found = ruleSet->GetRule(ruleName, rule);
    if (found != kOk) {
        Log(kLogMinor, "Cannot execute command in Controller, Rule [%s] not found", ruleName);
        return found;
    }
    // The id is used up even if the command fails: after command 1, a failed start takes 2 and the
    // next command gets 3.
    id = ++m_lastCommandId;
    // The redacted text is for the two log lines; the command itself receives `data` unchanged.
    const std::string shown = RedactSecrets(data != nullptr ? data : "");
    Log(ovwebtools::kLogVerbose, "Execute command: [%s], with data: [%s]", ruleName, shown.c_str());
    Command command(id, &m_registry);
    const Code code = command.Execute(rule, data, receiver);
    if (code != kOk) {
        Log(kLogMinor, "Cannot execute command [%s] in Controller, with data: [%s]", ruleName, shown.c_str());
        return code;
    }
    // Stored only once it has started. A command that failed is dropped here, which is why its id
    // brings no event.
    m_commands.push_back(std::move(command));
    return kOk;
}

Code Controller::ExecuteCommand(const char* ruleSet, const char* rule, const char* data, std::uint32_t& id) {
    return ExecuteCommand(ruleSet, rule, data, "User", id);
}

Code Controller::Update() {
    Code first = kOk;
    // Keeps the first failure while the loop goes on, so one service's error does not hold up the
    // others.
    auto keep = [&first](Code code) {
        if (first == kOk) first = code;
    };
    // Services run before the commands are checked, so a result delivered here can finish its
    // command and reach the queue within the same Update. A service with several events waiting
    // gives up one per call.
    for (const auto& [name, service] : m_registry.GetServices()) {
        service->Update();
        if (!service->HasEvent()) continue;
        EventHandle event;
        Code code = service->PopEvent(event);
        if (code != kOk) {
            Log(kLogMinor, "Cannot pop event in Controller");
            keep(code);
            continue;
        }
        code = ProcessEvent(event);
        if (code != kOk) {
            Log(kLogMinor, "Cannot proccess event in Controller");
            keep(code);
        }
    }
    for (auto command = m_commands.begin(); command != m_commands.end();) {
        EventHandle result;
        // A command whose result cannot be taken stays in the list and is tried again on the next
        // Update.
        if (!command->HasResult() || command->PopResult(result) != kOk) {
            ++command;
            continue;
        }
        m_events.push_back(result);
        // erase returns the following element, so the iterator is advanced by hand only on the
        // path that keeps the command.
        command = m_commands.erase(command);
    }
    return first;
}

Code Controller::PopEvent(EventHandle& out) {
    if (m_events.empty()) {
        Log(kLogMinor, "Cannot pop event in Controller, the queue is empty");
        return kWrongState;
    }
    // Swapping spares the clone that copying a handle would make. Whatever `out` held before moves
    // into the front entry and leaves the queue with it.
    out.Swap(m_events.front());
    m_events.pop_front();
    return kOk;
}

Code Controller::ProcessEvent(EventHandle& event) {
    if (!event.IsValid()) {
        Log(kLogMinor, "Invalid data in event");
        return kWrongState;
    }
    if (const ResultEvent* result = event.As<ResultEvent>()) {
        for (Command& command : m_commands) {
            if (command.GetId() != result->m_requesterId) continue;
            const Code code = command.ProcessEvent(event);
            if (code != kOk) {
                Log(kLogMinor, "Command [%u] cannot proccess event in Controller", command.GetId());
                return code;
            }
            return kOk;
        }
        // No running command has this id, for instance because it has finished and been removed
        // from the list.
        return kWrongState;
    }
    // A service can start a rule this way. The new id is not passed back to it; the outcome comes
    // through the queue like that of any other command.
    if (const CommandEvent* request = event.As<CommandEvent>()) {
        std::uint32_t id = 0;
        return ExecuteCommand(request->m_ruleSetName.c_str(), request->m_ruleName.c_str(),
                              request->m_data.c_str(), request->m_receiverName.c_str(), id);
    }
    return kBadArgument;
}

}  // namespace iap
