#pragma once
// The states the town state starts on its sub-state stack or on the game's
// machine (the default tool, the shop, the name entry, the inventory, the
// connection to a friend's town), and the hooks of its content-pack prompts
// and its launch and session tracking. The session holds them: the states'
// own makers (TownOwnStateMakers(): the idle tool GS_DefaultToolState, the
// shop GS_BuyElementState, the name entry GS_EnterName and the connecting
// screen GS_Connection) and hooks (GetTownSessions());
// the null forms make nothing and track nothing.
//
// A tool or popup over the town goes on the town state's sub-state stack:
// `PushSubState(state, true, 0, false)` on the town state (normally
// the game host's current state), which replaces the current sub-state
// when it agrees to be cancelled. The town state places a default tool
// itself with `PushInLastPosition(tool, false)` on every resume and whenever
// its sub-state stack is empty.

#include <string>

namespace game {

class GameState;
class GS_Shire;
struct Session;

class ITownStateMakers {
public:
    virtual ~ITownStateMakers() = default;
    // The town's idle tool (GetType 2).
    virtual GameState* MakeDefaultTool() = 0;
    // The shop: no guided item, the category (its filter value; 0 the last
    // one shown), visit flag 0, the origin code, required amount 0, not
    // marked guided.
    virtual GameState* MakeShop(int origin, int category) = 0;
    // The town name entry, its field holding `defaultName`.
    virtual GameState* MakeEnterName(const std::string& defaultName) = 0;
    // The inventory, no item preselected, on the tab.
    virtual GameState* MakeInventory(int tab) = 0;
    // The connection to a friend's (or the sample) town.
    virtual GameState* MakeConnection(const std::string& friendId) = 0;
};

// Makes nothing: the null form, and a base for makers of a few states.
class NoTownStateMakers : public ITownStateMakers {
public:
    GameState* MakeDefaultTool() override { return nullptr; }
    GameState* MakeShop(int, int) override { return nullptr; }
    GameState* MakeEnterName(const std::string&) override { return nullptr; }
    GameState* MakeInventory(int) override { return nullptr; }
    GameState* MakeConnection(const std::string&) override { return nullptr; }
};

// The content-pack prompts and the launch and session tracking of the town.
class ITownSessionHooks {
public:
    virtual ~ITownSessionHooks() = default;
    // Every update: the content-pack check.
    virtual void CheckContentPacks(GS_Shire& town) = 0;
    // Every update, after the sub-state: launch and resume tracking.
    virtual void TrackUpdate(GS_Shire& town) = 0;
    // A departure for the world map is carried out after it waited.
    virtual void TrackDeparture(GS_Shire& town) = 0;
    // Every render, first: the one-time loading-time event.
    virtual void TrackRender(GS_Shire& town) = 0;
    // A tap on an element waiting for a missing content pack: offline, the
    // player is told the packs cannot come; while no download runs, asked
    // whether to download them; else told they are on their way.
    virtual void AskForNeededPacks(Session& session) = 0;
    // A "launch" pointcut reached the ready marketing engine (a return to the
    // foreground's): the start's, if still waiting, would report it again.
    virtual void LaunchPointcutReported() = 0;
};

class NoTownSessionHooks : public ITownSessionHooks {
public:
    void CheckContentPacks(GS_Shire&) override {}
    void TrackUpdate(GS_Shire&) override {}
    void TrackDeparture(GS_Shire&) override {}
    void TrackRender(GS_Shire&) override {}
    void AskForNeededPacks(Session&) override {}
    void LaunchPointcutReported() override {}
};

// The null forms.
ITownStateMakers& NullTownStateMakers();
ITownSessionHooks& NullTownSessionHooks();

}  // namespace game
