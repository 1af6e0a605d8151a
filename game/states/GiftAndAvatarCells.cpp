/*
 * Draws the inventory's gift and avatar cells and carries out what their buttons do. A press is
 * mapped to a button number by HitTest, SetButtonLook changes how that button is drawn, and Click
 * runs the action. The gift cell copies the sender's data when it is made and leaves through the
 * window, which frees it later. The avatar cell works out its look anew at each Render from its
 * lock, the worn avatar and its owned count, and shows or hides its button rows by the sign of
 * their element numbers. Purchases and uses are reported to tracking, and uses to the quests as
 * well.
 */
#include "game/states/GiftAndAvatarCells.h"

#include <cstdlib>
#include <utility>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/PictureSprite.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PlayerAvatar.h"
#include "game/gui/PopupGui.h"
#include "game/player/Player.h"
#include "game/prices/MarketPricing.h"
#include "game/states/InventoryGui.h"
#include "game/states/SocialEvents.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

CPlayer* Player() {
    return CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
}

// An id counts as known when either of the two template managers has it; a manager that does not
// exist is passed over.
bool TemplateExists(int id) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates != nullptr && templates->GetItemById(id) != nullptr) return true;
    const CInventoryItemsTemplateManager* items = CInventoryItemsTemplateManager::GetInstance();
    return items != nullptr && items->GetItemById(id) != nullptr;
}

// Shown again (positive) unless hidden for good (-1).
void Show(int& element) {
    if (element != -1) element = std::abs(element);
}
// The number survives behind the minus sign: 112 becomes -112 and Show turns it back into 112.
// Hiding twice changes nothing, and -1 stays -1.
void Hide(int& element) {
    element = -std::abs(element);
}
// The look's element, keeping whether it is shown.
void SetKeepingShown(int& element, int look) {
    element = element < 0 ? -look : look;
}

}  // namespace

// ---- gift cell

CGiftInventoryItem::CGiftInventoryItem(Session& session, GUILayout& layout, const CGiftDataEntity& gift,
                                       std::shared_ptr<const CTemplateEntity> item, CInventoryGui& window,
                                       int index, std::function<void(int)> accepted, TouchReceiver* list)
    : CInventoryButtonCell(session, layout, std::move(item), list),
      m_gift(&gift),
      m_window(window),
      m_index(index),
      m_accepted(std::move(accepted)),
      m_senderId(gift.GetSender()),
      m_senderText(gift.GetMessage()),
      m_network(GetCredentialNetwork(gift.GetSender())),
      m_customerCare(gift.GetSender() == CPlayer::kCustomerCareSender) {}

CGiftInventoryItem::~CGiftInventoryItem() = default;

// The results are keyed by the id without its credential type, so the sender's id is stripped
// before the lookup. A failed result, or one without this sender, leaves the picture and the text
// as they were.
void CGiftInventoryItem::OnFriendDataReceived(const SNSUserDataStatusEvent& result) {
    if (!result.success) return;
    const auto user = result.users.find(StripCredentialType(m_senderId));
    if (user == result.users.end()) return;
    m_senderPicture = std::make_unique<PortraitSpritePlayer>(user->second);
    // Another player's game names its sender by a reply address, a
    // credential no player reads: the network's name for the sender shows.
    const auto name = user->second.fields.find("name");
    if (GetCredentialNetwork(m_senderText) != 0 && name != user->second.fields.end() && !name->second.empty())
        m_senderText = name->second;
}

void CGiftInventoryItem::DrawFitted(SpritePlayer& sprite, int element, float x, float y) {
    float r[4];
    if (!m_layout.GetElementRect(element, x, y, r)) return;
    // The element's rect comes as x, y, width and height, but Rectf takes the corners: 10, 20, 30,
    // 40 becomes 10, 20, 40, 60.
    sprite.FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), m_layout.GetScale());
    sprite.Draw();
    RecordDrawnPicture(m_layout, element, sprite);
}

void CGiftInventoryItem::Render(float x, float y, int /*clipElement*/, bool highlight) {
    SetPosition(x, y);
    m_highlight = highlight;
    m_layout.RenderSpriteElement(kBackground, x, y, kWhite);
    // Customer care gifts are drawn without the plate, the ribbon, the "from" label and the remove
    // button, and their sender text goes into an element of its own.
    if (!m_customerCare) {
        m_layout.RenderSpriteElement(kSenderPlate, x, y, kWhite);
        m_layout.RenderSpriteElement(kSenderRibbon, x, y, kWhite);
    }
    m_layout.RenderSpriteElement(m_pressedLook[kAcceptButton] ? kAcceptPressed : kAccept, x, y, kWhite);
    m_layout.RenderSpriteElement(m_pressedLook[kThirdButton] ? kThirdPressed : kThird, x, y, kWhite);
    if (m_customerCare) {
        m_layout.DrawText(m_senderText, kCareSender, x, y, true, kWhite);
    } else {
        m_layout.RenderSpriteElement(m_pressedLook[kRemoveButton] ? kRemovePressed : kRemove, x, y, kWhite);
        m_layout.DrawText(InventoryText("STR_UI_FROM"), kFrom, x, y, true, kWhite);
        m_layout.DrawText(m_senderText, kSender, x, y, true, kWhite);
    }
    if (m_template != nullptr)
        m_layout.DrawText(InventoryText(m_template->GetTextId()), kName, x, y, true, kWhite);
    m_layout.DrawText(InventoryText("STR_BUT_OK"), kOk, x, y, true, kWhite);
    float r[4];
    DrawIcon(kIconRect, x, y, r);
    // There is no picture until OnFriendDataReceived has found the sender; until then the
    // picture's place stays as the background shows it.
    if (m_senderPicture != nullptr) DrawFitted(*m_senderPicture, kPictureRect, x, y);
}

void CGiftInventoryItem::Update(int elapsedMs) {
    CInventoryButtonCell::Update(elapsedMs);
    if (m_senderPicture != nullptr) m_senderPicture->Update(elapsedMs);
}

int CGiftInventoryItem::HitTest(kesto::core::TVector2D<float> pos) const {
    // Customer care's remove area takes nothing, not even a press for the buttons beside it.
    if (IsOver(kRemoveZone, pos)) return m_customerCare ? -1 : kRemoveButton;
    if (IsOver(kAcceptZone, pos)) return kAcceptButton;
    if (IsOver(kThirdZone, pos)) return kThirdButton;
    return -1;
}

int CGiftInventoryItem::ReleasedOn(int /*pressed*/, kesto::core::TVector2D<float> pos) const {
    // The button under the finger acts, whichever took the press.
    return HitTest(pos);
}

void CGiftInventoryItem::SetButtonLook(int button, bool pressed) {
    // HitTest answers -1 for no button, which as an unsigned index would lie far outside the
    // array, so the range is checked before the cast.
    if (button >= 0 && button < 3) m_pressedLook[static_cast<std::size_t>(button)] = pressed;
}

void CGiftInventoryItem::Click(int button) {
    if (button == kAcceptButton) {
        Accept();
    } else if (button == kRemoveButton) {
        // The callback keeps a bare pointer to this cell, so the cell must still exist when the
        // question is answered with yes.
        CPopupGui* popup = CPopupGui::ShowPopup(
            CPopupGui::kQuestion, "STR_POP_REMOVE_ITEM", nullptr, nullptr, [this] { RemoveGift(); }, false,
            false, 5, std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
        if (popup != nullptr) popup->SetTextIsKey(true);
    }
    // Runs after Accept too, which may have removed the gift; the cell can still be written to
    // because the window does not free it inside that call.
    m_pressedLook = {};
}

void CGiftInventoryItem::Accept() {
    CPlayer* player = Player();
    const int id = m_gift->GetTemplateId();
    // With 998 held the gift is still accepted; with 999 a message shows instead, and the gift
    // stays in the list, uncredited. Without a player the limit is not checked.
    if (player != nullptr && player->GetInventoryItemCount(id) >= kLimit) {
        ShowInventoryMessage(InventoryText("STR_POP_LIMIT_COLLECTIONS"));
        return;
    }
    if (TemplateExists(id)) {
        const int tracking = m_template != nullptr ? m_template->GetTrackingItemId() : 0;
        m_session.popupServices.SendTrackingEvent(kAcceptEvent, {tracking, GetTrackingLevelValue()});
    }
    // The item is credited before the gift is removed, with the id read at the start, so nothing
    // here reads the gift after RemoveGift.
    if (m_accepted) m_accepted(id);
    RemoveGift();
}

// Removes the gift from the player first, then the cell from the window. Until the window frees
// the cell it may still be drawn, which works because Render uses the sender data copied by the
// constructor, not the gift. The window finds the cell by m_index, so SetIndex has to follow any
// shift in the window's list.
void CGiftInventoryItem::RemoveGift() {
    if (CPlayer* player = Player()) player->RemoveGift(m_gift);
    // The window frees this cell at its next update.
    m_window.RemoveGiftCell(m_index);
}

// ---- avatar cell

CAvatarInventoryItem::CAvatarInventoryItem(Session& session, GUILayout& layout,
                                           std::shared_ptr<const CInventoryItemsTemplateEntity> avatar,
                                           NoMoneyCallback noMoney, TouchReceiver* list)
    : CInventoryButtonCell(session, layout, avatar, list),
      m_avatar(std::move(avatar)),
      m_onNoMoney(std::move(noMoney)) {
    // Without an avatar the rows keep element 0, which Render does not draw, except for the
    // background that ShowRows sets at each frame.
    if (m_avatar == nullptr) return;
    CPlayer* player = Player();
    m_ownedCount = player != nullptr ? player->GetInventoryItemCount(m_avatar->GetId()) : 0;
    m_price = CMarketPricing::FindPriceEntity(m_avatar->GetId());
    if (m_price != nullptr) {
        m_requiredLevel = CMarketPricing::GetRequiredLevel(*m_price);
        // The lock is decided here once, so a cell made before the player reached the level stays
        // locked until a new cell is made. A player exactly at the required level is not locked.
        m_locked = player != nullptr && player->GetLevel() < m_requiredLevel;
    } else {
        // Not for sale: counts as owned.
        m_ownedCount = -1;
    }
    int amount = 0;
    int moneyType = CMarketPricing::kCoins;
    GetChargedPrice(amount, moneyType);
    const bool rubies = m_price != nullptr && moneyType == CMarketPricing::kRubies;
    // The three arrays are parallel, one index per row: 0 background and name, 1 empty, 2 use
    // button and label, 3 buy button and price, 4 money icon. Render draws them in this order, so
    // each text lies over its button and the money icon comes after the buy button.
    m_sprites = {kBackground, 0, kUse, kBuy, rubies ? kRubyIcon : kCoinIcon};
    m_textElements = {kName, 0, kUseLabel, kPrice, 0};
    m_texts = {InventoryText(m_avatar->GetTextId()), std::string(), InventoryText("STR_UI_INVENTORY_USE"),
               std::string(1, ' ').append(InventoryNumber(amount)), std::string()};
    // Names do not fit their box on small screens: they slide.
    if (!(session.gameHost.GetScreenWidth() / 480.0f > 1.3f)) {
        // A screen 600 wide gives 1.25 and gets the sliding name; one 640 wide gives about 1.33
        // and draws the name as plain text.
        m_scrollingName = std::make_unique<GUIAutoScrollText>(CInventoryGui::kLayout, kName,
                                                              GUIAutoScrollText::kDefaultSpeed,
                                                              GUIAutoScrollText::kDefaultPause, 0);
        m_scrollingName->SetText(m_texts[0]);
    }
}

CAvatarInventoryItem::~CAvatarInventoryItem() = default;

void CAvatarInventoryItem::GetChargedPrice(int& amount, int& moneyType) const {
    amount = 0;
    moneyType = CMarketPricing::kCoins;
    // The namespace prefix is needed: inside the class the bare name finds this method, not the
    // free function. The outputs are set beforehand, so they read 0 coins if the call leaves them
    // alone.
    game::GetChargedPrice(m_price.get(), amount, moneyType);
}

bool CAvatarInventoryItem::IsWorn() const {
    return m_avatar != nullptr && GetCurrentAvatarId() == m_avatar->GetId();
}

// The order of the tests matters: a locked avatar looks locked even if owned or worn, and a worn
// one never shows as merely owned. The count is compared with 0, not tested for being positive, so
// that -1 (not for sale) also gives the owned look.
CAvatarInventoryItem::Look CAvatarInventoryItem::GetLook() const {
    if (m_locked) return kLocked;
    if (IsWorn()) return kWorn;
    return m_ownedCount != 0 ? kOwned : kNotOwned;
}

void CAvatarInventoryItem::ShowButtonRow(bool use, int frame) {
    for (int* element : {&m_sprites[2], &m_textElements[2]}) use ? Show(*element) : Hide(*element);
    for (int* element : {&m_sprites[3], &m_sprites[4], &m_textElements[3]})
        use ? Hide(*element) : Show(*element);
    // The frame is written into the layout, not into the cell, so it must be set again before each
    // drawing; otherwise cells that share the layout would show the frame of the one drawn before.
    // The normal and the pressed element both get it, since SetButtonLook may have swapped in
    // either.
    m_layout.SetWord(use ? kUse : kBuy, layout_word::kSpriteFrame, frame);
    m_layout.SetWord(use ? kUsePressed : kBuyPressed, layout_word::kSpriteFrame, frame);
}

void CAvatarInventoryItem::ShowRows(Look look) {
    m_sprites[0] = look == kLocked ? kLockedBackground : kBackground;
    switch (look) {
        case kLocked:
            for (int* element :
                 {&m_sprites[2], &m_textElements[2], &m_sprites[3], &m_sprites[4], &m_textElements[3]})
                Hide(*element);
            return;
        case kWorn:
            ShowButtonRow(true, kWornFrame);
            // Show leaves -1 alone, so once the avatar has been seen worn, ShowButtonRow cannot
            // bring the buy button, its icon or its price back.
            m_sprites[3] = m_sprites[4] = m_textElements[3] = -1;
            return;
        case kOwned:
            ShowButtonRow(true, m_pressedButton == kUseButton ? kUsePressedFrame : kUseFrame);
            return;
        case kNotOwned:
            ShowButtonRow(false, m_pressedButton == kBuyButton ? kBuyPressedFrame : kBuyFrame);
            return;
    }
}

void CAvatarInventoryItem::Render(float x, float y, int /*clipElement*/, bool highlight) {
    SetPosition(x, y);
    m_highlight = highlight;
    // Every row follows the look of this frame, the background included.
    ShowRows(GetLook());
    float r[4] = {};
    for (std::size_t row = 0; row < m_sprites.size(); ++row) {
        // Only positive numbers are drawn: 0 marks a row without an element and a negative number
        // a hidden one.
        if (m_sprites[row] > 0) m_layout.RenderSpriteElement(m_sprites[row], x, y, kWhite);
        if (row == 0 && m_scrollingName != nullptr)
            m_scrollingName->Render(x, y);
        else if (m_textElements[row] > 0)
            m_layout.DrawText(m_texts[row], m_textElements[row], x, y, true, kWhite);
        // The icon and the lock belong to the first row, so they are drawn over the background and
        // the name but before the buttons.
        if (row != 0) continue;
        const int animation = m_avatar != nullptr ? StringToInt(m_avatar->GetAnimation().c_str()) : 0;
        // The animation is set only when its number differs from the last one set, so it is not
        // started anew at every frame.
        if (m_icon != nullptr && animation != m_iconAnimation) {
            m_icon->SetAnim(animation, true);
            m_iconAnimation = animation;
        }
        DrawIcon(kIconRect, x, y, r);
        if (m_locked) {
            for (int element : {kPadlock, kLockRibbon, kLockBand})
                m_layout.RenderSpriteElement(element, x, y, kWhite);
            m_layout.DrawText(InventoryText("STR_UI_SHOP_REQUIRES"), kRequires, x, y, true, kWhite);
            m_layout.DrawText(
                FillInventoryText(InventoryText("STR_UI_LEVEL"), "%d", InventoryNumber(m_requiredLevel)),
                kLevel, x, y, true, kWhite);
        }
        // The sparkle uses the rect array that was handed to DrawIcon, so it has to come after
        // that call.
        if (highlight) DrawSparkle(r);
    }
}

void CAvatarInventoryItem::Update(int elapsedMs) {
    CInventoryButtonCell::Update(elapsedMs);
    if (m_scrollingName != nullptr) m_scrollingName->Update(elapsedMs);
}

// An owned avatar answers only in the use zone and one not owned only in the buy zone; a count of
// -1 gives the use button. The lock is not tested here, because Buy and Use return early on a
// locked cell.
int CAvatarInventoryItem::HitTest(kesto::core::TVector2D<float> pos) const {
    if (IsOver(kUseZone, pos) && m_ownedCount != 0) return kUseButton;
    if (IsOver(kBuyZone, pos)) return m_ownedCount == 0 ? kBuyButton : -1;
    return -1;
}

// A hidden button stays hidden when its look changes: -108 becomes -109 on a press and -108 again
// on release.
void CAvatarInventoryItem::SetButtonLook(int button, bool pressed) {
    if (button == kBuyButton) SetKeepingShown(m_sprites[3], pressed ? kBuyPressed : kBuy);
    if (button == kUseButton) SetKeepingShown(m_sprites[2], pressed ? kUsePressed : kUse);
}

void CAvatarInventoryItem::Click(int button) {
    if (button == kBuyButton)
        Buy();
    else if (button == kUseButton)
        Use();
}

// Enough money completes the purchase at once. On a shortfall of coins the callback receives the
// remaining step with the amount fixed now; for other money it receives an empty function, so the
// purchase does not continue by itself. The stored step keeps a bare pointer to this cell, which
// must exist when it runs.
void CAvatarInventoryItem::Buy() {
    CPlayer* player = Player();
    if (m_locked || m_price == nullptr || player == nullptr) return;
    int amount = 0;
    int moneyType = CMarketPricing::kCoins;
    GetChargedPrice(amount, moneyType);
    if (player->HasEnoughMoney(amount, moneyType)) {
        CompletePurchase(amount, moneyType);
    } else if (m_onNoMoney) {
        if (moneyType == CMarketPricing::kCoins)
            m_onNoMoney(moneyType, amount,
                        [this, amount] { CompletePurchase(amount, CMarketPricing::kCoins); });
        else
            m_onNoMoney(moneyType, amount, {});
    }
}

// Does not check the balance again, so callers must have made sure that it covers the amount. A
// price of 250 is booked as -250. The charge comes before the tracking, so the ruby balance
// reported is the one after payment.
void CAvatarInventoryItem::CompletePurchase(int amount, int moneyType) {
    if (CPlayer* player = Player()) player->AddMoney(-amount, moneyType, false);
    AddOneToInventory();
    TrackPurchase(amount, moneyType);
}

// An avatar the player already holds is not added a second time. The cell's own count rises along
// with the inventory, so the next Render changes from the buy row to the use row.
void CAvatarInventoryItem::AddOneToInventory() {
    CPlayer* player = Player();
    if (player == nullptr || m_avatar == nullptr || player->GetInventoryItemCount(m_avatar->GetId()) > 0)
        return;
    player->AddInventoryItem(m_avatar->GetId(), 1);
    ++m_ownedCount;
}

void CAvatarInventoryItem::TrackPurchase(int amount, int moneyType) {
    CPlayer* player = Player();
    const int rubies = player != nullptr ? player->GetMoney(CMarketPricing::kRubies) : 0;
    // The price fills one of two slots and the other stays 0: 5 rubies are sent as 0 and 5, 250
    // coins as 250 and 0.
    m_session.popupServices.SendTrackingEvent(
        kPurchaseEvent, {m_avatar != nullptr ? m_avatar->GetTrackingItemId() : 0, rubies,
                         moneyType == CMarketPricing::kCoins ? amount : 0,
                         moneyType == CMarketPricing::kRubies ? amount : 0, GetTrackingLevelValue()});
}

void CAvatarInventoryItem::Use() {
    if (m_locked || m_avatar == nullptr) return;
    // Read before ApplyAvatar, because afterwards this avatar may count as worn and the window
    // would then stay open.
    const bool worn = IsWorn();
    const int id = m_avatar->GetId();
    ApplyAvatar(*m_avatar);
    m_session.popupServices.SendTrackingEvent(kUseEvent,
                                              {m_avatar->GetTrackingItemId(), GetTrackingLevelValue()});
    // The quests hear of each use twice, once with this avatar's id and once with -1.
    m_session.questEvents.NotifyEvent(kQuestEvent, id, 1);
    m_session.questEvents.NotifyEvent(kQuestEvent, -1, 1);
    if (worn || !GUIStack::HasInstance()) return;
    // Last: closing the inventory deletes this cell.
    if (auto* window =
            dynamic_cast<CInventoryGui*>(GUIStack::GetInstance()->FindGuiByLayout(CInventoryGui::kLayout))) {
        PlayUiSound(kCloseSound);
        window->RequestClose();
    }
}

// Gives a strict order fit for sorting: equal cells answer false both ways. Locked cells ignore
// the price, so level 5 comes before level 8 whatever they cost. Unlocked ones compare the regular
// price, even where GetChargedPrice would charge the second one.
bool CompareAvatarItems(const CAvatarInventoryItem& a, const CAvatarInventoryItem& b) {
    if (a.IsLocked() != b.IsLocked()) return !a.IsLocked();
    if (a.IsLocked()) {
        if (a.GetRequiredLevel() != b.GetRequiredLevel()) return a.GetRequiredLevel() < b.GetRequiredLevel();
    } else {
        const CMarketPriceEntity* p = a.GetPriceEntry();
        const CMarketPriceEntity* q = b.GetPriceEntry();
        // Exactly one of the two lacks a price entry, and that one goes first. If both lack it,
        // the price tests are skipped and the id decides.
        if ((p == nullptr) != (q == nullptr)) return p == nullptr;
        if (p != nullptr) {
            if (p->GetRegularCurrency() != q->GetRegularCurrency())
                return p->GetRegularCurrency() < q->GetRegularCurrency();
            if (p->GetRegularPrice() != q->GetRegularPrice())
                return p->GetRegularPrice() < q->GetRegularPrice();
        }
    }
    return a.GetItemId() < b.GetItemId();
}

}  // namespace game
