/*
 * Shows the game's message, question, share and reward popups and the offers made when coins,
 * rubies or energy run out. Each factory builds a window, gives it to the window stack and returns
 * a pointer the caller does not own. A press or the back key closes the popup first and then runs
 * one of the two callbacks fixed at creation. Money and energy offers wrap the caller's callbacks
 * in lambdas that hold the session by reference, so the session must outlive the popup. Opening a
 * popup through a factory removes those already open.
 */
#include "game/gui/PopupGui.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/MapQueries.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PortraitPopupGui.h"
#include "game/input/SoundMgr.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

int PlayUiSound(const char* name) {
    SoundMgr* sound = SoundMgr::GetInstance();
    return sound != nullptr
               ? sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup())
               : -1;
}

void TakeShareBubbleOff(IShareBubble* bubble) {
    // The popup's destructor comes through here too, possibly when the stack is gone already, so
    // the stack is looked up only if it exists.
    if (bubble == nullptr || !GUIStack::HasInstance()) return;
    GUIStack& stack = *GUIStack::GetInstance();
    if (stack.Contains(bubble->GetWindow())) stack.RemoveGui(bubble->GetWindow());
}

void ToggleShareBubble(IShareBubble* bubble, int layoutIndex, int element) {
    if (bubble == nullptr || !GUIStack::HasInstance()) return;
    GUIStack& stack = *GUIStack::GetInstance();
    // The same press opens and shuts the bubble: one that is on the stack is taken off, and only a
    // new one is placed at the element.
    if (stack.Contains(bubble->GetWindow())) {
        stack.RemoveGui(bubble->GetWindow());
        return;
    }
    stack.AddGui(bubble->GetWindow());
    bubble->PlaceAtElement(layoutIndex, element);
}

std::unique_ptr<SpritePlayer> MakeItemIcon(const CTemplateEntity& item) {
    const std::string& folder = item.GetSpriteFolder();
    auto icon = std::make_unique<SpritePlayer>(
        folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str()),
        kesto::String(ToBinarySpritePath(item.GetSprite()).c_str()), 0.0f, 0.0f);
    // The animation number comes from the item's id string, not from its animation field as for
    // the avatar.
    icon->SetAnim(ParseEntityIdString(item), true);
    return icon;
}

const char* JumpingIconSprite(float screenWidth) {
    return screenWidth >= 2048.0f ? "ui/jumping_icons_2048.bsprite" : "ui/jumping_icons.bsprite";
}

namespace {

constexpr std::uint32_t kDimColour = 0x70000000u;
// These numbers are both the moneyKind callers pass and the id given to the purse, so they cannot
// be renumbered here alone.
constexpr int kMoneyCoins = 0;
constexpr int kMoneyRubies = 1;

// Lets only one energy offer exist at a time. ShowEnergyPopup sets it; either answer or
// ResetEnergyOffer clears it.
bool g_energyOfferOpen = false;

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string();
}

// The factories' window: on the stack, the stack's.
template <class TWindow>
TWindow* AddOwned(TWindow* window) {
    window->SetOwnership(WindowOwnership::kStack);
    // Must come before AddGui: it removes windows by layout number, so afterwards it would take a
    // new CPopupGui off as well.
    CPopupGui::RemoveOpenPopups();
    GUIStack::GetInstance()->AddGui(window);
    return window;
}

void OpenShopAndContinue(Session& session, const CPopupGui::Callback& callback, bool openShop, int category,
                         int requiredAmount) {
    // Without openShop the callback still runs; with it, the callback runs after the shop call.
    if (openShop) session.popupServices.OpenShop(category, 0, CPopupGui::kOfferOrigin, requiredAmount);
    if (callback) callback();
}

}  // namespace

CPopupGui::CPopupGui(int type, std::string text, CPopupManager<CPopupGui>* manager, Callback first,
                     Callback second, bool opaque, bool backKeyTakesSecond, int order,
                     std::string firstCaption, std::string secondCaption, int shareValue)
    : CGui(kLayout, true, opaque, true, order),
      m_type(type),
      m_text(std::move(text)),
      m_firstCaption(std::move(firstCaption)),
      m_secondCaption(std::move(secondCaption)),
      m_first(std::move(first)),
      m_second(std::move(second)),
      m_backKeyTakesSecond(backKeyTakesSecond),
      m_manager(manager) {
    const auto fill = [](std::string& caption, const char* key) {
        // Only an empty caption gets the default, so a caller can replace one and keep the other.
        if (caption.empty()) caption = Text(key);
    };
    switch (m_type) {
        case kMessage:
        case kReward:
            fill(m_firstCaption, "STR_BUT_OK");
            break;
        case kQuestion:
            // For a question the first button says no and the second yes, unless the caller gives
            // other captions; the callbacks follow the same order.
            fill(m_firstCaption, "STR_BUT_NO");
            fill(m_secondCaption, "STR_BUT_YES");
            break;
        case kShare:
            fill(m_firstCaption, "STR_BUT_CONTINUE");
            fill(m_secondCaption, "STR_BUT_SHARE");
            // The bubble comes from the session of the stack the popup opens on.
            if (GUIStack::HasInstance())
                m_shareBubble =
                    GUIStack::GetInstance()->GetSession().shareBubbleMaker.Make({}, 1, shareValue);
            break;
        default:
            break;
    }
}

CPopupGui::~CPopupGui() {
    // Closing with the back key does not take the bubble off, so this call has to, before the
    // member that owns the bubble is destroyed.
    TakeShareBubbleOff();
    // OnClose has already cleared the pointer for a popup that was closed; this serves one deleted
    // without closing.
    if (m_manager != nullptr) m_manager->RemovePopup(this);
}

void CPopupGui::RemoveOpenPopups() {
    GUIStack& stack = *GUIStack::GetInstance();
    stack.RemoveGuiByLayout(kLayout);
    stack.RemoveGuiByLayout(kCharacterLayout);
}

void CPopupGui::SetReward(int kind, int amount) {
    // Leaves an earlier reward as it is; without one the amount text stays empty.
    if (kind == kNoReward) return;
    m_rewardKind = kind;
    m_rewardAmountText = FormatNumber(amount);
}

CPopupGui* CPopupGui::ShowPopup(int type, const std::string& text, CPopupManager<CPopupGui>* manager,
                                Callback first, Callback second, bool opaque, bool backKeyTakesSecond,
                                int order, const std::string& firstCaption, const std::string& secondCaption,
                                int shareValue, int rewardKind, int rewardAmount) {
    auto* popup = new CPopupGui(type, text, manager, std::move(first), std::move(second), opaque,
                                backKeyTakesSecond, order, firstCaption, secondCaption, shareValue);
    // The reward has to be known before the popup is shown, because SetUpElements picks the coin
    // or ruby icon by it.
    popup->SetReward(rewardKind, rewardAmount);
    return AddOwned(popup);
}

CPopupGui* CPopupGui::ShowRewardPopup(const std::string& text, int amount, bool inRubies,
                                      CPopupManager<CPopupGui>* manager, Callback onContinue) {
    auto* popup =
        new CPopupGui(kReward, text, manager, std::move(onContinue), {}, false, false, 5, "", "", 0);
    popup->SetReward(inRubies ? kRubies : kCoins, amount);
    return AddOwned(popup);
}

CGui* CPopupGui::ShowNoMoneyPopup(Session& session, int moneyKind, Callback yes, Callback no, bool openShop,
                                  int requiredAmount, bool viaShop) {
    const char* title = nullptr;
    const char* text = nullptr;
    int category = 0;
    if (moneyKind == kMoneyCoins) {
        title = "STR_POP_NO_COINS_TITLE";
        text = "STR_POP_NO_COINS";
        category = kCoinShop;
    } else if (moneyKind == kMoneyRubies) {
        title = "STR_POP_NO_CASH_TITLE";
        text = "STR_POP_NO_CASH";
        category = kRubyShop;
    } else {
        // An unknown kind of money shows nothing and leaves open popups alone, since AddOwned is
        // not reached.
        return nullptr;
    }
    // The callbacks are captured by copy because they run long after this function has returned.
    // With viaShop false the shop is never opened from here, whatever openShop says.
    Callback accepted = [&session, yes, openShop, category, requiredAmount, viaShop] {
        session.popupServices.SendTrackingEvent(kOfferEvent, {kOfferAccepted, GetTrackingLevelValue()});
        if (viaShop) {
            OpenShopAndContinue(session, yes, openShop, category, requiredAmount);
        } else if (yes) {
            yes();
        }
    };
    Callback declined = [&session, no] {
        session.popupServices.SendTrackingEvent(kOfferEvent, {kOfferDeclined, GetTrackingLevelValue()});
        if (no) no();
    };
    return AddOwned(new CPortraitPopupGui(session, CPortraitPopupGui::kOkCancel, std::move(accepted),
                                          std::move(declined), Text(title), Text(text), Text("STR_BUT_YES"),
                                          Text("STR_BUT_NO")));
}

std::string CPopupGui::InsufficientCoinsText(int missing, int rubies) {
    // One missing coin uses a text without numbers. 50 missing for 1 ruby names only the 50; 500
    // missing for 3 rubies names both.
    if (missing < 2) return Text("STR_UI_INSUFFICIENT_COIN");
    if (rubies < 2) return FillNumbers(Text("STR_UI_INSUFFICIENT_COINS2"), {missing});
    return FillNumbers(Text("STR_UI_INSUFFICIENT_COINS"), {missing, rubies});
}

CGui* CPopupGui::ShowInsufficientCoinsPopup(Session& session, Callback yes, Callback no, bool openShop,
                                            int price, bool viaShop, AmountCallback paid) {
    const int missing = price - session.purse.GetMoney(kMoneyCoins);
    // Rounded up so that the rubies cover the whole gap: price 500 with 380 coins leaves 120
    // missing, and at a ratio of 50 coins to a ruby 2.4 becomes 3.
    const int rubyPrice = static_cast<int>(
        std::ceil(static_cast<float>(missing) / GetCurrencyRatio(kMoneyCoins, kMoneyRubies)));
    const std::string text = InsufficientCoinsText(missing, rubyPrice);
    Callback accepted = [&session, yes, no, openShop, missing, rubyPrice, viaShop, paid] {
        IPurse& wallet = session.purse;
        // The rubies are counted when the player accepts, not when the popup opens, while the
        // missing coins and the ruby price stay as they were shown.
        if (wallet.GetMoney(kMoneyRubies) < rubyPrice) {
            // With too few rubies nothing is exchanged and yes does not run. The ruby offer
            // follows instead, and accepting it reports the ruby price through paid.
            Callback payLater = [paid, rubyPrice] {
                if (paid) paid(rubyPrice);
            };
            ShowNoMoneyPopup(session, kMoneyRubies, std::move(payLater), no, openShop, rubyPrice, viaShop);
            return;
        }
        // The exchange is two entries, the missing coins in and the rubies out. Both come before
        // yes, so with 380 coins and 120 added the purse holds the full 500 when the purchase goes
        // on.
        wallet.Apply({.reason = PurseReason::kBuy,
                      .entry = PurseEntry::kMoney,
                      .amount = missing,
                      .id = kMoneyCoins,
                      .silent = true});
        wallet.Apply({.reason = PurseReason::kBuy,
                      .entry = PurseEntry::kMoney,
                      .amount = -rubyPrice,
                      .id = kMoneyRubies,
                      .silent = true});
        if (yes) yes();
    };
    Callback declined = [no] {
        if (no) no();
    };
    return AddOwned(new CPortraitPopupGui(session, CPortraitPopupGui::kOkCancel, std::move(accepted),
                                          std::move(declined), Text("STR_POP_NO_COINS_TITLE"), text,
                                          Text("STR_BUT_YES"), Text("STR_BUT_NO")));
}

CGui* CPopupGui::ShowEnergyPopup(Session& session, int energy) {
    // While an offer is open a further call returns null, even for another energy level.
    if (g_energyOfferOpen) return nullptr;
    const char* title = nullptr;
    const char* text = nullptr;
    const char* cancel = nullptr;
    // Offers are made at exactly 2 and exactly 0; an energy of 1 returns null like any other
    // value.
    if (energy == 2) {
        title = "STR_POP_UP_RUNNING_OUT_ENERGY_TITLE";
        text = "STR_POP_UP_RUNNING_OUT_ENERGY";
        cancel = "STR_BUT_NO";
    } else if (energy == 0) {
        title = "STR_POP_NO_ENERGY_TITLE";
        text = "STR_POP_NO_ENERGY";
        cancel = "STR_BUT_WAIT";
    } else {
        return nullptr;
    }
    // Set only after the level has been accepted, so a call that shows nothing does not block a
    // later offer.
    g_energyOfferOpen = true;
    Callback accepted = [&session] {
        // The flag is cleared after the shop call, so an energy offer asked for while the shop
        // opens is still refused.
        session.popupServices.OpenShop(kEnergyShop, session.mapQueries.GetVisitMode(), kOfferOrigin, 0);
        g_energyOfferOpen = false;
    };
    Callback declined = [] { g_energyOfferOpen = false; };
    return AddOwned(new CPortraitPopupGui(session, CPortraitPopupGui::kOkCancel, std::move(accepted),
                                          std::move(declined), Text(title), Text(text), Text("STR_BUT_YES"),
                                          Text(cancel)));
}

void CPopupGui::ResetEnergyOffer() {
    g_energyOfferOpen = false;
}

bool CPopupGui::IsEnergyOfferOpen() {
    return g_energyOfferOpen;
}

void CPopupGui::Show() {
    CGui::Show();
    if (GUILayout* layout = GetLayout()) {
        // SetUpElements swaps colours in place, so it needs a fresh layout: without the reset, a
        // second showing would swap them back.
        layout->ResetAndRebuildZones();
        SetUpElements();
    }
    // Registered when shown, not when built, so a popup that never appears is unknown to its
    // manager.
    if (m_manager != nullptr) m_manager->AddPopup(this);
}

void CPopupGui::SetUpElements() {
    GUILayout& l = *GetLayout();
    // The button that acts wears the layout's confirm colour and the one that
    // only closes its cancel colour: a question whose first button only
    // closes (the second acts) swaps the two faces' colours of the reset layout
    // (and their frames, where they are framed boxes).
    if (m_type == kQuestion && !m_first && m_second) {
        for (const auto& [second, first] :
             {std::pair{kSecondButtonUp, kFirstButtonUp}, std::pair{kSecondButtonDown, kFirstButtonDown}}) {
            for (const int word : {layout_word::kColourRed, layout_word::kColourGreen,
                                   layout_word::kColourBlue, layout_word::kFrameFrame}) {
                const int face = l.GetWord(second, word);
                l.SetWord(second, word, l.GetWord(first, word));
                l.SetWord(first, word, face);
            }
        }
    }
    switch (m_type) {
        case kMessage:
            l.SetElementShown(kCoinIcon, false);
            l.SetElementShown(kRubyIcon, false);
            l.SetElementShown(kSecondZone, false);
            l.SetElementShown(kFirstZone, false);
            l.SetElementShown(kSingleZone, true);
            break;
        case kQuestion:
        case kShare:
            l.SetElementShown(kRubyIcon, m_rewardKind == kRubies);
            l.SetElementShown(kCoinIcon, m_rewardKind == kCoins);
            l.SetElementShown(kSecondZone, true);
            l.SetElementShown(kFirstZone, true);
            l.SetElementShown(kSingleZone, false);
            break;
        case kNoButtons:
            l.SetElementShown(kCoinIcon, false);
            l.SetElementShown(kRubyIcon, false);
            l.SetElementShown(kSecondZone, false);
            l.SetElementShown(kFirstZone, false);
            l.SetElementShown(kSingleZone, false);
            // With the backdrop off as well, no zone is left to press; the back key still closes
            // this type.
            l.SetElementShown(kBackdropZone, false);
            break;
        case kReward:
            // A reward popup without a kind leaves both icons as the reset layout has them.
            if (m_rewardKind == kCoins || m_rewardKind == kRubies) {
                l.SetElementShown(kRubyIcon, m_rewardKind == kRubies);
                l.SetElementShown(kCoinIcon, m_rewardKind == kCoins);
            }
            l.SetElementShown(kSecondZone, false);
            l.SetElementShown(kFirstZone, false);
            l.SetElementShown(kSingleZone, true);
            break;
        default:
            break;
    }
}

void CPopupGui::OnOpened() {
    PlayUiSound("sfx_ui_open_window.mpc");
}

void CPopupGui::OnClose() {
    CGui::OnClose();
    GUIStack::GetInstance()->CancelActiveTouches();
    // Off the stack the popup leaves its manager for good: the manager may go
    // before the stack deletes the popup.
    if (m_manager != nullptr) m_manager->RemovePopup(this);
    // Also keeps the destructor from reaching a manager that no longer exists.
    m_manager = nullptr;
}

void CPopupGui::RenderBackground() {
    DimScreen(kDimColour);
}

void CPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    if (m_type == kMessage || m_type == kQuestion || m_type == kNoButtons || m_type == kShare) {
        const StringMgr* texts = StringMgr::GetInstance();
        // A text marked as a key is translated at each draw, while the captions were already
        // turned into text by the constructor.
        draw(m_textIsKey && texts != nullptr ? texts->GetString(kesto::String(m_text.c_str())) : m_text,
             kText);
    }
    if (m_type == kMessage) draw(m_firstCaption, kSingleCaption);
    if (m_type == kQuestion || m_type == kShare) {
        draw(m_secondCaption, kSecondCaption);
        draw(m_firstCaption, kFirstCaption);
        // The amount appears only with a reward, matching the icons SetUpElements shows for these
        // two types.
        if (m_rewardKind != kNoReward) draw(m_rewardAmountText, kRewardAmount);
    }
    if (m_type == kReward) {
        draw(m_text, kRewardText);
        draw(Text("STR_UI_QUEST_REWARD"), kRewardHeading);
        draw(m_rewardAmountText, kRewardAmount);
        draw(m_firstCaption, kSingleCaption);
    }
}

void CPopupGui::TakeShareBubbleOff() {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument, and not the free function.
    game::TakeShareBubbleOff(m_shareBubble.get());
}

void CPopupGui::ToggleShareBubble() {
    // The bubble is placed at the second button, the one that toggles it.
    game::ToggleShareBubble(m_shareBubble.get(), kLayout, kSecondZone);
}

void CPopupGui::OnButtonClicked(int element) {
    // A click on a popup a later one displaced in the same frame does nothing.
    if (!GUIStack::GetInstance()->Contains(this)) return;
    if (element == kBackdropZone || element == kSingleZone || element == kFirstZone) {
        PlayUiSound("sfx_ui_close_window.mpc");
        TakeShareBubbleOff();
        // Close comes before the callback, so the callback starts with this popup already closed.
        // The callback is a member used by reference, so the popup itself must stay alive until
        // the call returns.
        Close();
        // A question's silent corner only closes: it takes the back key's
        // action, so a caller whose first button confirms never confirms on it.
        const Callback& callback =
            element == kBackdropZone && m_type == kQuestion && m_backKeyTakesSecond ? m_second : m_first;
        if (callback) callback();
    } else if (element == kSecondZone) {
        // The share button leaves the popup open and does not run the second callback; for this
        // type only the back key can reach it.
        if (m_type == kShare) {
            ToggleShareBubble();
            return;
        }
        Close();
        if (m_second) m_second();
    }
}

bool CPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) {
        Close();
        // For a question whose first button confirms, the caller sets the flag so that the back
        // key runs the second callback, the refusal.
        const Callback& callback = m_backKeyTakesSecond ? m_second : m_first;
        if (callback) callback();
    }
    // True for every key, not just the back key, although the others do nothing here.
    return true;
}

}  // namespace game
