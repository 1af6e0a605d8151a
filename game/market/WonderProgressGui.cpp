/*
 * Shows a wonder's requirements in a banner that slides in, waits and closes by itself.
 * CWonderBanner either restarts the banner already on the window stack or builds a new one and
 * gives it to the stack. Refresh turns the wonder's required templates into slots and icons,
 * Update moves and times them, and RenderOverlay draws what Refresh counted.
 */
#include "game/market/WonderProgressGui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/market/WonderRequirementsGui.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// pi / 1000 as a single-precision float: the slide's cosine over 500 ms.
constexpr float kSlideFactor = 0.0031415929f;

}  // namespace

CWonderProgressGui::CWonderProgressGui(const CWonderTemplateEntity& wonder)
    : CGui(kLayout, false, false, false, 0), m_wonder(&wonder) {
    if (GUILayout* layout = GetLayout()) {
        // Starts one full width to the left of its resting place at x 0, where Update takes it.
        m_x = -SlideWidth();
        m_y =
            (layout->GetOffsetX() + static_cast<float>(layout->GetWord(kSlideWidth, kLayoutWordX)) + 100.0f) *
            layout->GetScale();
        layout->RoundPosition(m_x, m_y);
    }
    Refresh();
}

// Defined here because the header only forward-declares SpritePlayer, and destroying the
// unique_ptrs in m_icons needs the complete type.
CWonderProgressGui::~CWonderProgressGui() = default;

float CWonderProgressGui::SlideWidth() const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(kSlideWidth)) return 0.0f;
    return static_cast<float>(layout->GetWord(kSlideWidth, layout_word::kBoxWidth)) * layout->GetScale();
}

// Rebuilds the slots from the start. Requirements the market does not know take no slot, so the
// used ones stay contiguous; m_built beyond m_slotCount may hold old counts and must not be read.
void CWonderProgressGui::Refresh() {
    m_icons.clear();
    m_slotCount = 0;
    const CMarket* market = CMarket::GetInstance();
    for (int required : m_wonder->m_wonderIntList1) {
        // The cap keeps m_built in bounds and the element numbers inside their ranges of ten:
        // icons use 32 to 41, and 42 is already kSlideWidth.
        if (m_slotCount >= kSlots) break;
        const CMarketElement* entry = market != nullptr ? market->FindElementByTemplateId(required) : nullptr;
        if (entry == nullptr) continue;
        if (auto icon = MakeShopSpritePlayer(*entry->GetTemplate())) {
            const int element = kRequirementIcon + m_slotCount;
            if (GetLayout() != nullptr && GetLayout()->IsElement(element))
                FitIntoElement(*GetLayout(), element, *icon);
            // A slot may lack an icon, so positions in m_icons need not match slot numbers.
            m_icons.push_back(std::move(icon));
        }
        m_built[m_slotCount] = CWonderRequirementsGui::CountBuilt(required);
        ++m_slotCount;
    }
}

void CWonderProgressGui::Restart(const CWonderTemplateEntity& wonder, int /*count*/) {
    m_wonder = &wonder;
    // Equals what a new banner has left once it has slid in: 3500 - 500 ms.
    m_displayLeft = kRestartDisplayMs;
    Refresh();
}

void CWonderProgressGui::Update(int elapsedMs) {
    const float before = m_x;
    if (m_slideLeft > 0) {
        m_slideLeft = std::max(0, m_slideLeft - elapsedMs);
        // Eases out, fast at first and slowing to a stop. For a width of 200, 500 ms left gives
        // -200, 250 ms gives about -59 and 0 ms gives 0.
        m_x = SlideWidth() * (std::cos(static_cast<float>(m_slideLeft) * kSlideFactor) - 1.0f);
        if (GUILayout* layout = GetLayout()) layout->RoundPosition(m_x, m_y);
    }
    CGui::Update(elapsedMs);
    const float scale = GetLayout() != nullptr ? GetLayout()->GetScale() : 1.0f;
    for (const auto& icon : m_icons) {
        // The icons are separate sprites that do not follow the layout, so they are moved by this
        // frame's change in m_x.
        icon->x += (m_x - before) * scale;
        icon->Update(elapsedMs);
    }
    m_displayLeft -= elapsedMs;
    // Close comes last because the stack owns the banner and may delete it as it leaves; no member
    // is used afterwards.
    if (m_displayLeft <= 0) Close();
}

void CWonderProgressGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t colour = ApplyFade(kWhite);
    const StringMgr* texts = StringMgr::GetInstance();
    layout->DrawText(texts != nullptr ? texts->GetString(kesto::String(m_wonder->GetTextId().c_str())) : "",
                     kName, 0.0f, 0.0f, false, colour);
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_built[i] > 0) layout->RenderSpriteElement(kBuiltA + i, 0.0f, 0.0f, colour);
    }
    // Drawn between the two built sprites, so kBuiltA lies beneath the icon and kBuiltB on top of
    // it.
    for (const auto& icon : m_icons) icon->Draw();
    // Fills the rest of the row: with three requirements, slots 3 to 9 draw elements 24 to 30.
    for (int i = m_slotCount; i < kSlots; ++i)
        layout->RenderSpriteElement(kEmptySlot + i, 0.0f, 0.0f, colour);
    for (int i = 0; i < m_slotCount; ++i) {
        if (m_built[i] > 0) layout->RenderSpriteElement(kBuiltB + i, 0.0f, 0.0f, colour);
    }
}

bool CWonderBanner::RestartShown(const CWonderTemplateEntity& wonder) {
    if (!GUIStack::HasInstance()) return false;
    // The cast gives null both when no window has this layout and when the one found is of another
    // class; false then tells the caller that nothing was restarted.
    auto* banner = dynamic_cast<CWonderProgressGui*>(
        GUIStack::GetInstance()->FindGuiByLayout(CWonderProgressGui::kLayout));
    if (banner == nullptr) return false;
    banner->Restart(wonder, 0);
    return true;
}

void CWonderBanner::Show(const CWonderTemplateEntity& wonder) {
    auto banner = std::make_unique<CWonderProgressGui>(wonder);
    // Without its layout the banner is dropped here, still owned by the unique_ptr, and never
    // reaches the stack.
    if (banner->GetLayout() == nullptr) return;
    // Nobody else keeps it: the stack deletes it whenever it leaves.
    banner->SetOwnership(WindowOwnership::kStack);
    GUIStack::GetInstance()->AddGui(banner.release());
}

}  // namespace game
