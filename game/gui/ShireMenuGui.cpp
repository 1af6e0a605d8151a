/*
 * Keeps a scrolling list of menu entries, each with a picture, caption, callback and a flag word
 * for tutorial permission, highlight and news marker. The constructor fills the list and wires the
 * scroll area: a press changes the picture's frame, a click goes through OnEntryClicked to the
 * callback, and OnItemSelected carries out the choice through the session. Each change to the list
 * must end in SetupList, because the scroll area works by index and count. Update refreshes the
 * marker bits, and RenderOverlay draws the clipped rows first and the unclipped marks over them.
 */
#include "game/gui/ShireMenuGui.h"

#include <utility>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIScrollArea.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/TutorialGates.h"
#include "game/gui/TutorialParticle.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kOpaqueWhiteOfMenu = 0xFFFFFFFFu;
constexpr const char* kOpenSoundOfMenu = "sfx_ui_open_window.mpc";
constexpr const char* kCloseSoundOfMenu = "sfx_ui_close_window.mpc";
constexpr const char* kTitleKeyOfMenu = "STR_UI_MENU_MENU";
constexpr float kDragFactorOfMenu = 1.0f;
constexpr float kDragUnitOfMenu = 215.0f;
constexpr unsigned kEveryStepOfMenu = 0xFFFFFFFFu;
constexpr unsigned kShopStepOnlyOfMenu = 64u;

void PlaySoundOfMenu(const char* name) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

std::string TextOfMenu(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

// Asked when an entry is added, so existing entries keep their sprite file if the screen width
// changes afterwards.
const char* MenuSpriteFileOfMenu() {
    return LayoutScreen::Current().width >= 2048.0f ? "ui/hud_ui_2048.bsprite" : "ui/hud_ui.bsprite";
}

// The entry id each highlight kind marks.
int HighlightedIdOfMenu(int kind) {
    // Kinds do not follow the list order: kind 1 is kMyStuff, which stands third in the
    // constructor's table. The community entry has no kind.
    switch (kind) {
        case 0:
            return CShireMenuGui::kShop;
        case 1:
            return CShireMenuGui::kMyStuff;
        case 2:
            return CShireMenuGui::kEdit;
        case 3:
            return CShireMenuGui::kFriendWorld;
        case 4:
            return CShireMenuGui::kOptions;
        default:
            return -2;
    }
}

std::uint32_t WithAlphaOfMenu(float alpha) {
    const float a = alpha < 0.0f ? 0.0f : (alpha > 255.0f ? 255.0f : alpha);
    return (static_cast<std::uint32_t>(a) << 24) | 0x00FFFFFFu;
}

}  // namespace

int CShireMenuGui::s_layout = CShireMenuGui::kLayoutPhone;
int CShireMenuGui::s_alignment = 2;

// Both values are static and read later: s_layout when a menu is constructed, s_alignment at each
// SetupList. Call this before creating the menu, or it gets the phone layout.
void CShireMenuGui::InitLayoutConstants(bool tablet) {
    s_layout = tablet ? kLayoutTablet : kLayoutPhone;
    s_alignment = tablet ? 0 : 2;
}

CShireMenuGui::CShireMenuGui(Session& session)
    : CGui(s_layout, false, false, false, kOrder),
      m_session(session),
      m_sparkle(std::make_shared<CTutorialParticle>(session.screenParticleFactory)),
      m_scrollArea(std::make_unique<GUIScrollArea>(GetLayout(), kDragFactorOfMenu, kDragUnitOfMenu)) {
    SetOwnership(WindowOwnership::kOwner);
    m_sparkle->SetActive(true);
    m_scrollArea->SetOnItemPressed([this](int item, GUIScrollArea::Point) {
        if (item < 0 || item >= static_cast<int>(m_items.size())) return;
        MenuItem& entry = *m_items[static_cast<std::size_t>(item)];
        if (entry.sprite != nullptr) entry.sprite->SetFrame(entry.pressedFrame);
        m_pressedIndex = item;
    });
    m_scrollArea->SetOnItemClicked([this](int item, GUIScrollArea::Point) { OnEntryClicked(item); });
    m_scrollArea->SetOnRelease([this](int, GUIScrollArea::Point) { ReleasePressed(); });
    m_scrollArea->SetOnScrollStart([this]() { ReleasePressed(); });
    // The order here is the order in the list. A mask of 0 keeps an entry from acting while the
    // tutorial runs; outside the tutorial the mask is not looked at.
    const struct {
        Item id;
        const char* caption;
        int normal, pressed;
        unsigned mask;
    } entries[] = {
        {kShop, "STR_UI_MENU_SHOP", 33, 63, kShopStepOnlyOfMenu},
        {kFriendWorld, "STR_UI_FRIEND_WORLD", 31, 61, 0},
        {kMyStuff, "STR_UI_MENU_STUFF", 34, 64, 0},
        {kEdit, "STR_UI_MENU_EDIT", 36, 66, 0},
        {kCommunity, "STR_UI_MENU_OVLIVE", 140, 141, 0},
        {kOptions, "STR_UI_MENU_OPTIONS", 90, 91, kEveryStepOfMenu},
    };
    for (const auto& e : entries) {
        // Copied so that the callback holds its own id; e refers to a table that is gone once the
        // constructor returns.
        const Item id = e.id;
        AddItem(
            e.normal, e.pressed, e.caption, [this, id]() { OnItemSelected(id); }, e.mask, id, -1);
    }
}

CShireMenuGui::~CShireMenuGui() = default;

// Takes a ready picture, which may be null, and uses one frame for both states, so a press does
// not change its look. The tutorial bits stay as MenuItem starts them.
void CShireMenuGui::AddItem(std::unique_ptr<SpritePlayer> picture, int frame, const std::string& textKey,
                            std::function<void()> callback, int id) {
    auto item = std::make_unique<MenuItem>();
    item->sprite = std::move(picture);
    item->normalFrame = frame;
    item->pressedFrame = frame;
    item->textKey = textKey;
    item->callback = std::move(callback);
    item->id = id;
    if (item->sprite != nullptr) item->sprite->SetFrame(frame);
    m_items.push_back(std::move(item));
    SetupList();
}

bool CShireMenuGui::HasItem(int id) const {
    for (const auto& item : m_items)
        if (item->id == id) return true;
    return false;
}

void CShireMenuGui::AddItem(int normalFrame, int pressedFrame, const std::string& textKey,
                            std::function<void()> callback, unsigned tutorialMask, int id, int position) {
    auto item = std::make_unique<MenuItem>();
    item->sprite = std::make_unique<SpritePlayer>(kesto::String(MenuSpriteFileOfMenu()), 0.0f, 0.0f);
    item->normalFrame = normalFrame;
    item->pressedFrame = pressedFrame;
    item->textKey = textKey;
    item->callback = std::move(callback);
    item->id = id;
    item->sprite->SetFrame(normalFrame);
    // The shifted bits say at which tutorial steps the entry may act. OnEntryClicked reads them at
    // step + 7, so kMaskShift and that 7 must agree; with a shift of 7 the shop's 64 lands on bit
    // 13, which is step 6.
    if (tutorialMask != 0) {
        item->flags |= tutorialMask << kMaskShift;
    } else {
        item->flags &= ~kMaskBits;
    }
    if (position < 0 || position >= static_cast<int>(m_items.size())) {
        m_items.push_back(std::move(item));
    } else {
        m_items.insert(m_items.begin() + position, std::move(item));
    }
    SetupList();
}

void CShireMenuGui::RemoveItem(int id) {
    // There is one slot for a held-back entry, so a second removal is ignored until RestoreItem
    // has run. Overwriting the slot would destroy the entry in it.
    if (m_removedItem != nullptr) return;
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->id != id) continue;
        // The pointer is moved out first, so erase drops an empty slot and the entry survives with
        // its flags and callback. The loop must end here, since erase invalidates the iterator.
        m_removedItem = std::move(*it);
        m_items.erase(it);
        SetupList();
        return;
    }
}

void CShireMenuGui::RestoreItem(int position) {
    if (m_removedItem == nullptr) return;
    // The position names the entry to follow, so -1 inserts at the front. With five entries left,
    // position 4 gives 5, which equals the size and appends.
    const int at = position + 1;
    if (at < 0 || at >= static_cast<int>(m_items.size())) {
        m_items.push_back(std::move(m_removedItem));
    } else {
        m_items.insert(m_items.begin() + at, std::move(m_removedItem));
    }
    m_removedItem.reset();
    SetupList();
}

void CShireMenuGui::SetupList() {
    m_pressedIndex = 0;
    m_scrollArea->Setup(true, s_alignment, static_cast<int>(m_items.size()), GetLayoutIndex(), kView,
                        kFirstCell, kNextCell, false);
}

void CShireMenuGui::ClearHighlights() {
    for (auto& item : m_items) item->flags &= ~kHighlightBit;
}

void CShireMenuGui::HighlightItem(int kind) {
    // Clearing first keeps at most one entry in the list highlighted, and a negative kind does
    // nothing more. An entry held back by RemoveItem is not in m_items, so its bit stays as it
    // was.
    ClearHighlights();
    if (kind < 0) return;
    const int id = HighlightedIdOfMenu(kind);
    for (auto& item : m_items) {
        if (item->id != id) continue;
        item->flags |= kHighlightBit;
        return;
    }
}

bool CShireMenuGui::HasHighlight() const {
    for (const auto& item : m_items)
        if ((item->flags & kHighlightBit) != 0) return true;
    return false;
}

TouchReceiver* CShireMenuGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // The scroll area gets the touch first; a press it takes does not reach the window's own
    // handling.
    if (TouchReceiver* taken = m_scrollArea->OnTouchPress(touch, pos)) return taken;
    return CGui::OnTouchPress(touch, pos);
}

void CShireMenuGui::OnEntryClicked(int index) {
    if (index >= 0 && index < static_cast<int>(m_items.size())) {
        // Run from a copy: an entry's action may change the list.
        const std::size_t at = static_cast<std::size_t>(index);
        bool allowed = true;
        if (IsTutorialRunning()) {
            const int step = m_session.playerQueries.GetTutorialStep();
            // Steps 0 to 24 can be tested. A step outside that range refuses the click, which also
            // keeps the shift below 32.
            allowed = step >= 0 && step + 7 < 32 && (m_items[at]->flags & (1u << (step + 7))) != 0;
        }
        const std::function<void()> callback = m_items[at]->callback;
        // Released before the callback runs, because the callback may change the list; SetupList
        // then resets the pressed index, and the picture would stay on its pressed frame.
        ReleasePressed();
        if (allowed && callback) callback();
        return;
    }
    ReleasePressed();
}

// Index 0 doubles as nothing pressed. That works because putting entry 0 back on its normal frame
// changes nothing when it was not pressed.
void CShireMenuGui::ReleasePressed() {
    if (m_pressedIndex >= 0 && m_pressedIndex < static_cast<int>(m_items.size())) {
        MenuItem& entry = *m_items[static_cast<std::size_t>(m_pressedIndex)];
        if (entry.sprite != nullptr) entry.sprite->SetFrame(entry.normalFrame);
    }
    m_pressedIndex = 0;
}

void CShireMenuGui::Track(int code) {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

bool CShireMenuGui::OnTownIsland() const {
    const CGameMap* map = CGameMap::GetInstance();
    return map != nullptr && map->IsOnTownIsland();
}

// Away from the town island, the shop, inventory and options entries still report the click before
// they stop, while the edit entry stops before reporting.
void CShireMenuGui::OnItemSelected(int item) {
    ITownHudServices& hud = m_session.townHudServices;
    switch (item) {
        case kShop:
            Track(kShopCode);
            hud.EnterSection("offline_store");
            if (!OnTownIsland()) return;
            hud.OpenShop();
            PlaySoundOfMenu(kOpenSoundOfMenu);
            break;
        case kFriendWorld:
            Track(kFriendWorldCode);
            PlaySoundOfMenu(kClickSound);
            // Checked before EnterSection and the travel, so a blocked account gets only the
            // tracking event, the click sound and the warning.
            if (hud.IsAccountBlocked()) {
                hud.ShowBlockWarning();
                return;
            }
            hud.EnterSection("social");
            hud.TravelToWorldMap();
            break;
        case kMyStuff:
            Track(kMyStuffCode);
            hud.EnterSection("inventory");
            if (!OnTownIsland()) return;
            if (hud.HasNewInventoryItem()) {
                // Cleared before the inventory opens, so that the next Update can drop the marker
                // from this entry.
                hud.ClearNewInventoryItem();
                hud.OpenInventory(kNewItemTab);
            } else {
                hud.OpenInventory(-1);
            }
            PlaySoundOfMenu(kOpenSoundOfMenu);
            break;
        case kEdit:
            if (!OnTownIsland()) return;
            Track(kEditCode);
            hud.OpenEditTool();
            PlaySoundOfMenu(kClickSound);
            break;
        case kCommunity:
            Track(kCommunityCode);
            PlaySoundOfMenu(kClickSound);
            if (hud.IsAccountBlocked()) {
                hud.ShowBlockWarning();
                return;
            }
            hud.OpenCommunity();
            break;
        case kOptions:
            Track(kOptionsCode);
            if (!OnTownIsland()) return;
            hud.ShowOptionsWindow();
            PlaySoundOfMenu(kOpenSoundOfMenu);
            break;
        default:
            break;
    }
}

void CShireMenuGui::Show() {
    CGui::Show();
    PlaySoundOfMenu(kOpenSoundOfMenu);
}

void CShireMenuGui::OnClose() {
    CGui::OnClose();
    // The stack has let go of it by now: whether it was drawn is the last update's view.
    if (m_drawn) PlaySoundOfMenu(kCloseSoundOfMenu);
    m_drawn = false;
}

void CShireMenuGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_drawn = GUIStack::HasInstance() && GUIStack::GetInstance()->IsRendered(this);
    m_scrollArea->Update(elapsedMs);
    const ITownHudServices& hud = m_session.townHudServices;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        MenuItem& item = *m_items[i];
        bool marked = (item.flags & kMarkerBit) != 0;
        if (item.id == kOptions) marked = hud.HasNewContent();
        if (item.id == kMyStuff) marked = hud.HasNewInventoryItem();
        // This mark goes by place in the list, not by id, and comes last, so it overrides the id
        // results for the entry there. Entries that none of the three tests name keep their bit.
        if (static_cast<int>(i) == kPondMarkerIndex) marked = hud.IsPondGameReady();
        item.flags = marked ? (item.flags | kMarkerBit) : (item.flags & ~kMarkerBit);
    }
    m_sparkle->Update(elapsedMs);
}

void CShireMenuGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const float s = layout->GetScale();
    layout->DrawText(TextOfMenu(kTitleKeyOfMenu), kTitle, 0.0f, 0.0f, false, kOpaqueWhiteOfMenu);
    float cell[4];
    float view[4];
    if (!layout->GetElementRect(kFirstCell, cell) || !layout->GetElementRect(kView, view)) return;
    ILayoutCanvas& canvas = GUIMgr::GetInstance()->GetCanvas();
    layout->SetClipToElement(kView);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        MenuItem& item = *m_items[i];
        const GUIScrollArea::Point offset = m_scrollArea->GetItemOffset(static_cast<int>(i));
        if (item.sprite != nullptr) {
            kesto::core::Rectf target;
            target.min = {cell[0], cell[1]};
            target.max = {cell[0] + cell[2], cell[1] + cell[3]};
            item.sprite->FitToRect(target, s);
            // Offsets are in layout units and the sprite in screen units, hence the factor s;
            // DrawText below takes the offset unscaled. Adding to x and y relies on FitToRect
            // placing the sprite anew each frame.
            item.sprite->x += offset.x * s;
            item.sprite->y += offset.y * s;
            item.sprite->color = ApplyFade(kOpaqueWhiteOfMenu);
            item.sprite->Draw();
        }
        layout->DrawText(TextOfMenu(item.textKey), kCaption, offset.x, offset.y, false,
                         ApplyFade(kOpaqueWhiteOfMenu));
    }
    // Clipping ends before the decorations and marks, so the loop below has to decide for itself
    // which marks near the view's edges are drawn.
    layout->ClearClipElement();
    canvas.ResetClip();
    layout->RenderSpriteElement(kDecoration1, 0.0f, 0.0f, kOpaqueWhiteOfMenu);
    layout->RenderSpriteElement(kDecoration2, 0.0f, 0.0f, kOpaqueWhiteOfMenu);
    const float h = cell[3];
    const float viewHeight = view[3];
    m_arrowUp = m_arrowDown = false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const MenuItem& item = *m_items[i];
        const GUIScrollArea::Point offset = m_scrollArea->GetItemOffset(static_cast<int>(i));
        const bool highlighted = (item.flags & kHighlightBit) != 0;
        const float y = offset.y * s;
        // An entry more than half out of view gets no marks; if highlighted, it turns on the arrow
        // for its side. With a cell height of 100 and a view height of 400, a y of -60 counts as
        // above and 360 as below.
        if (y < -h / 2.0f) {
            m_arrowUp = m_arrowUp || highlighted;
            continue;
        }
        if (y > viewHeight - h / 2.0f) {
            m_arrowDown = m_arrowDown || highlighted;
            continue;
        }
        float alpha = 255.0f;
        if (offset.y < 0.0f) {
            alpha = 255.0f * (offset.y + h / 2.0f) / (h / 2.0f);
        } else if (y > viewHeight - h) {
            alpha = 255.0f * (1.0f - (offset.y - (viewHeight - h)) / (h / 2.0f));
        }
        if ((item.flags & kMarkerBit) != 0)
            layout->RenderSpriteElement(kMarker, offset.x, offset.y, WithAlphaOfMenu(alpha));
        if (highlighted) {
            // The highlight frame fades only to about half: an alpha of 255 gives 254.5 here, and
            // 0 gives 127.
            layout->RenderSpriteElement(kHighlight, offset.x, offset.y,
                                        WithAlphaOfMenu(127.0f + alpha / 2.0f));
            m_sparkle->Render(cell[0] + cell[2] / 2.0f + offset.x * s,
                              cell[1] + cell[3] / 2.0f + offset.y * s, cell[2] / 2.0f, cell[3] / 2.0f);
        }
    }
    if (m_arrowUp) layout->RenderSpriteElement(kArrowUp, 0.0f, 0.0f, kOpaqueWhiteOfMenu);
    if (m_arrowDown) layout->RenderSpriteElement(kArrowDown, 0.0f, 0.0f, kOpaqueWhiteOfMenu);
}

}  // namespace game
