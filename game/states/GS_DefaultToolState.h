#pragma once
// GS_DefaultToolState: the town's idle tool, on the town's sub-stack
// whenever no other tool is open. A tap on an element goes to the element;
// a tap on unowned land beside the town (after the tutorial, in the player's
// own town) shows the expansion marker over that 20 x 20-tile block, and a
// second tap on the same block opens the land expansion window, whose
// purchase records the block with the player and grows the town's land.
// Every frame it runs the pending town windows. Any tool may replace it;
// leaving takes the marker and the window away.
//
// GS_WorldIdleState: the world map's idle tool, which does nothing.

#include <cstdint>
#include <memory>

#include "game/states/InputGameState.h"

namespace game {

class CExpansionFx;
class CExpansionPopupGui;

class GS_DefaultToolState : public InputGameState {
public:
    // The tutorial step from which the land may be expanded.
    static constexpr int kExpansionTutorialStep = 12;
    // The achievement kind each expansion counts for.
    static constexpr int kExpansionAchievementKind = 989;
    static constexpr int kNoBlock = -9999;

    GS_DefaultToolState();
    // Takes the marker and the window away as SuspendState does.
    ~GS_DefaultToolState() override;

    void ResumeState() override {}
    // Takes the expansion window off the window stack and deletes it and the marker.
    void SuspendState() override;
    // The pending town windows; moves the marker on; lets go of a window
    // that closed.
    void UpdateState() override;
    void RenderState() override {}
    std::int32_t GetType() const override { return kStateTypeIdleTool; }
    bool CanBeCancelled(bool /*force*/) override { return true; }
    bool CanShowNotifications() override { return true; }

    void OnDrag(Position /*world*/, Position /*screen*/) override {}
    // The land expansion offer at the map point `world` (see the header comment).
    void OnMapClick(Position world, Position screen) override;
    // The element handles the tap (its own-town or its visiting click).
    void OnElementClick(CMapElement* element) override;

    // The expansion window's two callbacks.
    void OnExpansionClosed();
    void OnExpansionBought();

    // The marker shown, or null.
    CExpansionFx* GetMarker() const { return m_marker.get(); }
    // The open expansion window, or null.
    CExpansionPopupGui* GetExpansionGui() const { return m_expansionGui.get(); }

    // The block corner of a tile: each coordinate rounded down to a multiple of 20.
    static void GetBlockCorner(int column, int row, int& cornerColumn, int& cornerRow);
    // Whether the block at corner (column, row) may be offered on the current
    // town map: unowned, touching the town's land on a side, at least half in
    // reach of the camera, in the player's own town and world.
    static bool IsBlockOffered(int column, int row);

private:
    void ReleaseWindow();

    std::unique_ptr<CExpansionFx> m_marker;
    // Owned (the stack only shows it): a window that closed is deleted at
    // the next update, never inside its own callbacks.
    std::unique_ptr<CExpansionPopupGui> m_expansionGui;
};

class GS_WorldIdleState : public InputGameState {
public:
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool /*force*/) override { return true; }
};

}  // namespace game
