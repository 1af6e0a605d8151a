#pragma once
// CShireHudGui: the town screen's HUD: the menu button that opens and closes
// the main menu bar (CShireMenuGui, owned), the quests button that opens the
// quest icons at the screen side and counts the quests, whose caption and a
// quest icon take turns every 6 s, and the promotion button that opens the
// shop on its rubies once the tutorial is over and the store is available.
// While a menu item is highlighted and the menu is closed, the menu button
// carries a highlight frame and a sparkle. On an island being explored
// (kind 1) a row of icons of the island's creatures, the cleared ones
// animated, takes the promotion button's turn. The back and menu keys open
// the town's options window. The town state owns it; the quest list, the shop
// and the options window answer through the session. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/gui/PromotionButton.h"

class CHexaTileEntity;

namespace game {

class CShireMenuGui;
class CTutorialParticle;
class IScreenParticleSystem;
class SpritePlayer;
struct Session;

class CShireHudGui : public CPromotionHudGui {
public:
    static constexpr int kLayoutTablet = 31;
    static constexpr int kLayoutPhone = 30;
    static constexpr int kOrder = 2;
    // Elements of its layout.
    static constexpr int kMenuPicture = 0, kMenuMarker = 5, kMenuHighlight = 6;
    static constexpr int kPromotion = 7, kPromotionPart = 8;
    static constexpr int kMenuButton = 9, kQuestsButton = 10, kPromotionButton = 11;
    static constexpr int kQuestCount = 13, kQuestsCaption = 14, kMenuCaption = 15;
    static constexpr int kPromotionCaption = 16, kPromotionCaptionSmall = 17;
    static constexpr int kQuestIconRect = 23;
    // Anchors of the island's creature icons, one each.
    static constexpr int kFirstFairyAnchor = 18, kFairyAnchors = 5;
    static constexpr int kPromotionFrame = 2, kPromotionPressedFrame = 4;
    // Tracking codes of event 13042.
    static constexpr int kButtonEvent = 13042;
    static constexpr int kMenuCode = 13418, kQuestsCode = 13417, kOptionsCode = 13446;
    // The menu bar's community entry, and where it goes back.
    static constexpr int kCommunityItem = 4, kCommunityRestorePosition = 4;
    // The quests button's cycle: caption, icon, caption.
    static constexpr int kQuestCycleMs = 6000;
    static constexpr int kBackKey = 4, kMenuKey = 82;
    static constexpr int kRussian = 9;

    // Layout 31 on a tablet, 30 otherwise; the menu bar on its own layout.
    // Answers through `session`, which outlives it.
    CShireHudGui(Session& session, bool tablet);
    ~CShireHudGui() override;

    void SetMenuOpen(bool open);
    bool IsMenuOpen() const { return m_menuOpen; }
    void SetQuestListOpen(bool open);
    bool IsQuestListOpen() const { return m_questListOpen; }
    // Kind 0 to 4 (the menu bar's), -1 none; up to kind 5 the closed menu's
    // button is marked.
    void HighlightMenuItem(int kind);
    void ClearMenuHighlights();
    // The kind last highlighted; -1 for one that marks nothing, or once
    // cleared.
    int GetHighlightedMenuItem() const { return m_highlightedKind; }
    // A new random quest icon; the cycle starts again.
    void PickRandomQuestIcon();
    // The island's creature icons shown (an island of kind 1) or not; built
    // once from the island's creatures, they stay until the HUD goes.
    void ShowIslandFairies(bool show, const CHexaTileEntity* island);
    // Icon i plays animation 1 once its creature is cleared, else 0.
    void UpdateFairyAnimations(const CHexaTileEntity& island);
    bool AreFairiesShown() const { return m_fairiesShown; }
    const std::vector<std::unique_ptr<SpritePlayer>>& GetFairies() const { return m_fairies; }

    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // "PS015 GrowPlants03" over the screen's centre, drawn with the HUD; the
    // spell is kept (0 before any).
    void PlaySpellEffect(int spellId);
    int GetSpellEffectSpell() const { return m_spellEffectSpell; }
    IScreenParticleSystem* GetSpellEffect() const { return m_spellEffect.get(); }
    static constexpr const char* kSpellEffect = "PS015 GrowPlants03";

    CShireMenuGui* GetMenu() const { return m_menu.get(); }
    CTutorialParticle* GetSparkle() const { return m_sparkle.get(); }
    int GetQuestCycleTime() const { return m_questCycleTime; }
    int GetQuestIconIndex() const { return m_questIconIndex; }
    // What the quests button showed at the last render: 0 the caption, 1 the icon.
    int GetQuestButtonShows() const { return m_questShows; }
    bool IsPromotionShown() const { return m_promotionShown; }

private:
    // The menu button's highlight frame and sparkle follow the menu's
    // highlight while neither the menu nor the quest list is open.
    void MarkMenuButton(bool on);
    void Track(int code);
    void ShowElement(int element, bool shown);
    bool OnTownIsland() const;
    void DrawQuestsButton();
    void DrawPromotion();

    Session& m_session;
    std::unique_ptr<CShireMenuGui> m_menu;
    bool m_menuOpen = false;
    bool m_questListOpen = false;
    bool m_fairiesShown = false;
    std::vector<std::unique_ptr<SpritePlayer>> m_fairies;
    std::shared_ptr<CTutorialParticle> m_sparkle;
    int m_questCycleTime = 0;
    int m_questIconIndex = 0;
    int m_questShows = 0;
    int m_highlightedKind = -1;
    bool m_promotionShown = false;
    std::unique_ptr<IScreenParticleSystem> m_spellEffect;
    int m_spellEffectSpell = 0;
};

}  // namespace game
