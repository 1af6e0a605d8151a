/*
 * Runs the town HUD around two panels that exclude each other: the menu window on the GUI stack
 * and the quest list behind the session. Clicks and Show go through SetMenuOpen and
 * SetQuestListOpen, which change a panel only when it differs from the request and then store the
 * request in m_menuOpen or m_questListOpen. OnClose takes both panels down without touching those
 * flags, so the next Show asks for the same one again. Update advances the quests button's clock
 * and the creature icons, and RenderOverlay draws from that state.
 */
#include "game/gui/ShireHudGui.h"

#include <string>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "game/contracts/ScreenParticles.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PromotionButton.h"
#include "game/gui/ShireMenuGui.h"
#include "game/gui/TutorialGates.h"
#include "game/gui/TutorialParticle.h"
#include "game/map/GameMap.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr std::uint32_t kOpaqueWhiteOfHud = 0xFFFFFFFFu;
constexpr std::int16_t kTutorialOverOfHud = 12;

std::string TextOfHud(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

// The clamp comes before the cast because a negative float has no defined unsigned value, and 256
// shifted by 24 would wrap to alpha 0. The fraction is dropped, so 127.5 gives 0x7FFFFFFF.
std::uint32_t WhiteOfHud(float alpha) {
    const float a = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    return (static_cast<std::uint32_t>(a) << 24) | 0x00FFFFFFu;
}

GUIStack* StackOfHud() {
    return GUIStack::GetInstance();
}

}  // namespace

// The tablet flag picks only the HUD's own layout. The menu takes its layout from statics set by
// CShireMenuGui::InitLayoutConstants, so that must have run before this constructor.
CShireHudGui::CShireHudGui(Session& session, bool tablet)
    : CPromotionHudGui(tablet ? kLayoutTablet : kLayoutPhone, false, false, false, kOrder),
      m_session(session),
      m_menu(std::make_unique<CShireMenuGui>(session)),
      m_sparkle(std::make_shared<CTutorialParticle>(session.screenParticleFactory)) {
    SetOwnership(WindowOwnership::kOwner);
}

CShireHudGui::~CShireHudGui() {
    // The stack was given a raw pointer to the menu, so the menu has to leave it before m_menu is
    // destroyed. HasInstance comes first because the stack may already be gone.
    if (GUIStack::HasInstance() && StackOfHud()->Contains(m_menu.get()))
        StackOfHud()->RemoveGui(m_menu.get());
}

void CShireHudGui::ShowElement(int element, bool shown) {
    if (GUILayout* layout = GetLayout()) ShowLayoutElement(*layout, element, shown);
}

void CShireHudGui::MarkMenuButton(bool on) {
    ShowElement(kMenuHighlight, on);
    if (on) {
        if (GUILayout* layout = GetLayout()) m_sparkle->FitToSpriteElement(*layout, kMenuPicture);
    }
    m_sparkle->SetActive(on);
}

void CShireHudGui::SetMenuOpen(bool open) {
    // SetQuestListOpen calls back here only with false, and that path does not call it again, so
    // the two setters cannot recurse further.
    if (open) SetQuestListOpen(false);
    GUIStack* stack = StackOfHud();
    // The stack, not m_menuOpen, decides whether anything has to change. After OnClose has removed
    // the menu, Show can therefore pass the stored true and get it added again.
    if (stack->Contains(m_menu.get()) != open) {
        if (open) {
            stack->AddGui(m_menu.get());
            MarkMenuButton(false);
        } else {
            stack->RemoveGui(m_menu.get());
            MarkMenuButton(m_menu->HasHighlight());
        }
    }
    m_menuOpen = open;
}

void CShireHudGui::SetQuestListOpen(bool open) {
    ITownHudServices& hud = m_session.townHudServices;
    if (open) {
        if (hud.CountQuests() == 0) return;
        SetMenuOpen(false);
    }
    if (hud.IsQuestListShown() != open) {
        hud.ShowQuestList(open);
        MarkMenuButton(!open && m_menu->HasHighlight());
    }
    m_questListOpen = open;
}

void CShireHudGui::HighlightMenuItem(int kind) {
    // Kind 5 marks the button although HighlightedIdOfMenu has no entry for it. The menu then
    // reports no highlight, so this mark does not come back after the menu has been opened and
    // closed.
    m_highlightedKind = kind >= 0 && kind <= 5 ? kind : -1;
    m_menu->HighlightItem(kind);
    MarkMenuButton(kind >= 0 && kind <= 5 && !StackOfHud()->Contains(m_menu.get()));
}

void CShireHudGui::ClearMenuHighlights() {
    m_highlightedKind = -1;
    m_menu->ClearHighlights();
}

void CShireHudGui::ShowIslandFairies(bool show, const CHexaTileEntity* island) {
    GUILayout* layout = GetLayout();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    // Once m_fairies has entries, later calls only switch m_fairiesShown, whatever island they
    // pass. A creature cleared after the build needs its own call to UpdateFairyAnimations.
    if (show && m_fairies.empty() && island != nullptr && layout != nullptr && templates != nullptr) {
        const std::vector<std::int32_t>& creatures = island->m_encounterElements;
        for (std::size_t i = 0; i < creatures.size() && i < static_cast<std::size_t>(kFairyAnchors); ++i) {
            const auto entity = templates->GetItemById(creatures[i]);
            // A creature without a template still gets a player, with empty paths, so that icon i
            // stays paired with creature i in UpdateFairyAnimations.
            const std::string file =
                entity != nullptr ? ToBinarySpritePath(entity->GetSprite()) : std::string();
            const std::string folder = entity != nullptr ? entity->GetSpriteFolder() : std::string();
            float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            layout->GetElementRect(kFirstFairyAnchor + static_cast<int>(i), rect);
            m_fairies.push_back(
                std::make_unique<SpritePlayer>(kesto::String(folder.c_str()), kesto::String(file.c_str()),
                                               rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f));
        }
        UpdateFairyAnimations(*island);
    }
    m_fairiesShown = show;
}

// Walks both lists once, so the cleared ids must come in the creatures' order. Creatures 7, 7, 9
// with cleared 7, 9 give done, not done, done; with cleared 9, 7 only the last icon counts as
// done.
void CShireHudGui::UpdateFairyAnimations(const CHexaTileEntity& island) {
    const std::vector<std::int32_t>& creatures = island.m_encounterElements;
    const std::vector<std::int32_t>& cleared = island.m_clearedElements;
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_fairies.size() && i < creatures.size(); ++i) {
        const bool done = next < cleared.size() && cleared[next] == creatures[i];
        if (done) ++next;
        m_fairies[i]->SetAnim(done ? 1 : 0, true);
    }
}

void CShireHudGui::PickRandomQuestIcon() {
    m_questCycleTime = 0;
    const int icons = m_session.townHudServices.GetQuestIconCount();
    // Nothing to pick from: the shared generator is left alone, so the
    // town's other draws do not shift with the HUD's clock.
    if (icons <= 0) {
        m_questIconIndex = 0;
        return;
    }
    // The draw is masked to 31 bits and the top value is drawn again, leaving 0 to 0x7FFFFFFE. The
    // lowest two bits are dropped before the remainder: with 7 icons, 1000 becomes 250 and then
    // index 5.
    std::uint32_t value = 0;
    do {
        value = kesto::core::RandomWord() & 0x7FFFFFFFu;
    } while (value == 0x7FFFFFFFu);
    m_questIconIndex = static_cast<int>((value / 4u) % static_cast<std::uint32_t>(icons));
}

bool CShireHudGui::OnTownIsland() const {
    const CGameMap* map = CGameMap::GetInstance();
    return map != nullptr && map->IsOnTownIsland();
}

void CShireHudGui::Track(int code) {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

// Like every window that handles keys, it takes every key release.
bool CShireHudGui::OnKeyRelease(int key) {
    if ((key == kBackKey || key == kMenuKey) && OnTownIsland()) {
        Track(kOptionsCode);
        m_session.townHudServices.ShowOptionsWindow();
    }
    return true;
}

void CShireHudGui::OnButtonClicked(int element) {
    switch (element) {
        case kMenuButton: {
            Track(kMenuCode);
            SetMenuOpen(!m_menuOpen);
            // m_menuOpen already holds the new state here. RemoveItem ignores the call while an
            // entry is held back, and the restore can run on a closing click as well as an opening
            // one.
            const bool limited = m_session.townHost.IsChildProtectionLimited();
            if (m_menuOpen && limited) m_menu->RemoveItem(kCommunityItem);
            if (m_menu->HasRemovedItem() && !limited) m_menu->RestoreItem(kCommunityRestorePosition);
            break;
        }
        case kQuestsButton:
            Track(kQuestsCode);
            SetQuestListOpen(!m_questListOpen);
            break;
        case kPromotionButton:
            if (m_session.purchaseProducts.IsStoreAvailable()) m_session.townHost.RequestOpenShop();
            break;
        default:
            break;
    }
}

void CShireHudGui::Show() {
    CGui::Show();
    SetMenuOpen(m_menuOpen);
    SetQuestListOpen(m_questListOpen);
    if (m_session.playerQueries.GetTutorialStep() >= kTutorialOverOfHud)
        m_session.townHudServices.StartQueuedQuests();
}

void CShireHudGui::OnClose() {
    CGui::OnClose();
    GUIStack* stack = StackOfHud();
    if (stack->Contains(m_menu.get())) stack->RemoveGui(m_menu.get());
    if (m_session.townHudServices.IsQuestListShown()) m_session.townHudServices.ShowQuestList(false);
}

void CShireHudGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    ITownHudServices& hud = m_session.townHudServices;
    // When the last quest goes while the list is up, this also clears m_questListOpen, so the next
    // click on the button asks to open rather than close.
    if (hud.CountQuests() == 0 && hud.IsQuestListShown()) SetQuestListOpen(false);
    if (m_fairiesShown) {
        for (auto& fairy : m_fairies) fairy->Update(elapsedMs);
    }
    m_sparkle->Update(elapsedMs);
    ShowElement(kMenuMarker, hud.HasNewContent() || hud.HasNewInventoryItem() || hud.IsPondGameReady());
    if (hud.IsQuestListShown()) {
        // Picking on every update while the list is shown holds the clock at 0, so the button
        // keeps its full caption and the cycle starts from the beginning when the list closes.
        PickRandomQuestIcon();
    } else {
        m_questCycleTime += elapsedMs;
    }
}

// Needs a layout, which RenderOverlay has checked. The caption fades out from 2000 to 2500 ms and
// back in from 5500, the icon fades in from 2500 to 3000 and out from 5000; at 2250 the caption's
// alpha is 127.5.
void CShireHudGui::DrawQuestsButton() {
    GUILayout* layout = GetLayout();
    const int t = m_questCycleTime;
    const auto caption = [&](float alpha) {
        layout->DrawText(TextOfHud("STR_UI_MENU_QUESTS"), kQuestsCaption, 0.0f, 0.0f, false,
                         WhiteOfHud(alpha));
        m_questShows = 0;
    };
    const auto icon = [&](float alpha) {
        ITownHudServices& hud = m_session.townHudServices;
        if (hud.GetQuestIconCount() == 0) {
            // With no icons the clock goes back to 0 as soon as an icon is due, and the full
            // caption takes its place.
            PickRandomQuestIcon();
            caption(255.0f);
            return;
        }
        float rect[4];
        if (layout->GetElementRect(kQuestIconRect, rect))
            hud.DrawQuestIcon(m_questIconIndex, rect, layout->GetScale(), WhiteOfHud(alpha));
        m_questShows = 1;
    };
    if (t < 2000) {
        caption(255.0f);
    } else if (t < 2500) {
        caption((1.0f - static_cast<float>(t - 2000) * 0.002f) * 255.0f);
    } else if (t < 3000) {
        icon(static_cast<float>(t - 2500) * 0.51000005f);
    } else if (t < 5000) {
        icon(255.0f);
    } else if (t < 5500) {
        icon((1.0f - static_cast<float>(t - 5000) * 0.002f) * 255.0f);
    } else if (t < kQuestCycleMs) {
        caption(static_cast<float>(t - 5500) * 0.51000005f);
    } else {
        // The icon changes while only the caption is drawn, so the swap is not seen.
        PickRandomQuestIcon();
        caption(255.0f);
    }
}

void CShireHudGui::DrawPromotion() {
    GUILayout* layout = GetLayout();
    const bool shown = m_session.purchaseProducts.IsStoreAvailable() &&
                       m_session.playerQueries.GetTutorialStep() >= kTutorialOverOfHud;
    m_promotionShown = shown;
    DrawPromotionButton(*layout,
                        {kPromotion, kPromotionPart, kPromotionButton, kPromotionCaption,
                         kPromotionCaptionSmall, kPromotionFrame, kPromotionPressedFrame},
                        shown, m_touchX, m_touchY);
}

void CShireHudGui::PlaySpellEffect(int spellId) {
    // The spell id is kept even when the effect cannot be created. The assignment below also drops
    // any earlier effect.
    m_spellEffectSpell = spellId;
    m_spellEffect = m_session.screenParticleFactory.Create(kSpellEffect);
    if (m_spellEffect == nullptr) return;
    m_spellEffect->SetPosition(m_session.gameHost.GetScreenWidth() / 2.0f,
                               m_session.gameHost.GetScreenHeight() / 2.0f);
    m_spellEffect->Play();
}

void CShireHudGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(TextOfHud("STR_UI_MENU_MENU"), kMenuCaption, 0.0f, 0.0f, false, kOpaqueWhiteOfHud);
    DrawQuestsButton();
    if (m_fairiesShown) {
        const std::uint32_t colour =
            (static_cast<std::uint32_t>(GetFadeAlpha() * 255.0f) << 24) | 0x00FFFFFFu;
        for (auto& fairy : m_fairies) {
            fairy->color = colour;
            fairy->Draw();
        }
    } else {
        DrawPromotion();
    }
    layout->DrawText(std::to_string(m_session.townHudServices.CountQuests()), kQuestCount, 0.0f, 0.0f, false,
                     kOpaqueWhiteOfHud);
    m_sparkle->Render(m_sparkle->GetCentreX(), m_sparkle->GetCentreY(), m_sparkle->GetRadiusX(),
                      m_sparkle->GetRadiusY());
    if (m_spellEffect != nullptr) m_spellEffect->Render();
}

}  // namespace game
