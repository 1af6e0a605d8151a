#pragma once
// CPetToyGui: the pet screen's toy list (layout 62). One cell per toy of the
// pet's building: locked until a pet level (a pond toy until player level
// 5), buyable for coins or rubies with the price change against its price
// entry, won in the pond (with a glow behind its icon), ready to use, or
// resting with a ruby price to skip the rest. A tap on the info area opens
// the detail panel with the description and the same button. A use hands
// the toy to the pet; a purchase pays and plays at once (short of coins the
// exchange popup can finish it, which checks the balance again); a skip pays
// rubies; the win button leaves for the pond through the pet screen. With
// the play gauge full, buy and skip refuse (the gauge blinks, the pet
// refuses). During the pet tutorial use, buy and skip act only at their
// steps. The pet main window owns it.

#include <memory>

#include "game/petroom/PetItemListGui.h"

namespace game {

class CPetToy;

class CPetToyGui : public CPetItemListGui {
public:
    static constexpr const char* kGlowSprite = "minigames/itemglow.bsprite";
    static constexpr int kGlowAnim = 1;
    // Press kinds.
    static constexpr int kNone = 0, kUse = 1, kBuy = 2, kSkip = 3, kWin = 4, kOutside = 5, kInfo = 6,
                         kPanelClose = 7, kPanelBuy = 8, kPanelUse = 9, kPanelSkip = 10, kPanelWin = 11,
                         kOutsidePanel = 12;
    // Touch zones.
    static constexpr int kUseZone = 78, kWinZone = 80, kPanelUseZone = 82, kBuyZone = 84, kSkipZone = 85,
                         kInfoZone = 86, kPanelActionZone = 87, kPanelWinZone = 88, kPanelCloseZone = 89;
    static constexpr int kSkipEvent = 36183, kSkipCode = 37492, kPurchaseLocation = 38592;

    CPetToyGui(IPetRoomScreen& screen, CPetRoomView& room, Session& session);
    ~CPetToyGui() override;

    void Show() override;
    void Update(int elapsedMs) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void RenderOverlay() override;

    CPetItem* GetItem(int index) const override;
    int GetItemCount() const override;

    void PlayToy(int index);
    void Purchase(int index);
    // The exchange popup's yes: pays the toy when the coins now cover it.
    void CompletePurchase(int index);
    void Skip(int index);
    SpritePlayer* GetGlow() const { return m_glow.get(); }

private:
    CPetToy* Toy(int index) const;
    bool IsLocked(const CPetToy& toy) const;
    bool IsBuyPress(const CPetToy& toy) const;
    bool PlayFull() const;
    void Pay(CPetToy& toy, int index);
    void OpenPond(int index);
    void DrawCell(int index);
    void DrawPanel();
    void DrawGlow(float dy);

    std::unique_ptr<SpritePlayer> m_glow;
};

}  // namespace game
