#pragma once
// One execution of a rule: sends each action's request to its service in
// turn, hands the data each service returned to the next action, and ends
// with one "command_result" event (the last answer, or the first failure
// tagged with " Rule[r] Action{service, request}").
//
// States: invalid (id 0 or no registry; everything fails with 0x80000003),
// idle (no request out), running (a service holds its request), finished
// (running with a pending result, which PopResult takes and resets to idle).

#include <cstdint>
#include <string>

#include "iap/Codes.h"
#include "iap/Event.h"
#include "iap/HookAllocated.h"
#include "iap/Rule.h"

namespace iap {

class Service;
class ServiceRegistry;

class Command {
public:
    Command(std::uint32_t id, ServiceRegistry* registry) : m_id(id), m_registry(registry) {}

    // Stores the receiver and a copy of the rule and starts its first action.
    Code Execute(const Rule& rule, const char* data, const char* receiver);
    // A service's "result" for this command: starts the next action, or
    // makes the pending result. A result text that cannot be read ends the
    // command with a failure result (0x80000002) and returns the read's code.
    Code ProcessEvent(const EventHandle& event);
    // Moves the pending result out, cancels the request at its service and
    // resets the command to idle.
    Code PopResult(EventHandle& out);

    std::uint32_t GetId() const { return m_id; }
    bool IsValid() const { return m_id != 0 && m_registry != nullptr; }
    bool IsRunning() const { return m_service != nullptr && m_requestId != 0; }
    bool HasResult() const { return m_result.IsValid(); }

private:
    Code RunNextAction(const std::string& data);
    // The pending result: `code` and `text` tagged with the rule and the
    // action at `actionIndex`, handing on `data`.
    void SetResult(const std::string& data, Code code, const char* text, std::uint32_t actionIndex);

    std::uint32_t m_id;
    ServiceRegistry* m_registry;
    Rule m_rule;
    std::uint32_t m_nextAction = 0;
    Service* m_service = nullptr;
    std::uint32_t m_requestId = 0;
    EventHandle m_result;
    std::string m_receiver;
};

}  // namespace iap
