#pragma once
// CPetFoodGui: the pet screen's food list (layout 62). One cell per food of
// the pet: icon, name, nutrition, the player's stock and a use button (a
// get-food look without stock), or while the food rests after its uses a
// ruby skip offer with the time left. A tap on a cell's information area
// opens the detail panel with the description and the same action. A use
// hands the food to the pet scene; a skip pays rubies (the pet screen's
// money popup when short) unless the food gauge is full, when the gauge
// blinks and the pet refuses. A tap outside everything closes the window.
// During the pet tutorial the use and skip releases act only at the steps
// that ask for them. The pet main window owns it.

#include "game/petroom/PetItemListGui.h"

namespace game {

class CPetFood;

class CPetFoodGui : public CPetItemListGui {
public:
    // Press kinds.
    static constexpr int kNone = 0, kUse = 1, kSkip = 2, kOutside = 3, kInfo = 4, kPanelUse = 5,
                         kPanelSkip = 7, kOutsidePanel = 8, kPanelClose = 9;
    // Touch zones.
    static constexpr int kUseZone = 84, kInfoZone = 86, kPanelActionZone = 87, kPanelCloseZone = 89;
    static constexpr int kSkipEvent = 36183, kSkipCode = 37491;

    CPetFoodGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session);

    void Show() override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void RenderOverlay() override;

    CPetItem* GetItem(int index) const override;
    int GetItemCount() const override;

    void FeedFood(int index);
    // Ends the food's rest for rubies, or refuses while the food gauge is full.
    void SkipCooldown(int index);

private:
    CPetFood* Food(int index) const;
    bool IsLocked(const CPetFood& food) const;
    bool GatePasses() const;
    void DrawCell(int index);
    void DrawPanel();
};

}  // namespace game
