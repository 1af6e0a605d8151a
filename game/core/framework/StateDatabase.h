#pragma once
// StateDatabase: the registry of sprite state animations (groups of states
// with their triggers, parameters, animations of timed-event tracks and
// animation sets). The game makes it at start-up and deletes it at the end;
// nothing fills it yet, so it only fixes the records and their ownership.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/String.h"

namespace tamsa {
class ScriptHost;
}

struct StateAnimSet {
    kesto::String name;
    int32_t value = 0;
};

struct StateEvent {
    int32_t values[3] = {0, 0, 0};
    kesto::String name;
};

// Tracks nest: a track owns its child tracks, to any depth.
struct StateTrack {
    kesto::String name;
    std::vector<StateEvent> events;
    std::vector<StateTrack> children;
};

struct StateAnim {
    std::vector<StateTrack> tracks;
    kesto::String name;
    int32_t value = 0;
};

struct StateTrigger {
    int32_t values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    kesto::String name;
    std::vector<uint8_t> block;
    std::string text;
};

struct StateParam {
    int32_t value = 0;
};

struct StateNode {
    kesto::String name;
    std::vector<StateTrigger> triggers;
    std::unordered_map<kesto::String, StateParam> parameters;
    std::vector<StateAnim> animations;
    std::vector<StateAnimSet> animationSets;
    int32_t value = 0;
};

struct StateGroup {
    StateGroup();
    // Frees the script host first, then the values, the index, the states and the name.
    ~StateGroup();

    kesto::String name;
    std::vector<StateNode> states;
    std::unordered_map<kesto::String, unsigned> stateIndex;
    std::vector<int32_t> values;
    std::unique_ptr<tamsa::ScriptHost> scriptHost;
};

class StateDatabase : public Singleton<StateDatabase> {
public:
    StateDatabase() = default;
    // Deletes the groups from the first to the last.
    ~StateDatabase() override;

    std::vector<std::unique_ptr<StateGroup>>& GetGroups() { return m_groups; }

private:
    std::vector<std::unique_ptr<StateGroup>> m_groups;
};
