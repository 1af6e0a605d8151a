/*
 * Ties the scripts in an entity's params to three events. Bind compiles each script text into a
 * named global function of the file's script host and keeps a reference to it; Run later starts
 * the function stored for an event. Bind has to come first, since Run without a stored reference
 * just returns false.
 */
#include "game/petscene/EntityScript.h"

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/ScriptHost.h"
#include "game/petscene/ExtendedTamsaFile.h"

namespace game {

namespace {

struct EventInfo {
    const char* param;
    const char* suffix;
};

// Indexed by Event, so the rows must keep the enum's order.
constexpr EventInfo kEvents[EntityScript::kEventCount] = {
    {"OnAnimFeed", "AF"},
    {"OnAnimPet", "AP"},
    {"OnAttachToPet", "ATP"},
};

}  // namespace

EntityScript::EntityScript(ExtendedTamsaFile& file, tamsa::Entity& owner, const kesto::String& nameSpace)
    : m_file(file), m_owner(owner), m_nameSpace(nameSpace) {
    m_file.AddScriptOwner(&m_owner);
}

EntityScript::~EntityScript() {
    m_file.RemoveScriptOwner(&m_owner);
    // No coroutine may go on with an owner that is going.
    m_file.GetScriptHost().StopScripts({&m_owner});
}

std::string EntityScript::FunctionName(const tamsa::Entity& entity, Event event) {
    std::string name;
    entity.GetScriptPrefix(name);
    return name + "_" + kEvents[event].suffix;
}

void EntityScript::Bind() {
    const tamsa::Entity::ParamList* params = m_owner.GetParams();
    if (params == nullptr) return;
    tamsa::ScriptHost& host = m_file.GetScriptHost();
    // When two params name the same event, the later one that compiles replaces the earlier
    // reference, as both share one function name and one map slot.
    for (const tamsa::Param* param : *params) {
        if (param->GetComponents().empty()) continue;
        const std::string* text = param->GetComponents()[0].GetText();
        if (text == nullptr) continue;
        for (int e = 0; e < kEventCount; ++e) {
            if (!(param->GetName() == kesto::String(kEvents[e].param))) continue;
            if (text->empty()) continue;
            const auto event = static_cast<Event>(e);
            const std::string name = FunctionName(m_owner, event);
            // A text that does not compile stores nothing, not an older function of that name.
            if (host.DefineFunction(name, *text) != 0) continue;
            const int ref = host.GetGlobalRef(name);
            if (ref != -1) m_functions[event] = ref;
        }
    }
}

bool EntityScript::Run(Event event, tamsa::Entity* other) {
    const auto found = m_functions.find(event);
    if (found == m_functions.end()) return false;
    tamsa::ScriptHost& host = m_file.GetScriptHost();
    // Both values live on the shared host, so they are set before each start, a null other
    // included; otherwise the script would start with those of an earlier event.
    host.SetThis(&m_owner);
    host.SetOther(other);
    // The script takes the namespace current at its start as its own.
    const kesto::String before = m_file.GetCurrentNameSpace();
    m_file.SetCurrentNameSpace(m_nameSpace);
    const bool started = host.Run(found->second) == tamsa::ScriptHost::RUN_STARTED;
    // The former namespace may be gone after the run, so it is made current again only if it still
    // exists; otherwise the empty name is used.
    m_file.SetCurrentNameSpace(m_file.HasNameSpace(before) ? before : kesto::String());
    return started;
}

}  // namespace game
