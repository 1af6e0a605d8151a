/*
 * Asks for up to three kinds of inventory items, or for money instead, before a building is
 * finished. The constructor fits the panel to the number of rows, reads the owned counts and
 * prices once, and derives from them whether everything is complete. That one flag decides which
 * buttons show, which zones react and what RenderOverlay draws. A tap either finishes with the
 * items, pays through PayAndFinish, or closes; both ways of finishing end in the same finish
 * callback, and m_paid tells them apart.
 */
#include "game/gui/CommunityBuildingPopupGui.h"

#include <cmath>
#include <string>
#include <utility>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/PopupGui.h"
#include "game/player/Player.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr const char* kPortraitFile = "population/citizens/portraits.bsprite";
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kDim = 0x70000000u;
// The bottom buttons, moved with the panel's bottom.
constexpr int kBottomButtons[] = {39, 38, 2, 3, 41, 8, 28, 27, 6, 7, 42, 13, 31, 32, 11, 12};
// FillRows runs after these are hidden and shows the ask buttons 9, 14 and 16 again for the rows
// in use.
constexpr int kHiddenAtStart[] = {5, 9, 10, 35, 14, 15, 36, 16, 17, 37, 18, 19, 20};
constexpr int kAlwaysHidden[] = {7, 12, 3};

// Without a window stack this falls back to the null session, so callers always get a reference
// they can pass on.
Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

CPlayer* Player() {
    return CPlayer::GetInstance();
}

// A zone's enabled word and the one after it.
void EnableZone(GUILayout& layout, int zone, bool on) {
    layout.SetWord(zone, layout_word::kZoneEnabled, on ? 1 : 0);
    layout.SetWord(zone, layout_word::kZoneEnabled + 1, on ? 1 : 0);
}

}  // namespace

CCommunityBuildingPopupGui* CCommunityBuildingPopupGui::Open(
    const CCommunityBuildingTemplateEntity* buildingTemplate, const std::string& text, Callback onClose,
    Callback onFinish, bool opaque) {
    // With no stack to own it no popup is made, and neither callback will ever run. Otherwise the
    // returned pointer is only borrowed: the stack owns the window.
    if (!GUIStack::HasInstance()) return nullptr;
    auto* popup = new CCommunityBuildingPopupGui(buildingTemplate, text, std::move(onClose),
                                                 std::move(onFinish), opaque);
    GUIStack::GetInstance()->AddGui(popup);
    return popup;
}

// The template is kept as a plain pointer and read again at drawing and at a tap, so it must
// outlive the popup. A null template is accepted: it gives no rows and prices of 0.
CCommunityBuildingPopupGui::CCommunityBuildingPopupGui(
    const CCommunityBuildingTemplateEntity* buildingTemplate, const std::string& text, Callback onClose,
    Callback onFinish, bool opaque)
    : CGui(kLayout, true, opaque, true, kOrder),
      m_text(text),
      m_onClose(std::move(onClose)),
      m_onFinish(std::move(onFinish)),
      m_template(buildingTemplate) {
    // The portrait must exist before FitPanel, which uses it without a null test.
    m_portrait = std::make_unique<SpritePlayer>(kesto::String(kPortraitFile), 0.0f, 0.0f);
    m_portrait->SetAnim(0, true);
    FitPanel();
    GUILayout* layout = GetLayout();
    if (layout != nullptr)
        for (const int element : kHiddenAtStart) layout->SetElementShown(element, false);
    // Fills m_owned, which UpdateCompletion compares with the required counts; in the other order
    // every row would be judged on a count of 0.
    FillRows();
    m_paid = false;
    UpdateCompletion();
    if (layout != nullptr)
        for (const int element : kAlwaysHidden) layout->SetElementShown(element, false);
}

CCommunityBuildingPopupGui::~CCommunityBuildingPopupGui() = default;

// Reads the template directly and not through GetRequiredItemId, which calls this method. An item
// id of 0 makes the count 0, whatever the template holds as count.
int CCommunityBuildingPopupGui::GetRequiredCount(int row) const {
    if (m_template == nullptr) return 0;
    switch (row) {
        case 0:
            return m_template->GetRequiredItemId1() != 0 ? m_template->GetRequiredCount1() : 0;
        case 1:
            return m_template->GetRequiredItemId2() != 0 ? m_template->GetRequiredCount2() : 0;
        case 2:
            return m_template->GetRequiredItemId3() != 0 ? m_template->GetRequiredCount3() : 0;
        default:
            return 0;
    }
}

int CCommunityBuildingPopupGui::GetRequiredItemId(int row) const {
    // A row is in use only when both its id and its count are set, so an id of 0 is the test for
    // an absent row throughout this class. A row outside 0 to 2 has count 0 and ends here, which
    // leaves the last branch below to row 2 alone.
    if (m_template == nullptr || GetRequiredCount(row) == 0) return 0;
    return row == 0   ? m_template->GetRequiredItemId1()
           : row == 1 ? m_template->GetRequiredItemId2()
                      : m_template->GetRequiredItemId3();
}

void CCommunityBuildingPopupGui::FitPanel() {
    m_rowCount = 0;
    for (int row = 0; row < kRows; ++row)
        if (GetRequiredItemId(row) != 0) ++m_rowCount;
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->ResetAndRebuildZones();
    // No rows at all uses the one-row frame too.
    const int frame = m_rowCount == 3 ? kThreeRowsFrame : m_rowCount == 2 ? kTwoRowsFrame : kOneRowFrame;
    layout->SetWord(kPanel, layout_word::kSpriteFrame, frame);
    float shift = 0.0f;
    if (frame != kThreeRowsFrame && GUIMgr::HasInstance()) {
        ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
        // The difference between the bottom edges of the chosen frame and the three-row frame,
        // negative for a shorter panel. If the two-row frame ends 40 higher, the shift is -40: the
        // bottom buttons go up by 40, then everything goes down by 20, so the buttons end 20 above
        // their old place. The close zone is not among the bottom buttons and moves only with the
        // whole.
        shift = canvas.GetFrameModuleBounds(kPanelSlot, frame).max.y -
                canvas.GetFrameModuleBounds(kPanelSlot, kThreeRowsFrame).max.y;
    }
    if (std::fabs(shift) > 0.0005f) {
        for (const int element : kBottomButtons) layout->OffsetElement(element, 0.0f, shift);
        // The shorter panel stays centred.
        layout->OffsetAllElements(0.0f, -shift / 2.0f);
    }
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const kesto::Pellis::ASprite* sprite = m_portrait->GetSprite();
    if (sprite != nullptr && layout->GetElementRect(kPortraitBox, box)) {
        const kesto::core::Rectf bounds = sprite->GetFrameModuleBounds(0);
        const float bw = bounds.max.x - bounds.min.x;
        const float bh = bounds.max.y - bounds.min.y;
        // Keeps the box's width and takes the height from the picture's own proportions: a 200 by
        // 300 picture in a box 100 wide becomes 150 high. What reaches below the box is cut off by
        // the clip in RenderOverlay. An empty picture falls back to the box's height and avoids a
        // division by zero.
        const float height = bw > 0.0f && bh > 0.0f ? box[2] / (bw / bh) : box[3];
        m_portrait->FitToRect(kesto::core::Rectf(box[0], box[1], box[0] + box[2], box[1] + height),
                              layout->GetScale());
    }
    // Comes last because the moved elements include the finish, rubies and coins zones, whose
    // touch areas have to follow their art.
    layout->RebuildTouchZones();
}

void CCommunityBuildingPopupGui::FillRows() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    for (const int art : kAskArt) layout->SetElementShown(art, true);
    const CInventoryItemsTemplateManager* items = CInventoryItemsTemplateManager::GetInstance();
    const CPlayer* player = Player();
    int rubies = 0;
    int coins = 0;
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const int itemId = GetRequiredItemId(row);
        const int required = GetRequiredCount(row);
        // An absent row loses both its ask zone and its art, which the loop above has just shown.
        if (itemId == 0) {
            EnableZone(*layout, kAskZone[r], false);
            layout->SetElementShown(kAskArt[r], false);
            continue;
        }
        m_itemTemplates[r] = items != nullptr ? items->GetItemById(itemId) : nullptr;
        if (const CInventoryItemsTemplateEntity* item = m_itemTemplates[r].get()) {
            m_itemIcons[r] = MakeItemIcon(*item);
            FitIntoElement(*layout, kIconBox[r], *m_itemIcons[r]);
            // The price covers the full required count, not only what the player lacks: 5 items at
            // 2 rubies and 4 at 3 make 22, even if some are owned already. An item without a
            // template adds nothing.
            rubies += item->GetInt1() * required;
            coins += item->GetInt2() * required;
        }
        const CInventoryItemEntity* entry = player != nullptr ? player->GetInventoryItem(itemId) : nullptr;
        m_owned[r] = entry != nullptr ? entry->GetCount() : 0;
        m_countTexts[r] = std::to_string(m_owned[r]) + "/" + std::to_string(required);
        EnableZone(*layout, kAskZone[r], true);
        layout->SetElementShown(kAskArt[r], true);
    }
    const int rubiesPrice = m_template != nullptr ? m_template->GetRequiredTotal1() : 0;
    const int coinsPrice = m_template != nullptr ? m_template->GetRequiredTotal2() : 0;
    // Each currency is decided alone: a template total other than 0 replaces the sum, so rubies
    // may come from the template while coins are summed from the items.
    m_rubiesPrice = rubiesPrice != 0 ? rubiesPrice : rubies;
    m_coinsPrice = coinsPrice != 0 ? coinsPrice : coins;
}

bool CCommunityBuildingPopupGui::IsRowSatisfied(int row) const {
    // An absent row answers false, not true, so UpdateCompletion has to skip such rows before
    // asking; otherwise a building with two requirements could never be complete.
    if (row < 0 || row >= kRows || GetRequiredItemId(row) == 0) return false;
    return m_owned[static_cast<std::size_t>(row)] >= GetRequiredCount(row);
}

bool CCommunityBuildingPopupGui::UpdateCompletion() {
    // Starts as true and is cleared by the first row that falls short. With no row in use it stays
    // true, and the popup opens with the finish button.
    m_complete = true;
    GUILayout* layout = GetLayout();
    for (int row = 0; row < kRows; ++row) {
        if (GetRequiredItemId(row) == 0) continue;
        const bool satisfied = IsRowSatisfied(row);
        if (layout != nullptr) {
            EnableZone(*layout, kAskZone[static_cast<std::size_t>(row)], !satisfied);
            layout->SetElementShown(kAskArt[static_cast<std::size_t>(row)], !satisfied);
        }
        if (!satisfied) m_complete = false;
    }
    ShowBottomButtons(m_complete);
    return m_complete;
}

// Does not look at the owned counts. The rows can still fall short afterwards, which is why
// RenderOverlay draws the check mark for m_complete as well as for a satisfied row.
void CCommunityBuildingPopupGui::SetComplete(bool complete) {
    m_complete = complete;
    if (GUILayout* layout = GetLayout()) {
        for (int row = 0; row < kRows; ++row) {
            EnableZone(*layout, kAskZone[static_cast<std::size_t>(row)], !complete);
            layout->SetElementShown(kAskArt[static_cast<std::size_t>(row)], !complete);
        }
    }
    ShowBottomButtons(complete);
}

// Finish and the two payments exclude each other: the finish zone is on exactly when the rubies
// and coins zones are off. Elements 7, 12 and 3 stay hidden in both states.
void CCommunityBuildingPopupGui::ShowBottomButtons(bool complete) {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    for (const int element : {6, 8, 11, 13}) layout->SetElementShown(element, !complete);
    for (const int element : {7, 12, 3}) layout->SetElementShown(element, false);
    layout->SetElementShown(kFinishArt, complete);
    layout->SetElementEnabled(kFinishZone, complete ? 1 : 0);
    layout->SetElementEnabled(kRubiesZone, complete ? 0 : 1);
    layout->SetElementEnabled(kCoinsZone, complete ? 0 : 1);
}

void CCommunityBuildingPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_portrait != nullptr) m_portrait->Update(elapsedMs);
}

void CCommunityBuildingPopupGui::RenderBackground() {
    DimScreen(kDim);
}

void CCommunityBuildingPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, kWhite);
    };
    // The portrait may be taller than its box, so it is drawn clipped. The clip is lifted on the
    // layout and on the canvas before anything else is drawn, or the cover and the texts would be
    // cut to the box as well.
    layout->SetClipToElement(kPortraitBox);
    m_portrait->Draw();
    layout->ClearClipElement();
    if (GUIMgr::HasInstance()) GUIMgr::GetInstance()->GetCanvas().ResetClip();
    layout->RenderSpriteElement(kPortraitCover, 0.0f, 0.0f, kWhite);
    if (m_complete) {
        draw(GetTextOrKey("STR_UI_SHIRE_FINISH"), kFinishCaption);
    } else {
        draw(GetTextOrKey("STR_UI_SHIRE_BUILDING_COMPLETE"), kRubiesCaption);
        draw(std::to_string(m_rubiesPrice), kRubiesPrice);
        draw(GetTextOrKey("STR_UI_SHIRE_BUILDING_COMPLETE"), kCoinsCaption);
        draw(std::to_string(m_coinsPrice), kCoinsPrice);
    }
    draw(GetTextOrKey("STR_UI_SHIRE_BUILDING_TITLE"), kTitle);
    if (m_template != nullptr) {
        draw(GetTextOrKey(m_template->GetTextId().c_str()), kName);
        draw(GetTextOrKey(m_template->GetString1().c_str()), kText);
    }
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        if (GetRequiredItemId(row) == 0) continue;
        if (m_itemIcons[r] != nullptr) m_itemIcons[r]->Draw();
        if (m_itemTemplates[r] != nullptr)
            draw(GetTextOrKey(m_itemTemplates[r]->GetString6().c_str()), kItemText[r]);
        draw(m_countTexts[r], kCountText[r]);
        if (IsRowSatisfied(row) || m_complete) {
            layout->RenderSpriteElement(kCheckMark[r], 0.0f, 0.0f, kWhite);
        } else {
            draw(GetTextOrKey("STR_UI_SHIRE_ASK"), kAskCaption[r]);
        }
    }
}

void CCommunityBuildingPopupGui::PayAndFinish(int moneyType, int price) {
    CPlayer* player = Player();
    if (player == nullptr) return;
    if (!player->HasEnoughMoney(price, moneyType)) {
        // Rubies: the price; coins: what is missing of it.
        const int amount = moneyType == CPlayer::MONEY_RUBIES ? price : price - player->GetMoney(moneyType);
        CPopupGui::ShowNoMoneyPopup(WindowSession(), moneyType, nullptr, nullptr, true, amount, true);
        return;
    }
    player->AddMoney(-price, moneyType, false);
    SetComplete(true);
    // Marks the finish as bought with money, so that the finish button's branch takes no items for
    // it.
    m_paid = true;
    // The callback below is a member read after Close, so this code relies on the object still
    // existing when Close returns. The finish and close branches of OnButtonClicked rely on it
    // too.
    Close();
    if (m_onFinish) m_onFinish();
}

void CCommunityBuildingPopupGui::OnButtonClicked(int element) {
    switch (element) {
        case kFinishZone: {
            // The flag rests on the counts read at opening or on a payment; the inventory is not
            // looked at again before the items are removed.
            if (!m_complete) return;
            Close();
            if (!m_paid) {
                if (CPlayer* player = Player()) {
                    for (int row = 0; row < kRows; ++row)
                        if (const int itemId = GetRequiredItemId(row))
                            player->RemoveInventoryItems(itemId, GetRequiredCount(row));
                }
            }
            if (m_onFinish) m_onFinish();
            break;
        }
        case kCloseZone:
            // Closing finishes nothing, even with every row satisfied.
            PlayUiSound("sfx_ui_close_window.mpc");
            Close();
            if (m_onClose) m_onClose();
            break;
        case kRubiesZone:
            // A payment sets m_complete too, so a second tap on either price charges nothing more.
            if (!m_complete) PayAndFinish(CPlayer::MONEY_RUBIES, m_rubiesPrice);
            break;
        case kCoinsZone:
            if (!m_complete) PayAndFinish(CPlayer::MONEY_COINS, m_coinsPrice);
            break;
        default:
            break;
    }
}

}  // namespace game
