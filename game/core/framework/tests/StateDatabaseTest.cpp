/*
 * Builds a registry with filled groups and an empty entry, then destroys it through the static
 * interface. Only the instance pointer and the group count are asserted; freed memory is left to
 * the sanitizer, so the groups are filled with as many kinds of owned data as possible.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/core/framework/StateDatabase.h"

namespace {

// The registry owns its groups and everything in them, nested tracks to any
// depth; deleting it frees them all (AddressSanitizer reports any leak).
TEST(StateDatabaseTest, DeletingTheRegistryFreesEveryGroupAndForgetsTheInstance) {
    EXPECT_EQ(StateDatabase::GetInstance(), nullptr);
    StateDatabase* database = StateDatabase::CreateInstance();
    ASSERT_EQ(StateDatabase::GetInstance(), database);
    for (int g = 0; g < 3; ++g) {
        if (g == 1) {
            // A null pointer among the groups: it counts towards the size of 3, and destruction
            // has to cope with it.
            database->GetGroups().emplace_back();  // an empty entry
            continue;
        }
        auto group = std::make_unique<StateGroup>();
        group->name = "walk";
        StateNode state;
        state.name = "idle";
        state.triggers.push_back(StateTrigger{{1, 2, 3, 4, 5, 6, 7, 8}, "tap", {1, 2, 3}, "text"});
        state.parameters["speed"] = StateParam{4};
        StateTrack track{"root", {StateEvent{{1, 2, 3}, "step"}}, {}};
        // Copied before the root has children. The loop then wraps the copy in 20 further levels,
        // giving a deep chain of tracks to free.
        StateTrack leaf = track;
        for (int depth = 0; depth < 20; ++depth) {
            StateTrack parent{"level", {}, {leaf}};
            leaf = parent;
        }
        track.children.push_back(leaf);
        state.animations.push_back(StateAnim{{track}, "loop", 1});
        state.animationSets.push_back(StateAnimSet{"set", 2});
        group->states.push_back(state);
        group->stateIndex["idle"] = 0;
        group->values = {1, 2};
        database->GetGroups().push_back(std::move(group));
    }
    EXPECT_EQ(database->GetGroups().size(), 3u);
    StateDatabase::DestroyInstance();
    EXPECT_EQ(StateDatabase::GetInstance(), nullptr);
}

}  // namespace
