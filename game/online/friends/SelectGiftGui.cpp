/*
 * Shows the free gifts as a scrolling grid and reports the one the player picks. The constructor
 * fixes the number of columns for the screen, cleans and sorts m_gifts and counts the rows; from
 * then on a gift is known by its index, row times m_perRow plus column. RenderOverlay uses that
 * rule to place the gifts and GiftAt uses it backwards to turn a touch into an index, so the two
 * have to agree, and m_gifts may not change without a new m_rowCount. Show sets up the list and a
 * fresh portrait for each opening, and OnClose drops the portrait.
 */
#include "game/online/friends/SelectGiftGui.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "datarecords/entities/IconSprites.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/input/SoundMgr.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game::sns {

namespace {

// Width divided by height, so 1024 by 768 with 1.33 falls below it and 1280 by 800 with 1.6 does
// not.
constexpr float kTabletAspect = 1.4f;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kAlignEnd = 2;

// Without a player the level counts as 1, which locks every gift that needs more.
int PlayerLevel() {
    return CPlayer::HasInstance() ? CPlayer::GetInstance()->GetLevel() : 1;
}

}  // namespace

CSelectGiftGui::CSelectGiftGui(Gifts gifts, Closed closed, Chosen chosen)
    : CGui(kLayout, true, true, true, kOrder),
      m_gifts(std::move(gifts)),
      m_closed(std::move(closed)),
      m_chosen(std::move(chosen)) {
    const LayoutScreen& screen = LayoutScreen::Current();
    // The narrow shape is tested first and wins over the wide flag; a screen that is neither keeps
    // the elements and the column count set in the class.
    if (screen.height > 0.0f && screen.width / screen.height < kTabletAspect) {
        m_backgroundElement = 3, m_perRow = 5, m_rowElement = 35, m_columnElement = 29, m_pitchElement = 32,
        m_frameElement = 14;
    } else if (screen.wide) {
        m_backgroundElement = 2, m_perRow = 5, m_rowElement = 34, m_columnElement = 28, m_pitchElement = 31,
        m_frameElement = 13;
    }
    m_list = std::make_unique<GUIScrollArea>(GetLayout(), 1.0f, 215.0f);
    // Nulls have to go before the count and the sort, since the comparison and the drawing use
    // each entry unchecked. The row count rounds up: 11 gifts at 5 to a row make 10 / 5 + 1 = 3
    // rows, and 10 gifts make 9 / 5 + 1 = 2.
    m_gifts.erase(std::remove(m_gifts.begin(), m_gifts.end(), nullptr), m_gifts.end());
    // An empty table has no rows (not "(0 - 1) / n + 1" of them).
    m_rowCount = m_gifts.empty() ? 0u : static_cast<unsigned>((m_gifts.size() - 1) / m_perRow + 1);
    // std::sort is not stable, so gifts that compare equal may stand in any order among
    // themselves.
    std::sort(m_gifts.begin(), m_gifts.end(),
              [](const auto& a, const auto& b) { return CompareFreeGiftsByUnlockLevel(a.get(), b.get()); });
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
}

// Defined here, where GUIScrollArea and SpritePlayer are complete types and the window's owned
// objects can be deleted.
CSelectGiftGui::~CSelectGiftGui() = default;

// A gift for level 5 is open at level 5. The level is read afresh on each call, so a level gained
// while the window is open unlocks gifts at once.
bool CSelectGiftGui::IsLocked(const CFreeGiftEntity& gift) const {
    return PlayerLevel() < gift.GetUnlockLevel();
}

void CSelectGiftGui::Show() {
    CGui::Show();
    m_pressedGift = -1;
    m_portrait =
        std::make_unique<SpritePlayer>(kesto::String(GUIAnimatedSprite::kPortraitSpriteFile), 0.0f, 0.0f);
    // The animation is set before GetRect below, so that the size measured belongs to the one
    // shown.
    m_portrait->SetAnim(kesto::core::Random(0, GUIAnimatedSprite::kPortraitAnimationCount), true);
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    kesto::core::Rectf bounds;
    m_portrait->GetRect(bounds);
    const float width = static_cast<float>(layout->GetWord(kPortrait, layout_word::kBoxWidth));
    const float boundsWidth = bounds.max.x - bounds.min.x, boundsHeight = bounds.max.y - bounds.min.y;
    // Keeps the sprite's proportions at the element's width: a box 200 wide and bounds of 100 by
    // 150 give 200 * 150 / 100 = 300. Empty bounds would divide by zero, so they fall back to the
    // element's own height.
    const float height = boundsWidth > 0.0f && boundsHeight > 0.0f
                             ? width * boundsHeight / boundsWidth
                             : static_cast<float>(layout->GetWord(kPortrait, layout_word::kBoxHeight));
    float r[4];
    // The element's rectangle is worked out by hand because its height was replaced above; r
    // receives x, y, width and height.
    layout->GetScreenRect(layout->GetOffsetX() + static_cast<float>(layout->GetWord(kPortrait, kLayoutWordX)),
                          layout->GetOffsetY() + static_cast<float>(layout->GetWord(kPortrait, kLayoutWordY)),
                          width, height, layout->GetElementAnchor(kPortrait), r);
    m_portrait->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]), layout->GetScale());

    for (const int e : {3, 1, 2}) layout->SetElementShown(e, false);
    layout->SetElementShown(m_backgroundElement, true);
    // One list item is a whole row; the column is found later from the touch's x in GiftAt.
    m_list->Setup(true, kAlignEnd, static_cast<int>(m_rowCount), kLayout, m_rowElement, m_columnElement,
                  m_pitchElement, false);
    m_list->SetOnItemClicked([this](int row, GUIScrollArea::Point pos) { OnItemClicked(row, pos); });
    m_list->SetOnItemPressed([this](int row, GUIScrollArea::Point pos) { OnItemPressed(row, pos); });
    m_list->SetOnScrollStart([this] { OnScrollStart(); });
    // RenderOverlay draws the frames 13 and 14 itself, after the portrait, so that the frame lies
    // on top.
    for (const int e : {4, 6, 7, 12, 13, 14}) layout->SetElementShown(e, false);
    layout->SetElementEnabled(kUnused, 0);
    for (const int e : {10, 21, kUnused}) layout->SetElementShown(e, false);
}

void CSelectGiftGui::OnClose() {
    CGui::OnClose();
    m_portrait.reset();
}

void CSelectGiftGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_list->Update(elapsedMs);
    // The portrait exists only between Show and OnClose.
    if (m_portrait != nullptr) m_portrait->Update(elapsedMs);
}

// Returns the index into m_gifts, or -1 where no gift lies. With a column box 500 wide, 5 columns
// and scale 2, a touch 460 pixels right of the box's edge is 230 units in, which is column 2; in
// row 1 that is gift 1 * 5 + 2 = 7.
int CSelectGiftGui::GiftAt(int row, float x) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || row < 0 || m_perRow == 0) return -1;
    const int columnWidth =
        layout->GetWord(m_columnElement, layout_word::kBoxWidth) / static_cast<int>(m_perRow);
    float r[4];
    // A box narrower than the number of columns gives a column width of 0, which has to be refused
    // before the division below.
    if (columnWidth <= 0 || !layout->GetElementRect(m_columnElement, r)) return -1;
    // Measured from the column element's place on this screen (its anchor
    // included), in layout units; left of the first column is column 0.
    const int into = static_cast<int>(std::floor((x - r[0]) / layout->GetScale()));
    const int column = std::max(0, into) / columnWidth;
    // The whole-number width can leave a strip at the right: 503 / 5 is 100, so 501 units in would
    // be column 5, which does not exist.
    if (column >= static_cast<int>(m_perRow)) return -1;
    const long index = static_cast<long>(row) * static_cast<long>(m_perRow) + column;
    // The last row may be partly empty; a touch there is no gift.
    return index < static_cast<long>(m_gifts.size()) ? static_cast<int>(index) : -1;
}

void CSelectGiftGui::OnItemPressed(int row, kesto::core::TVector2D<float> pos) {
    const int gift = GiftAt(row, pos.x);
    // A press on an empty place leaves the earlier mark as it is.
    if (gift >= 0) m_pressedGift = gift;
}

void CSelectGiftGui::OnItemClicked(int row, kesto::core::TVector2D<float> pos) {
    const int index = GiftAt(row, pos.x);
    if (index < 0) return;
    if (SoundMgr* sounds = SoundMgr::GetInstance())
        sounds->PlaySound(kesto::String(kClickSound), kesto::stream::StreamManager::GetMainGroup());
    const CFreeGiftEntity& gift = *m_gifts[static_cast<std::size_t>(index)];
    // A locked gift answers with the click sound only; the window stays open and nothing is
    // reported.
    if (IsLocked(gift)) return;
    // Hide still follows, so the callback must leave this window alive; when closing without a
    // choice the order is the other way round and m_closed comes last.
    if (m_chosen) m_chosen(static_cast<std::uint32_t>(gift.GetTemplateId()), 1);
    Hide();
}

TouchReceiver* CSelectGiftGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // The list is asked first; only a touch it does not take reaches the window's buttons.
    if (TouchReceiver* taken = m_list->OnTouchPress(touch, pos)) return taken;
    return CGui::OnTouchPress(touch, pos);
}

// The back key does the same as the close button, and other keys are reported as not handled.
bool CSelectGiftGui::OnKeyRelease(int key) {
    if (key != KeyEventManager::kKeyBack) return false;
    Hide();
    if (m_closed) m_closed();
    return true;
}

void CSelectGiftGui::OnButtonClicked(int element) {
    if (element != kClose) return;
    Hide();
    if (m_closed) m_closed();
}

void CSelectGiftGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
    const std::uint32_t white = ApplyFade(kWhite);
    // In layout units and with its fraction, like the offsets it is added to; m_perRow has to be
    // above 0.
    const float columnWidth = static_cast<float>(layout->GetWord(m_columnElement, layout_word::kBoxWidth)) /
                              static_cast<float>(m_perRow);
    layout->SetClipToElement(m_rowElement);
    for (unsigned row = 0; row < m_rowCount; ++row) {
        const GUIScrollArea::Point p = m_list->GetItemOffset(static_cast<int>(row));
        for (unsigned column = 0; column < m_perRow; ++column) {
            const std::size_t g = static_cast<std::size_t>(row) * m_perRow + column;
            // Gifts fill the grid without gaps, so the first index past the end finishes the last
            // row: with 11 gifts, row 2 draws index 10 and stops at 11.
            if (g >= m_gifts.size()) break;
            DrawGift(*m_gifts[g], static_cast<int>(g), p.x + static_cast<float>(column) * columnWidth, p.y,
                     white);
        }
    }
    layout->ClearClipElement();
    canvas.ResetClip();
    layout->DrawText(GetTextOrKey("STR_SELECT_GIFT_BUBBLE "), kBubbleText, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTextOrKey("STR_SELECT_GIFT_TITLE"), kTitle, 0.0f, 0.0f, false, white);
    if (m_portrait != nullptr) {
        // The portrait's height follows its own proportions and may exceed the element, so it is
        // cut to the element's box.
        layout->SetClipToElement(kPortrait);
        m_portrait->color = white;
        m_portrait->Draw();
        layout->ClearClipElement();
        canvas.ResetClip();
    }
    // Drawn after the portrait so that the bubble and the frame cover its edges.
    layout->RenderSpriteElement(kBubbleSprite, 0.0f, 0.0f, white);
    layout->RenderSpriteElement(m_frameElement, 0.0f, 0.0f, white);
}

// dx and dy move the elements of one model cell to this gift's place. The order of the calls is
// the order of the layers: cell, face, label, icon, then the lock's ribbon and texts.
void CSelectGiftGui::DrawGift(CFreeGiftEntity& gift, int index, float dx, float dy, std::uint32_t white) {
    GUILayout* layout = GetLayout();
    const bool locked = IsLocked(gift);
    layout->RenderSpriteElement(kCell, dx, dy, white);
    layout->RenderSpriteElement(index == m_pressedGift ? kFacePressed : kFace, dx, dy, white);
    if (locked) {
        layout->DrawText(GetTextOrKey("STR_UI_MINE_LOCKED"), kSendLabel, dx, dy, false, white);
        layout->RenderSpriteElement(kLock, dx, dy, white);
    } else {
        layout->DrawText(GetTextOrKey("STR_SEND_BUTTON"), kSendLabel, dx, dy, false, white);
    }
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    // A gift whose item is not found is still drawn, only without its name.
    const auto item = templates != nullptr ? templates->GetItemById(gift.GetTemplateId()) : nullptr;
    if (item != nullptr)
        layout->DrawText(GetTextOrKey(item->GetTextId().c_str()), kName, dx, dy, false, white);
    float r[4];
    if (IIconSprite* icon = gift.GetIconSpritePlayer();
        icon != nullptr && layout->GetElementRect(kIcon, dx, dy, r)) {
        // The icon is the gift's, shared with later windows: its colour is set each time.
        icon->SetColour(locked ? kLockedColour : kWhite);
        // Each corner is rounded by itself, not the size: x 10.4 and width 20.4 give 10 to 31,
        // where a rounded width would end at 30.
        icon->FitToRect(
            {static_cast<int>(std::lround(r[0])), static_cast<int>(std::lround(r[1])),
             static_cast<int>(std::lround(r[0] + r[2])), static_cast<int>(std::lround(r[1] + r[3]))},
            layout->GetScale());
        icon->Draw();
    }
    // What follows is for locked gifts only and comes after the icon so that it lies over it.
    if (!locked) return;
    layout->RenderSpriteElement(kLockRibbon, dx, dy, white);
    layout->RenderSpriteElement(kLockBadge, dx, dy, white);
    layout->DrawText(GetTextOrKey("STR_UI_SHOP_REQUIRES"), kRequires, dx, dy, false, white);
    // The text table's "%d" filled in; a text never acts as a format of its own.
    layout->DrawText(FillNumbers(GetTextOrKey("STR_UI_LEVEL"), {gift.GetUnlockLevel()}), kRequiredLevel, dx,
                     dy, false, white);
}

}  // namespace game::sns
