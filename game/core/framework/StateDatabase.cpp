#include "game/core/framework/StateDatabase.h"

#include "datarecords/tamsa/ScriptHost.h"

StateGroup::StateGroup() = default;

// Members go in reverse order: script host, values, index, states, name.
StateGroup::~StateGroup() = default;

StateDatabase::~StateDatabase() {
    for (std::unique_ptr<StateGroup>& group : m_groups) group.reset();
    m_groups.clear();
}
