/*
 * Drives a rule's actions one after another through services looked up in the registry. Execute
 * stores the rule and starts the first action; each answer comes back through ProcessEvent, which
 * either feeds its data to the next action or stores a final event, and PopResult hands that event
 * out and resets the command. m_nextAction ties these together: it is the index of the action to
 * start next, and moves on only after a request has started. Events that do not fit the command
 * are refused without changing its state.
 */
#include "iap/Command.h"

#include "iap/Redact.h"
#include "iap/Result.h"
#include "iap/Service.h"
#include "iap/ServiceRegistry.h"
#include "webtools/Log.h"

namespace iap {

namespace {

using ovwebtools::kLogMinor;
using ovwebtools::Log;

}  // namespace

Code Command::Execute(const Rule& rule, const char* data, const char* receiver) {
    if (!IsValid()) {
        Log(kLogMinor, "Cannot execute invalid Command");
        return kWrongState;
    }
    if (IsRunning()) {
        Log(kLogMinor, "Cannot execute Command [%u], already running", m_id);
        return kWrongState;
    }
    if (!rule.IsValid()) {
        Log(kLogMinor, "Cannot execute Command [%u], invalid rule", m_id);
        return kBadArgument;
    }
    if (receiver == nullptr) {
        Log(kLogMinor, "Cannot execute Command [%u], invalid receiver name", m_id);
        return kBadArgument;
    }
    // m_nextAction is not reset here: it begins at 0, PopResult sets it back to 0, and a first
    // action that fails to start leaves it there.
    m_receiver = receiver;
    m_rule = rule;
    return RunNextAction(data != nullptr ? data : "");
}

Code Command::RunNextAction(const std::string& data) {
    if (m_nextAction >= m_rule.m_actions.size()) {
        Log(kLogMinor, "Cannot execute Command [%u], Invalid action requested for this rule.", m_id);
        // The index is past the end here, so SetResult adds the rule's name to the message but no
        // action.
        SetResult(data, kBadArgument, "[command] Invalid action requested for this rule.", m_nextAction);
        return kBadArgument;
    }
    const Rule::Action& action = m_rule.m_actions[m_nextAction];
    // The service and request of the earlier action stay until this one has
    // started, so a command that fails here is still collected.
    Service* service = nullptr;
    const Code found = m_registry->GetService(action.m_serviceName.c_str(), service);
    if (found != kOk) {
        Log(kLogMinor, "Cannot execute Command [%u], Invalid service requested for this action.", m_id);
        SetResult(data, found, "[command] Invalid service requested for this action.", m_nextAction);
        return found;
    }
    if (service == nullptr) {
        Log(kLogMinor, "Cannot execute Command [%u], Invalid service registered.", m_id);
        SetResult(data, kBadArgument, "[command] Invalid service registered.", m_nextAction);
        return kBadArgument;
    }
    std::uint32_t requestId = 0;
    const Code started = service->RunRequest(action.m_requestName.c_str(), data.c_str(), m_id, requestId);
    // Only codes with the top bit set stop the command; another non-zero code counts as started,
    // whereas the registry lookup above accepts nothing but 0.
    if (IsFailure(started)) {
        Log(kLogMinor, "Cannot execute Command [%u], Failed to run request for this action.", m_id);
        SetResult(data, started, "[command] Failed to run request for this action.", m_nextAction);
        return started;
    }
    // For a first action, these assignments make IsRunning true, given a non-zero request id;
    // until then ProcessEvent and PopResult refuse to work.
    m_service = service;
    m_requestId = requestId;
    ++m_nextAction;
    return kOk;
}

void Command::SetResult(const std::string& data, Code code, const char* text, std::uint32_t actionIndex) {
    Result result(static_cast<int>(code), text != nullptr ? text : "");
    std::string& message = result.m_errorString.Get();
    // The tags go after the text: rule "buy" with service "S" and request "r" appends " Rule[buy]
    // Action{S, r}". The bounds check lets callers pass an index past the last action.
    if (m_rule.IsValid()) {
        message += " Rule[" + m_rule.m_name + "]";
        if (actionIndex < m_rule.m_actions.size() && m_rule.m_actions[actionIndex].IsValid()) {
            const Rule::Action& action = m_rule.m_actions[actionIndex];
            message += " Action{" + action.m_serviceName + ", " + action.m_requestName + "}";
        }
    }
    auto* event = static_cast<CommandResultEvent*>(Event::Create(CommandResultEvent::kType));
    m_result = EventHandle(event);
    if (event == nullptr) return;
    event->m_commandId = m_id;
    event->m_receiverName = m_receiver;
    event->m_result = result.ToText();
    event->m_data = data;
}

Code Command::ProcessEvent(const EventHandle& handle) {
    if (!IsValid()) {
        Log(kLogMinor, "Cannot process event, invalid Command");
        return kWrongState;
    }
    if (!IsRunning()) {
        Log(kLogMinor, "Cannot process event, the Command [%u] is not running", m_id);
        return kWrongState;
    }
    if (!handle.IsValid()) {
        Log(kLogMinor, "Cannot process invalid event in Command [%u]", m_id);
        return kBadArgument;
    }
    const ResultEvent* event = handle.As<ResultEvent>();
    if (event == nullptr) {
        Log(kLogMinor, "Cannot process event of type [%s] in Command [%u]", handle.GetType(), m_id);
        return kBadArgument;
    }
    if (event->m_requesterId != m_id) {
        Log(kLogMinor, "Cannot process event in Command [%u], invalid requester id [%u]", m_id,
            event->m_requesterId);
        return kBadArgument;
    }
    ovwebtools::JsonReader reader;
    Result result;
    // Text that is not JSON gives 0x80000003; JSON that is no result gives the code of Result's
    // own read.
    Code code = reader.parse(event->m_result) != kOk ? kWrongState : result.read(reader);
    if (code != kOk) {
        Log(kLogMinor, "Cannot process event in Command [%u], cannot parse result [%s]", m_id,
            RedactSecrets(event->m_result).c_str());
        // The answering action is the one before the next.
        SetResult(event->m_data, kBadArgument, "[command] Cannot read the service's result.",
                  m_nextAction - 1);
        return code;
    }
    // With two actions, m_nextAction is 1 at the first answer, so the second action starts and
    // makes it 2; at the second answer 2 < 2 fails and the command finishes. A failure result
    // skips the remaining actions and is handed on below, with the service's own text unchanged.
    if (!result.IsFailure() && m_nextAction < m_rule.m_actions.size()) return RunNextAction(event->m_data);
    auto* finished = static_cast<CommandResultEvent*>(Event::Create(CommandResultEvent::kType));
    m_result = EventHandle(finished);
    if (finished == nullptr) return kNoMemory;
    finished->m_commandId = m_id;
    finished->m_receiverName = m_receiver;
    finished->m_result = event->m_result;
    finished->m_data = event->m_data;
    return kOk;
}

Code Command::PopResult(EventHandle& out) {
    if (!IsValid()) {
        Log(kLogMinor, "Cannot pop event, invalid Command");
        return kWrongState;
    }
    if (!IsRunning()) {
        Log(kLogMinor, "Cannot pop event, the command is not running");
        return kWrongState;
    }
    if (!m_result.IsValid()) {
        Log(kLogMinor, "Cannot pop event, the event queue is empty");
        return kWrongState;
    }
    // The swap leaves in m_result whatever `out` held before; the reset drops it, or HasResult
    // could report that old event as this command's.
    out.Swap(m_result);
    m_result.Reset();
    // Has to come before the service pointer and request id are cleared below, as it needs both.
    m_service->CancelRequest(m_requestId);
    // Id and registry are kept, so the command stays valid and can execute another rule.
    m_rule = Rule();
    m_nextAction = 0;
    m_service = nullptr;
    m_requestId = 0;
    m_receiver.clear();
    return kOk;
}

}  // namespace iap
