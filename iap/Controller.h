#pragma once
// The rule-driven engine every store operation runs through: services made
// by registered factories, rule sets naming which requests of which services
// a rule runs, and commands executing rules. Finished commands become
// "command_result" events in a queue the client takes from. No thread,
// timer or lock of its own: everything runs inside the client's calls.

#include <cstdint>
#include <list>
#include <set>
#include <string>

#include "iap/Codes.h"
#include "iap/Command.h"
#include "iap/Event.h"
#include "iap/HookAllocated.h"
#include "iap/Rule.h"
#include "iap/Service.h"
#include "iap/ServiceRegistry.h"
#include "webtools/CustomArgument.h"

namespace iap {

class Controller {
public:
    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    // Drops the commands and events, shuts the services down and destroys
    // them and the factories.
    ~Controller();

    // One factory per service class: 0 (also when the name is taken, which
    // keeps the first), 0x80000002 for an empty name, 0x80000005 without memory.
    template <class T>
    Code RegisterServiceFactory(const std::string& name) {
        if (name.empty()) return kBadArgument;
        if (m_factories.find(name) != m_factories.end()) return kOk;
        return RegisterServiceFactory(name, new ServiceFactoryFor<T>());
    }
    // The same with a factory made by the caller, which the controller owns
    // from now on (destroyed at once when the name is empty or taken); a
    // null factory is 0x80000005.
    Code RegisterServiceFactory(const std::string& name, ServiceFactory* factory);

    // Creates the services the rule set names and stores it; the first rule
    // set of a name stays. 0x80000002 for an invalid rule set, 0x80000007
    // for a service without factory or that cannot be made (services made
    // before stay, the rule set is not stored).
    Code AddRuleSet(const RuleSet& ruleSet);
    // Stored, and every action's service exists, answers its request and is
    // initialised.
    bool IsRuleSetAvailable(const char* name) const;
    // Initialises every service with the settings; a failure is logged and
    // the others go on. 0.
    Code Initialize(const char* settings);
    // Hands the setting to every service; 0.
    Code UpdateSettings(const ovwebtools::CustomAttribute& attribute);

    // Starts the rule of the rule set on `data`. `id` takes the new command
    // id before the first action starts; when that fails, the code is
    // returned and no event of that id ever comes.
    Code ExecuteCommand(const char* ruleSet, const char* rule, const char* data, const char* receiver,
                        std::uint32_t& id);
    // The same with the receiver "User".
    Code ExecuteCommand(const char* ruleSet, const char* rule, const char* data, std::uint32_t& id);

    // Updates each service and takes at most one event from each, then
    // queues the result of every finished command. An event that cannot be
    // taken or handled ends only its service's turn; the first such failure
    // code is returned.
    Code Update();
    bool HasEvents() const { return !m_events.empty(); }
    // Moves the oldest queued event out: 0, or 0x80000003 when empty.
    Code PopEvent(EventHandle& out);
    // A service's event: a "result" to its command, a "command" to run.
    Code ProcessEvent(EventHandle& event);

    const ServiceRegistry& GetRegistry() const { return m_registry; }
    std::size_t GetRunningCount() const { return m_commands.size(); }

private:
    FactoryTable m_factories;
    ServiceRegistry m_registry{m_factories};
    std::uint32_t m_lastCommandId = 0;
    std::set<RuleSet, ByName, IapAllocator<RuleSet>> m_ruleSets;
    std::list<Command, IapAllocator<Command>> m_commands;
    std::list<EventHandle, IapAllocator<EventHandle>> m_events;
    bool m_initialized = false;
};

}  // namespace iap
