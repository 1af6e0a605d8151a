#pragma once
// CExpansionPopupGui: the land expansion window (layout 10) the town's idle
// tool opens on a second tap on an offered zone. It prices the player's next
// expansion from the expansion price table (or, with an empty table, from
// the count of expansions bought), offers it for coins or for rubies, and on
// a purchase calls the owner's confirm callback (which adds the land) before
// it takes the money; closing calls the cancel callback. It marks the zone's
// grid as chosen. The money offers it opens go with it. Main thread only.

#include <functional>

#include "game/gui/Gui.h"
#include "game/gui/PopupManager.h"

namespace game {

class CExpansionFx;
struct Session;

class CExpansionPopupGui : public CGui {
public:
    using Callback = std::function<void()>;

    static constexpr int kLayout = 10;
    static constexpr int kOrder = 4;
    // Layout elements.
    static constexpr int kTitle = 3, kCloseZone = 6, kCoinPrice = 10, kCoinCaption = 11, kCoinZone = 12,
                         kRubyCaption = 18, kRubyPrice = 19, kRubyZone = 20;
    // The expansion count past which each purchase also counts for quest kind 32.
    static constexpr int kQuestCountThreshold = 174;

    // Prices the next expansion and marks `grid` (not owned; may be null) as
    // chosen. Its offers and tracking answer through `session`, which
    // outlives it.
    CExpansionPopupGui(Session& session, CExpansionFx* grid, int areaId, Callback onCancel,
                       Callback onConfirm, bool opaque);
    // Clears the callbacks; the money offers it opened leave the stack.
    ~CExpansionPopupGui() override;

    // Makes the window and adds it to the window stack; returns it.
    static CExpansionPopupGui* Show(Session& session, CExpansionFx* grid, int areaId, Callback onCancel,
                                    Callback onConfirm, bool opaque);

    // The prices of the expansion after `bought` ones: from the table when
    // it holds entries, else (n / 2 + 1) x 10 rubies and (n + 1) x 1000 coins.
    static void PriceExpansion(int bought, int& coins, int& rubies);

    void Show() override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Takes every key release; the back key closes silently and cancels.
    bool OnKeyRelease(int key) override;

    int GetCoinPrice() const { return m_coinPrice; }
    int GetRubyPrice() const { return m_rubyPrice; }
    int GetAreaId() const { return m_areaId; }

private:
    void PayWithCoins();
    void PayWithRubies();
    // The quest events and the purchase's tracking, after the land was added.
    void ReportPurchase(int coinsPaid, int rubiesPaid);
    // Opens a money offer through `open` (given the accepting and declining
    // callbacks) and keeps it in the popup manager until it answers.
    void OpenMoneyOffer(const std::function<CGui*(Callback, Callback)>& open, Callback onAccept);

    Session& m_session;
    CPopupManager<CGui> m_popupManager;
    int m_rubyPrice = 0;
    Callback m_onCancel;
    Callback m_onConfirm;
    CExpansionFx* m_expansionFx;
    int m_areaId;
    int m_lastExpansionTime = -1;
    int m_coinPrice = 0;
};

}  // namespace game
