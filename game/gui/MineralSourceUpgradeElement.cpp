/*
 * Draws one stage cell of the mine upgrade window from sprites, a picture, a progress bar and
 * texts, and turns touches on its price button into a call to the window. The constructor fixes
 * the stage, data, picture and bar from the spec; afterwards SetState, SetProgress and SetOffset
 * feed the cell and Update moves its animations. Render writes this cell's frames into the
 * layout's template elements just before drawing them at the offset, so cells sharing a layout
 * each set what they need. The held flag and the coin or ruby mode together choose the button's
 * look.
 */
#include "game/gui/MineralSourceUpgradeElement.h"

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/FontText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/ProgressBar.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

using Point = kesto::core::TVector2D<float>;
using E = MineralSourceUpgradeElement;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kWideScreen = 2048.0f;
// Taken off the bar's place element: a box width of 400 gives a bar length of 345.
constexpr float kBarShortening = 55.0f;
constexpr int kBarBackground = 12;
constexpr int kBarFill = 15;
constexpr int kBarType = 2;
constexpr int kBarEasingMs = 100;
constexpr float kNarrowSpacing = 2.0f;
// The cell treats the interface's finished state as in progress, so SetState(kFinished) is also
// what switches the button to coins.
constexpr int kInProgress = IMineUpgradeRow::kFinished;
constexpr int kCompleted = IMineUpgradeRow::kDone;
constexpr int kLocked = IMineUpgradeRow::kNotYet;

// The name keys of a stage (-1 the mine as built): its own and its previous
// stage's; none past the mine's three upgrades.
const char* NameKey(int stage) {
    static const char* const keys[] = {"STR_UI_MINE_UPGRADE0", "STR_UI_MINE_UPGRADE1", "STR_UI_MINE_UPGRADE2",
                                       "STR_UI_MINE_UPGRADE3"};
    // Stage -1 takes the first key and stage 2 the fourth; the range test keeps the index inside
    // the array.
    return stage >= -1 && stage <= 2 ? keys[stage + 1] : nullptr;
}
const char* PreviousNameKey(int stage) {
    // Stage 2 gives the name of stage 1; stages 0 and -1 both give the mine as built.
    return stage >= -1 && stage <= 2 ? NameKey(stage > 0 ? stage - 1 : -1) : nullptr;
}

std::string Text(const char* key) {
    return key != nullptr ? GetTextOrKey(key) : std::string();
}

// The cells' sprites come from the production icons: loaded once into their
// slot when a window shows them first.
void EnsureIconSheet() {
    SpriteMgr* sprites = SpriteMgr::GetInstance();
    if (sprites == nullptr || sprites->GetSprite(E::kIconSlot) != nullptr) return;
    const bool wide = LayoutScreen::Current().width >= kWideScreen;
    sprites->LoadSprite(E::kIconSlot,
                        kesto::String(wide ? "productionicons_2048.bsprite" : "productionicons.bsprite"),
                        kesto::stream::StreamManager::GetMainGroup());
}

}  // namespace

MineralSourceUpgradeElement::MineralSourceUpgradeElement(const MineUpgradeRowSpec& spec)
    : m_layout(spec.layout),
      m_stage(spec.index),
      m_coinMode(spec.ready),
      m_isLastStage(spec.last),
      m_buttonFrame(spec.ready ? kCoinFrame : kRubyFrame),
      m_onButton(spec.clicked) {
    EnsureIconSheet();
    const int mineId = spec.mine != nullptr ? spec.mine->GetId() : 0;
    // The first cell shows the first upgrade's entry.
    if (const auto* table = MineralSourceUpgradeDataTemplateManager::GetInstance())
        m_upgradeData = table->GetUpgradeData(m_stage < 0 ? 1 : m_stage, mineId);
    // With current level 1, stages -1 and 0 are completed, stage 1 is in progress and stage 2 is
    // locked. The bar is made only here, so a cell that SetState later puts in progress has none.
    if (m_stage == spec.currentLevel) {
        m_state = kInProgress;
        float place[4];
        if (m_layout != nullptr && m_layout->GetElementRect(kBarPlace, place)) {
            CProgressBar::Options bar;
            bar.file = LayoutScreen::Current().width >= kWideScreen ? "productionicons_2048.bsprite"
                                                                    : "productionicons.bsprite";
            bar.backgroundAnimation = kBarBackground;
            bar.fillAnimation = kBarFill;
            bar.length =
                static_cast<float>(m_layout->GetWord(kBarPlace, layout_word::kBoxWidth)) - kBarShortening;
            bar.maximum =
                m_upgradeData != nullptr ? static_cast<float>(m_upgradeData->GetUpgradeTarget()) : 0.0f;
            bar.type = kBarType;
            bar.animationPeriodMs = kBarEasingMs;
            bar.useLayoutScale = true;
            m_progressBar = std::make_unique<CProgressBar>(bar);
            m_progressBar->Load();
            m_progressBar->StopFadeOut();
        }
    } else {
        m_state = spec.currentLevel > m_stage ? kCompleted : kLocked;
    }
    if (m_upgradeData != nullptr) {
        m_picture = std::make_unique<SpritePlayer>(
            kesto::String(m_upgradeData->GetSpriteFolder()),
            kesto::String(ToBinarySpritePath(m_upgradeData->GetSprite())), 0.0f, 0.0f);
        m_picture->SetAnim(m_stage + 1, true);
    }
    m_name = Text(NameKey(m_stage));
    m_previousName = Text(PreviousNameKey(m_stage));
    // The price follows the mode the cell was made in; SetState rewrites it when the cell turns to
    // coins. Without upgrade data both texts stay empty.
    if (m_upgradeData != nullptr) {
        m_price = FormatNumber(m_coinMode ? m_upgradeData->GetUpgradePrice()
                                          : m_upgradeData->GetAlternativeUpgradePrice());
        m_requirement = FormatNumber(m_upgradeData->GetInt7());
    }
    HideTemplateElements();
}

// Defined here because the header only forward-declares CProgressBar and SpritePlayer, and
// unique_ptr needs the complete types to destroy them.
MineralSourceUpgradeElement::~MineralSourceUpgradeElement() = default;

// The layout's own drawing would show these templates at their unshifted place; Render draws them
// itself at the cell's offset. Const holds for the cell only: the layout behind the pointer is
// changed.
void MineralSourceUpgradeElement::HideTemplateElements() const {
    if (m_layout == nullptr) return;
    for (int element : {kCompletedBack, kProgressBack, kLockedBack, kButton, kLock})
        m_layout->SetElementShown(element, false);
    m_layout->SetButtonVisible(kButtonZone, false);
}

void MineralSourceUpgradeElement::SetState(int state) {
    if (state != m_state) {
        m_state = state;
        HideTemplateElements();
    }
    // Runs even when the state has not changed: the worked cell is in progress from the start,
    // perhaps with a ruby price, and this call is what moves it to coins. A button under the
    // finger keeps its held look, in the coin frame.
    if (state == kInProgress) {
        if (m_upgradeData != nullptr) m_price = FormatNumber(m_upgradeData->GetUpgradePrice());
        m_buttonFrame = m_pressed ? kCoinHeldFrame : kCoinFrame;
        m_coinMode = true;
    }
}

void MineralSourceUpgradeElement::SetProgress(int value) {
    // Without a bar the value is dropped, not kept for later, so GetProgress stays as it was.
    if (m_progressBar == nullptr) return;
    m_progress = value;
    m_progressBar->SetTarget(static_cast<float>(value));
}

void MineralSourceUpgradeElement::Update(int elapsedMs) {
    if (m_progressBar != nullptr) m_progressBar->Update(elapsedMs);
    if (m_picture != nullptr) m_picture->Update(elapsedMs);
}

std::string MineralSourceUpgradeElement::ProgressText() const {
    const int target = m_upgradeData != nullptr ? m_upgradeData->GetUpgradeTarget() : 0;
    return FormatNumber(m_progress) + "/" + FormatNumber(target);
}

// Render draws these in the order given. An unknown state gives none, leaving a cell with only its
// picture.
std::vector<std::pair<int, std::string>> MineralSourceUpgradeElement::GetTexts() const {
    switch (m_state) {
        case kInProgress:
            return {{kName, m_name},
                    {kPrice, m_price},
                    {kPriceCaption, Text("STR_UI_MINE_UPGRADE_FOR")},
                    {kProgressText, ProgressText()}};
        case kCompleted:
            return {{kName, m_name}, {kCompletedText, Text("STR_UI_MINE_COMPLETED")}};
        case kLocked:
            return {{kName, m_name},
                    {kLockedText, Text("STR_UI_MINE_LOCKED")},
                    {kRequiresText, Text("STR_UI_MINE_REQUIRES")},
                    {kRequiredValue, m_requirement},
                    {kPreviousName, m_previousName}};
        default:
            return {};
    }
}

void MineralSourceUpgradeElement::Render() {
    GUILayout* layout = m_layout;
    if (layout == nullptr) return;
    // The last stage has its own backgrounds: in progress is frame 155 there and 166 elsewhere.
    // The words stay in the layout after the draw, so a cell that skipped this step would show the
    // frames of whichever cell drew before it.
    const std::array<int, 3>& frames = m_isLastStage ? kLastStageFrames : kStageFrames;
    layout->SetWord(kProgressBack, layout_word::kSpriteFrame, frames[0]);
    layout->SetWord(kCompletedBack, layout_word::kSpriteFrame, frames[1]);
    layout->SetWord(kLockedBack, layout_word::kSpriteFrame, frames[2]);
    const float dx = m_offset.x;
    const float dy = m_offset.y;
    if (m_state == kInProgress) {
        layout->RenderSpriteElement(kProgressBack, dx, dy, kWhite);
        layout->SetWord(kButton, layout_word::kSpriteFrame, m_buttonFrame);
        layout->RenderSpriteElement(kButton, dx, dy, kWhite);
    } else if (m_state == kCompleted) {
        layout->RenderSpriteElement(kCompletedBack, dx, dy, kWhite);
    } else if (m_state == kLocked) {
        layout->RenderSpriteElement(kLockedBack, dx, dy, kWhite);
        layout->RenderSpriteElement(kLock, dx, dy, kWhite);
    }
    if (m_picture != nullptr) {
        FitIntoElement(*layout, kPicture, *m_picture, dx, dy);
        m_picture->Draw();
    }
    if (m_state == kInProgress && m_progressBar != nullptr) {
        float place[4];
        if (layout->GetElementRect(kBarPlace, dx, dy, place)) {
            m_progressBar->SetPosition(place[0], place[1]);
            m_progressBar->Render();
        }
    }
    const StringMgr* strings = StringMgr::GetInstance();
    const bool narrow = m_state == kInProgress && strings != nullptr && strings->IsJapaneseOrKorean() &&
                        !LayoutScreen::Current().highRes;
    for (const auto& [element, text] : GetTexts()) {
        if (element == kProgressText && narrow) {
            // The progress text with its font's spacing narrowed for this call.
            IFontText& fonts = GUILayout::GetFonts();
            const std::string font = GUILayout::GetFontName(layout->GetWord(element, layout_word::kTextFont));
            // The spacing belongs to the font, not to this text, so it is put back at once: 3
            // becomes 1 for the draw and then 3 again. Otherwise later texts in that font would be
            // narrowed too, and each frame would narrow them further.
            const float spacing = fonts.GetCharSpacing(font);
            fonts.SetCharSpacing(font, spacing - kNarrowSpacing);
            layout->DrawText(text, element, dx, dy, false, kWhite);
            fonts.SetCharSpacing(font, spacing);
            continue;
        }
        layout->DrawText(text, element, dx, dy, false, kWhite);
    }
}

bool MineralSourceUpgradeElement::OnButton(Point position) const {
    // Besides the zone, the touch itself must lie between the list's top and bottom, so the
    // visible part of a half-scrolled button still answers.
    float r[4];
    float list[4];
    // A button scrolled out of the list's view is not there to press.
    return m_layout != nullptr && m_layout->GetElementRect(kButtonZone, m_offset.x, m_offset.y, r) &&
           m_layout->GetElementRect(kList, list) && position.x >= r[0] && position.x <= r[0] + r[2] &&
           position.y >= r[1] && position.y <= r[1] + r[3] && position.y >= list[1] &&
           position.y <= list[1] + list[3];
}

bool MineralSourceUpgradeElement::OnTouchPress(Point position) {
    if (!OnButton(position)) return false;
    m_pressed = true;
    m_buttonFrame = m_coinMode ? kCoinHeldFrame : kRubyHeldFrame;
    return true;
}

void MineralSourceUpgradeElement::OnTouchDrag(Point position) {
    // Sliding off the button lets it go, and sliding back onto it presses it again through
    // OnTouchPress.
    if (OnButton(position)) {
        OnTouchPress(position);
        return;
    }
    CancelHeld();
}

void MineralSourceUpgradeElement::OnTouchRelease(Point position) {
    const bool click = OnButton(position);
    CancelHeld();
    // The callback may close the window: it runs last.
    if (click && m_onButton) m_onButton(m_stage, position);
}

void MineralSourceUpgradeElement::CancelHeld() {
    m_pressed = false;
    // Chosen by the mode at this moment, so a button that turned from rubies to coins while held
    // returns to the coin frame.
    m_buttonFrame = m_coinMode ? kCoinFrame : kRubyFrame;
}

namespace {

class StageCells : public IMineUpgradeRowMaker {
public:
    std::unique_ptr<IMineUpgradeRow> MakeRow(const MineUpgradeRowSpec& spec) override {
        return std::make_unique<MineralSourceUpgradeElement>(spec);
    }
};

}  // namespace

IMineUpgradeRowMaker& MineUpgradeStageCells() {
    // One stateless maker, built at the first call and shared by callers.
    static StageCells cells;
    return cells;
}

}  // namespace game
