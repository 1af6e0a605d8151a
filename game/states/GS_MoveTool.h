#pragma once
// The move tool: the town menu's edit entry. GS_MoveToolState keeps a
// selection step (GS_MoveToolSelectState) on its own sub-stack, which waits
// for a tap on an element and hands it to the placement tool in move mode;
// after each move or sale a new selection step follows, so the tool stays
// until the player cancels the selection or a move. While the tool is
// current the buildings' move-tool flag is set.

#include <memory>

#include "game/states/CompositeGameState.h"

namespace game {

class IMapToolWindow;

class GS_MoveToolState : public CompositeGameState {
public:
    static constexpr int kMovesAchievementKind = 991;
    // Any item: the achievement's item id.
    static constexpr int kAnyItem = -1;

    GS_MoveToolState() = default;
    ~GS_MoveToolState() override;

    // Sets the move-tool flag; starts a selection step on an empty sub-stack.
    void ResumeState() override;
    // Clears the flag; suspends the current step.
    void SuspendState() override;

    // The placement confirmed a move or sold the element: the next selection step.
    void OnMovePlaced();
    // The placement was cancelled: the whole tool ends.
    void OnMoveCancelled();

private:
    bool m_ending = false;
};

class GS_MoveToolSelectState : public InputGameState {
public:
    static constexpr const char* kHint = "STR_UI_CLICK_ITEM";
    static constexpr const char* kCannotMove = "STR_POP_CANNOT_BE_MOVED";

    explicit GS_MoveToolSelectState(GS_MoveToolState& owner);
    ~GS_MoveToolSelectState() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }

    // A wild obstacle or an element not saved with the town: the cannot-move
    // popup. Else, when it can be handled and is drawn, the placement tool
    // in move mode takes it and this step ends.
    void OnElementClick(CMapElement* element) override;
    // The overlay's cancel: the whole tool ends.
    void OnCancel();

    IMapToolWindow* GetToolWindow() const { return m_toolGui.get(); }

private:
    GS_MoveToolState& m_owner;
    std::unique_ptr<IMapToolWindow> m_toolGui;
};

}  // namespace game
