/*
 * Draws a collection as a row of item cells with a trade button and rewards, and turns touches
 * into buying one item or trading the set. Row and cells share one GUILayout, drawn and hit-tested
 * at an offset, so a position must be set before a touch is tested. A press tries the row's own
 * zones, then the cells, and whoever takes it hands the touch to the scroll owner once it moves
 * far enough. Buying goes through the session's purse and trading through the player; both end by
 * refreshing the counts that decide whether the trade button is active.
 */
#include "game/gui/CollectionElement.h"

#include <algorithm>
#include <utility>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CCollectionCategoryTemplateEntity.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "game/contracts/AdBanner.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/ItemInfoBubbleGui.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/gui/TradePopupGui.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kRubies = 1;
constexpr int kPopupOrder = 5;

// Gives an empty string for an empty key or when there is no string manager, so callers can draw
// the result without a check.
std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && !key.empty() ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

void ClickSound() {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(CGui::kClickSound), kesto::stream::StreamManager::GetMainGroup());
}

void ShowMessage(const char* key) {
    CPopupGui::ShowPopup(0, Text(key), nullptr, {}, {}, false, false, kPopupOrder, "", "", 0, 0, 0);
}

// A looping sprite of `file` from `folder`'s group.
std::unique_ptr<SpritePlayer> MakeSprite(const std::string& folder, const std::string& file, int animation) {
    // The file name is turned into its binary sprite path first, so callers pass the name as the
    // template holds it.
    auto sprite = std::make_unique<SpritePlayer>(kesto::String(folder.c_str()),
                                                 kesto::String(ToBinarySpritePath(file).c_str()), 0.0f, 0.0f);
    sprite->SetAnim(animation, true);
    return sprite;
}

// The rectangle is x, y, width, height, and its edges count as inside: {10, 20, 100, 50} takes x
// from 10 to 110 and y from 20 to 70.
bool InRect(const float r[4], kesto::core::TVector2D<float> pos) {
    return pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3];
}

// Draws `sprite` fitted into `element`'s rectangle at the offset.
void DrawFitted(GUILayout& layout, SpritePlayer* sprite, int element, float x, float y) {
    float r[4];
    if (sprite == nullptr || !layout.GetElementRect(element, x, y, r)) return;
    // GetElementRect gives a width and height, while Rectf is built here from left, top, right and
    // bottom, hence the sums.
    sprite->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout.GetScale());
    sprite->Draw();
    RecordDrawnPicture(layout, element, *sprite);
}

}  // namespace

// The cell.

CCollectionItemCell::CCollectionItemCell(Session& session, GUILayout& layout,
                                         std::shared_ptr<const CCollectionItemTemplateEntity> item,
                                         std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                                         std::function<void(int)> countChanged, TouchReceiver* scrollOwner,
                                         CollectionMoneyCallback money)
    : TouchReceiver(false),
      m_session(session),
      m_layout(layout),
      m_item(std::move(item)),
      m_collection(std::move(collection)),
      m_countChanged(std::move(countChanged)),
      m_scrollOwner(scrollOwner),
      m_money(std::move(money)) {
    // Without a player the cell still works as a picture, with a count of 0.
    if (const CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr)
        m_count = player->GetCollectionItemCount(GetItemId());
    m_countText = FormatNumber(m_count);
    if (m_item != nullptr) {
        // The animation number is parsed from the item's id string, so one sprite file can serve
        // several items.
        m_icon = MakeSprite(m_item->GetSpriteFolder(), m_item->GetSprite(), ParseEntityIdString(*m_item));
        m_name = Text(m_item->GetTextId());
    }
    m_price = FormatNumber(m_collection != nullptr ? m_collection->GetItemPrice() : 0);
    // Small screens scroll a name too long for its box.
    if (!LayoutScreen::Current().highRes) {
        m_scrollingName = std::make_unique<GUIAutoScrollText>(26, kName, GUIAutoScrollText::kDefaultSpeed,
                                                              GUIAutoScrollText::kDefaultPause, 0);
        m_scrollingName->SetText(m_name);
    }
}

CCollectionItemCell::~CCollectionItemCell() = default;

// Returns 0 for a cell without a template; Buy refuses such a cell before it uses the id.
int CCollectionItemCell::GetItemId() const {
    return m_item != nullptr ? m_item->GetId() : 0;
}

// Sets the cached count and its text, and brings the profile in line when it differs. After a
// trade the profile has already been lowered, so the same number arrives here and nothing is
// written twice.
void CCollectionItemCell::SetCount(int count) {
    m_count = count;
    // Written only when it changes: a row shown makes no entries of items never held.
    CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    if (player != nullptr && player->GetCollectionItemCount(GetItemId()) != count)
        player->SetCollectionItemCount(GetItemId(), count);
    m_countText = FormatNumber(count);
}

// The position is kept because HitTest has no offset of its own: touches are tested where the cell
// was last placed or drawn.
void CCollectionItemCell::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
}

void CCollectionItemCell::Render(float x, float y) {
    SetPosition(x, y);
    m_layout.RenderSpriteElement(kBackground, x, y, kWhite);
    m_layout.RenderSpriteElement(GetOwnedElement(), x, y, kWhite);
    // The scroller exists on small screens only and takes the place of the plain text; drawing
    // both would put the name on screen twice.
    if (m_scrollingName != nullptr)
        m_scrollingName->Render(x, y);
    else
        m_layout.DrawText(m_name, kName, x, y, false, kWhite);
    DrawFitted(m_layout, m_icon.get(), kIconRect, x, y);
    m_layout.RenderSpriteElement(GetButtonElement(), x, y, kWhite);
    m_layout.DrawText(m_price, kPrice, x, y, false, kWhite);
    m_layout.DrawText(m_countText, kCount, x, y, false, kWhite);
}

void CCollectionItemCell::Update(int elapsedMs) {
    if (m_icon != nullptr) m_icon->Update(elapsedMs);
    if (m_scrollingName != nullptr) m_scrollingName->Update(elapsedMs);
}

bool CCollectionItemCell::HitTest(kesto::core::TVector2D<float> pos) const {
    float r[4];
    return m_layout.GetElementRect(kTouch, m_x, m_y, r) && InRect(r, pos);
}

bool CCollectionItemCell::Inside(kesto::core::TVector2D<float> pos) const {
    return HitTest(pos);
}

// Returns this cell only for a press inside it, which tells the row to stop asking the others. The
// flags are reset before the test, so a drag left over from an earlier touch can't leak into this
// one.
TouchReceiver* CCollectionItemCell::OnTouchPress(int /*touch*/, kesto::core::TVector2D<float> pos) {
    m_pressed = true;
    m_dragging = false;
    if (!Inside(pos)) return nullptr;
    m_pressPosition = pos;
    ClickSound();
    m_held = true;
    return this;
}

// Decides between a tap and a scroll. The squared distance is compared, which saves a root: a move
// of 3 by 4 counts as 25 against kHandOverSquared. Once handed over, the touch stays with the
// scroll owner even if the finger comes back. With no scroll owner the cell just tracks whether
// the finger is over it.
void CCollectionItemCell::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    const float dx = pos.x - m_pressPosition.x;
    const float dy = pos.y - m_pressPosition.y;
    if (m_scrollOwner != nullptr && (m_dragging || dx * dx + dy * dy >= CGuiElement::kHandOverSquared)) {
        // The scroll owner never saw the original press, so it gets one at the current position
        // before its first drag. Clearing m_pressed keeps that to once per touch.
        if (m_pressed) m_scrollOwner->OnTouchPress(touch, pos);
        m_pressed = false;
        m_dragging = true;
        m_scrollOwner->OnTouchDrag(touch, pos);
        m_held = false;
        return;
    }
    m_held = Inside(pos);
}

void CCollectionItemCell::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    // The owner is told of the release even when no drag was handed over.
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchRelease(touch, pos);
    m_pressed = false;
    // A touch that became a scroll must not buy, even if it ends over the cell.
    if (m_dragging) return;
    m_held = false;
    if (Inside(pos)) Buy();
}

void CCollectionItemCell::OnTouchCancel(int touch) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchCancel(touch);
    m_pressed = false;
    m_held = false;
}

// Buys one of the item for rubies. The checks run from the cheapest outcome to the final one: the
// limit, then the balance, then the payment, and only a payment that went through is followed by
// the item. Each early return leaves the count as it was.
void CCollectionItemCell::Buy() {
    CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    if (player == nullptr || m_item == nullptr || m_collection == nullptr) return;
    // Reads the profile and not m_count, since the cached number may be behind.
    if (player->GetCollectionItemCount(GetItemId()) >= kLimit) {
        ShowMessage("STR_POP_LIMIT_COLLECTIONS");
        return;
    }
    const int price = m_collection->GetItemPrice();
    if (m_session.purse.GetMoney(kRubies) < price) {
        // Too few rubies: the owner's callback, if there is one, gets the currency and the full
        // price, not the missing part. With 30 rubies and a price of 50 it receives 50.
        if (m_money) m_money(kRubies, price, {});
        return;
    }
    // A free item skips the payment, so no entry of amount 0 is applied. The amount is negative
    // because the purse takes signed changes.
    if (price > 0 &&
        !m_session.purse.Apply(
            {.reason = PurseReason::kBuy, .entry = PurseEntry::kMoney, .amount = -price, .id = kRubies})) {
        return;
    }
    m_session.purse.Apply(
        {.reason = PurseReason::kBuy, .entry = PurseEntry::kCollectionItem, .amount = 1, .id = GetItemId()});
    // Read back from the profile instead of adding 1, so the cell shows what is really held.
    m_count = player->GetCollectionItemCount(GetItemId());
    m_countText = FormatNumber(m_count);
    // The balance sent is the one after the payment, because the purse is asked again here.
    m_session.popupServices.SendTrackingEvent(
        kBuyEvent, {m_session.purse.GetMoney(kRubies), m_item->GetTrackingItemId(), kBuyEventCode, price,
                    GetTrackingLevelValue()});
    // The row may rebuild itself: the callback runs last.
    if (m_countChanged) {
        // The callback is copied to a local so that the function object outlives the cell if the
        // cell is destroyed while it runs. Nothing after the call may touch a member.
        const std::function<void(int)> changed = m_countChanged;
        changed(m_count);
    }
}

// The row.

void CCollectionElement::LoadSprites() {
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile),
                            kesto::stream::StreamManager::GetMainGroup());
}

CCollectionElement::CCollectionElement(Session& session, GUILayout& layout,
                                       std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                                       std::function<void(int)> itemReward, TouchReceiver* scrollOwner,
                                       CollectionMoneyCallback money)
    : CGuiElement(scrollOwner),
      m_session(session),
      m_itemReward(std::move(itemReward)),
      m_layout(layout),
      m_collection(std::move(collection)),
      m_money(std::move(money)) {
    LoadSprites();
    if (m_collection != nullptr) {
        for (const auto& item : CPlayer::GetCollectionRowItems(m_collection->GetId())) {
            // The lambda holds a bare pointer to the row. The row owns its cells, so a cell kept
            // elsewhere for longer would call into a dead row.
            auto cell = std::make_unique<CCollectionItemCell>(
                m_session, m_layout, item, m_collection, [this](int count) { OnItemCountChanged(count); },
                m_scrollOwner, m_money);
            // m_owned counts different items held, not pieces: counts of 3, 0 and 1 give 2.
            if (cell->GetCount() > 0) ++m_owned;
            m_cells.push_back(std::move(cell));
        }
    }
    // Six to the reference's width, but never closer than a card's own width: a layout with wider cards
    // (room for a name at a readable size) keeps them side by side, not over each other.
    m_pitch = static_cast<float>(std::max(
        static_cast<int>(static_cast<float>(m_layout.GetWord(kCellPitchReference, layout_word::kBoxWidth)) /
                         6.0f),
        m_layout.GetWord(CCollectionItemCell::kTouch, layout_word::kBoxWidth)));
    Init();
    // Has to come after Init, which puts the disabled button into m_sprites[1] whatever the player
    // owns.
    SetButtonFromOwned();
}

CCollectionElement::~CCollectionElement() = default;

int CCollectionElement::GetItemId() const {
    return m_collection != nullptr ? m_collection->GetId() : 0;
}

// The one test for whether this row gives an item. Drawing, hit testing and trading all ask it, so
// they agree on whether the reward zone exists.
bool CCollectionElement::HasItemReward() const {
    return m_collection != nullptr && m_collection->GetRewardItemCount() > 0 &&
           m_collection->GetRewardItemId() != 0;
}

// Fills the parallel slot arrays that Render walks, where -1 means nothing to draw. In m_sprites,
// 0 is the row, 1 the trade button, 2 the reward frame and 3 onwards the reward icons; in
// m_textSlots, 0 is the name, 1 the button's text and 2 onwards the reward amounts.
void CCollectionElement::Init() {
    m_sparkle = std::make_shared<CTutorialParticle>(m_session.screenParticleFactory);
    m_sparkle->SetActive(true);
    m_sprites.fill(-1);
    m_textSlots.fill(-1);
    m_sprites[0] = kRow;
    m_sprites[1] = kTradeDisabled;
    m_sprites[2] = kRewardFrame;
    m_textSlots[0] = kName;
    m_texts[0] = m_collection != nullptr ? Text(m_collection->GetTextId()) : std::string();
    m_textSlots[1] = kTradeText;
    m_texts[1] = Text("STR_UI_TRADE");
    if (HasItemReward()) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        // The template may not be found. m_rewardItem then stays null, no picture is made, and a
        // tap on the reward opens no bubble.
        m_rewardItem =
            templates != nullptr ? templates->GetItemById(m_collection->GetRewardItemId()) : nullptr;
        if (m_rewardItem != nullptr)
            m_rewardSprite = MakeSprite(m_collection->GetSpriteFolder(), m_rewardItem->GetSprite(),
                                        ParseEntityIdString(*m_rewardItem));
    }
    // The reward lines: experience first, then coins on the next free line.
    const int experience = m_collection != nullptr ? m_collection->GetExperienceReward() : 0;
    const int coins = m_collection != nullptr ? m_collection->GetCoinReward() : 0;
    int line = 0;
    // Uses the next free line, so a missing reward leaves no gap. With no experience and 500
    // coins, the coins take the first line: text slot 2 and sprite slot 3. A second reward would
    // use slots 3 and 4.
    const auto addLine = [this, &line](int amount, int frame) {
        m_textSlots[static_cast<std::size_t>(2 + line)] = line == 0 ? kFirstLine : kSecondLine;
        m_texts[static_cast<std::size_t>(2 + line)] = std::string("+").append(FormatNumber(amount));
        m_sprites[static_cast<std::size_t>(3 + line)] = frame;
        ++line;
    };
    if (experience > 0) addLine(experience, kExperienceFrame);
    if (coins > 0) addLine(coins, kCoinFrame);
    // The rows draw these themselves, at their positions.
    for (int element : {29, 31, 32, 33, 34, 35, 41, 42, 43, 44, 45, 49, 50, 51, 55})
        m_layout.SetElementShown(element, false);
}

void CCollectionElement::SetButtonFromOwned() {
    // The test for an empty row matters: 0 owned of 0 cells would otherwise count as a complete
    // set.
    const bool all = !m_cells.empty() && m_owned == static_cast<int>(m_cells.size());
    m_state = all ? kActive : kDisabled;
    m_sprites[1] = all ? kTrade : kTradeDisabled;
    // Forgets a press in progress, so a count that changes under the finger can't end in a trade
    // or a bubble on release.
    m_pressZone = -1;
}

// Takes back the held look after a press. It reads m_pressZone to know which picture to restore,
// so callers clear the zone only after this call.
void CCollectionElement::SetNormalLook() {
    if (m_pressZone == 1) m_sprites[2] = kRewardFrame;
    const bool all = !m_cells.empty() && m_owned == static_cast<int>(m_cells.size());
    if (m_pressZone == 0 && all) m_sprites[1] = kTrade;
    m_state = all ? kActive : kDisabled;
}

void CCollectionElement::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
    // Uses the same step as the drawing loop in Render; if the two differed, touches would land on
    // a neighbouring cell.
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i]->SetPosition(x + static_cast<float>(i) * m_pitch, y);
}

// Draws in layers: the row's background, the cells, the name, the button with its text, the reward
// lines, the reward picture, the sparkle and last the reward frame. It also stores the position
// and highlight, so hit tests match what was drawn.
void CCollectionElement::Render(float x, float y, int /*clipElement*/, bool highlight) {
    m_highlight = highlight;
    SetPosition(x, y);
    for (std::size_t k = 0; k < m_sprites.size(); ++k) {
        const int slot = m_sprites[k];
        // Slot 2, the reward frame, falls through both branches on purpose of the order: it is
        // drawn at the end, over the reward picture.
        if (slot != -1 && k < 2) {
            m_layout.RenderSpriteElement(slot, x, y, kWhite);
        } else if (slot != -1 && k >= 3) {
            const int element = kRewardIcons[k - 3];
            // The layout is shared, so the icon's frame is written just before each drawing;
            // another row may have left its own there.
            m_layout.SetWord(element, layout_word::kSpriteFrame, slot);
            m_layout.RenderSpriteElement(element, x, y, kWhite);
        }
        // The cells go right after the row's background, before the first text is drawn.
        if (k == 0) {
            for (std::size_t i = 0; i < m_cells.size(); ++i)
                m_cells[i]->Render(x + static_cast<float>(i) * m_pitch, y);
        }
        if (k < m_textSlots.size() && m_textSlots[k] != -1)
            m_layout.DrawText(m_texts[k], m_textSlots[k], x, y, false, kWhite);
    }
    DrawFitted(m_layout, m_rewardSprite.get(), kRewardRect, x, y);
    float r[4];
    if (m_highlight && m_layout.GetElementRect(kTradeTouch, x, y, r)) {
        if (m_sparkle != nullptr)
            m_sparkle->Render(r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f, r[2] / 2.0f, r[3] / 2.0f);
        const float scale = m_layout.GetScale() > 0.0f ? m_layout.GetScale() : 1.0f;
        // The middle of the button's top edge, divided by the scale to give layout units. For a
        // button at x 200, y 300 and 100 wide, at scale 2, that is (125, 150). It changes only
        // while the row is highlighted.
        m_anchor = kesto::core::Vector2f((r[0] + r[2] / 2.0f) / scale, r[1] / scale);
    }
    if (HasItemReward()) m_layout.RenderSpriteElement(m_sprites[2], x, y, kWhite);
}

void CCollectionElement::Update(int elapsedMs) {
    if (m_sparkle != nullptr) m_sparkle->Update(elapsedMs);
    for (auto& cell : m_cells) cell->Update(elapsedMs);
    if (m_rewardSprite != nullptr) m_rewardSprite->Update(elapsedMs);
}

// Gives 0 for the trade button, 1 for the reward and -1 for neither. The trade zone exists only
// with a complete set, so an incomplete one can't be traded by touch, and it is asked first where
// the two overlap.
int CCollectionElement::HitTest(kesto::core::TVector2D<float> pos) const {
    float r[4];
    const bool all = !m_cells.empty() && m_owned == static_cast<int>(m_cells.size());
    if (all && m_layout.GetElementRect(kTradeTouch, m_x, m_y, r) && InRect(r, pos)) return 0;
    if (HasItemReward() && m_layout.GetElementRect(kRewardTouch, m_x, m_y, r) && InRect(r, pos)) return 1;
    return -1;
}

TouchReceiver* CCollectionElement::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    m_pressed = true;
    m_dragging = false;
    m_pressZone = HitTest(pos);
    m_pressPosition = pos;
    if (m_pressZone == 0 || m_pressZone == 1) {
        m_state = kHeld;
        if (m_pressZone == 0)
            m_sprites[1] = kTradeHeld;
        else
            m_sprites[2] = kRewardFrameHeld;
        return this;
    }
    // Reached only when the row's own zones miss. The cell that takes the press is returned, so it
    // and not the row receives the rest of the touch.
    for (auto& cell : m_cells) {
        if (TouchReceiver* taken = cell->OnTouchPress(touch, pos)) return taken;
    }
    return nullptr;
}

// Hands over to the scroll owner in the same way as a cell does, and puts the pressed picture back
// to normal.
void CCollectionElement::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    const float dx = pos.x - m_pressPosition.x;
    const float dy = pos.y - m_pressPosition.y;
    if (m_scrollOwner != nullptr && (m_dragging || dx * dx + dy * dy >= kHandOverSquared)) {
        if (m_pressed) m_scrollOwner->OnTouchPress(touch, pos);
        m_pressed = false;
        m_dragging = true;
        m_scrollOwner->OnTouchDrag(touch, pos);
        SetNormalLook();
        return;
    }
    // Sliding off drops the held look but keeps m_pressZone, so a release back inside the zone
    // still counts.
    if (m_pressZone != -1 && HitTest(pos) != m_pressZone) SetNormalLook();
}

void CCollectionElement::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchRelease(touch, pos);
    m_pressed = false;
    // The zone and the hit are worked out before SetNormalLook and the reset below, which would
    // lose them.
    const int zone = m_pressZone;
    const bool inZone = !m_dragging && zone != -1 && HitTest(pos) == zone;
    SetNormalLook();
    m_pressZone = -1;
    if (!inZone) return;
    ClickSound();
    if (zone == 1 && m_rewardItem != nullptr) {
        // The bubble opens at the reward picture's own x, or at 0 without a picture, and at the
        // row's y.
        OpenRewardItemBubble(m_layout, m_rewardSprite != nullptr ? m_rewardSprite->GetPosX() : 0.0f, m_y,
                             *m_rewardItem);
    } else if (zone == 0) {
        Trade();
    }
}

void CCollectionElement::OnTouchCancel(int touch) {
    if (m_scrollOwner != nullptr) m_scrollOwner->OnTouchCancel(touch);
    SetNormalLook();
    m_pressZone = -1;
}

// Called by a cell after a purchase, which adds one piece at a time. A count of 1 therefore means
// the item was new to the set; going from 1 to 2 changes nothing in m_owned.
void CCollectionElement::OnItemCountChanged(int count) {
    if (count == 1) ++m_owned;
    SetButtonFromOwned();
}

// Trades the set through the player and shows the rewards in a popup. The player reports back in
// two ways: the callback builds the popup, and the returned result decides whether the cells are
// lowered.
void CCollectionElement::Trade() {
    CPlayer* player = CPlayer::HasInstance() ? CPlayer::GetInstance() : nullptr;
    if (player == nullptr || m_collection == nullptr) return;
    const CCollectionCategoryTemplateEntity& collection = *m_collection;
    const bool item = HasItemReward();
    // The callback holds the template by reference and uses the row itself, so it is valid only
    // while the row lives.
    const auto result = player->TradeCollection(collection, [this, &collection, item] {
        if (item && m_itemReward) m_itemReward(collection.GetRewardItemId());
        m_session.adBanner.HideBanner();
        TradeRewards rewards;
        // The popup lists either the item or the amounts, never both: a collection with an item
        // reward shows no experience or coins here.
        if (item) {
            rewards.itemId = collection.GetRewardItemId();
            rewards.itemQuantity = 1;
        } else {
            rewards.experience = collection.GetExperienceReward();
            rewards.coins = collection.GetCoinReward();
            rewards.rubies = collection.GetRubyReward();
        }
        auto* popup = new CTradePopupGui(nullptr, nullptr, Text(collection.GetTextId()),
                                         Text("STR_POP_COLLECTION_TRADE"), Text("STR_BUT_OK"),
                                         Text("STR_BUT_SHARE"), &rewards, "", -1);
        // The popup is made with a bare new and this row keeps no pointer to it, so the stack is
        // named as owner before it is added.
        popup->SetOwnership(WindowOwnership::kStack);
        GUIStack::GetInstance()->AddGui(popup);
    });
    if (result == CPlayer::CollectionTrade::kItemLimit) {
        ShowMessage("STR_POP_TOOMANY_ITEMS");
        return;
    }
    // On any other result the cells keep their counts, as only a finished trade may lower them.
    if (result != CPlayer::CollectionTrade::kTraded) return;
    // The profile took one of each: the cells follow.
    m_owned = 0;
    for (auto& cell : m_cells) {
        // Tested before the count is lowered: more than 1 now means at least 1 left. Counts of 3,
        // 1 and 2 become 2, 0 and 1, and m_owned ends at 2, which disables the button.
        if (cell->GetCount() > 1) ++m_owned;
        cell->SetCount(cell->GetCount() - 1);
    }
    SetButtonFromOwned();
}

}  // namespace game
