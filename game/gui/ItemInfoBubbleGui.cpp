/*
 * Shows one item's title and description in a small window that ends by timer, outside press,
 * button or back key. OpenRewardItemBubble looks up the texts and hands the new window to the
 * stack; Show claims the file-wide current pointer and restarts the timer. Touch handlers keep a
 * flag that Update reads to hold the timer still. Those endings go through CloseBubble, which
 * closes the window and gives up the pointer.
 */
#include "game/gui/ItemInfoBubbleGui.h"

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"

namespace game {

namespace w = layout_word;

namespace {

// Does not own the bubble. Show sets it; CloseBubble and the destructor clear it, but only while
// it still names their own object.
CItemInfoBubbleGui* g_current = nullptr;

}  // namespace

CItemInfoBubbleGui::CItemInfoBubbleGui(kesto::core::Vector2f position, std::string title,
                                       std::string description, std::string buttonText)
    : CGui(kLayout, false, false, false, kOrder),
      m_y(position.y),
      m_title(std::move(title)),
      m_description(std::move(description)),
      m_buttonText(std::move(buttonText)) {
    if (GUILayout* layout = GetLayout()) layout->RoundPosition(0.0f, m_y);
}

CItemInfoBubbleGui::~CItemInfoBubbleGui() {
    // The stack may delete a bubble that never ran CloseBubble, which would leave the pointer
    // dangling. The comparison protects a successor: if B was shown after A, deleting A must leave
    // B current.
    if (g_current == this) g_current = nullptr;
}

CItemInfoBubbleGui* CItemInfoBubbleGui::GetCurrent() {
    return g_current;
}

void CItemInfoBubbleGui::CloseBubble() {
    Close();
    if (g_current == this) g_current = nullptr;
}

bool CItemInfoBubbleGui::IsInsideBody(kesto::core::TVector2D<float> pos) const {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(kBody)) return false;
    float r[4];
    // The rectangle comes back as x, y, width and height, and its edges count as inside: {10, 20,
    // 100, 50} accepts x from 10 to 110 and y from 20 to 70.
    layout->GetScreenRect(layout->GetOffsetX() + static_cast<float>(layout->GetWord(kBody, kLayoutWordX)),
                          layout->GetOffsetY() + static_cast<float>(layout->GetWord(kBody, kLayoutWordY)),
                          static_cast<float>(layout->GetWord(kBody, w::kBoxWidth)),
                          static_cast<float>(layout->GetWord(kBody, w::kBoxHeight)),
                          layout->GetWord(kBody, w::kBoxAnchor), r);
    return r[0] <= pos.x && pos.x <= r[0] + r[2] && r[1] <= pos.y && pos.y <= r[1] + r[3];
}

TouchReceiver* CItemInfoBubbleGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    if (TouchReceiver* taken = CGui::OnTouchPress(touch, pos)) {
        m_touched = true;
        return taken;
    }
    if (IsInsideBody(pos)) {
        m_touched = true;
        return this;
    }
    // While one finger holds the bubble, a second press elsewhere does not close it.
    if (!m_touched) CloseBubble();
    return nullptr;
}

void CItemInfoBubbleGui::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    CGui::OnTouchDrag(touch, pos);
}

void CItemInfoBubbleGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    m_touched = false;
    CGui::OnTouchRelease(touch, pos);
}

void CItemInfoBubbleGui::OnTouchCancel(int touch) {
    m_touched = false;
    CGui::OnTouchCancel(touch);
}

bool CItemInfoBubbleGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) CloseBubble();
    return false;
}

void CItemInfoBubbleGui::Show() {
    m_openTime = 0;
    // Plain Close is enough here because the pointer is overwritten next. The test against this
    // keeps a repeated Show from closing its own window.
    if (g_current != nullptr && g_current != this) g_current->Close();
    g_current = this;
}

void CItemInfoBubbleGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // A touch pauses the count without resetting it: held at 3000 ms, the bubble closes 2001 ms
    // after release.
    if (m_touched) return;
    m_openTime += elapsedMs;
    if (m_openTime >= kOpenMillis) CloseBubble();
}

void CItemInfoBubbleGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(m_title, kTitle, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(m_description, kDescription, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(m_buttonText, kButtonText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

void CItemInfoBubbleGui::OnButtonClicked(int element) {
    if (element == kButton) CloseBubble();
}

CItemInfoBubbleGui* OpenRewardItemBubble(const GUILayout& layout, float x, float rowY,
                                         const CTemplateEntity& item) {
    constexpr int kReference = 54;
    // An empty key or an absent string manager gives an empty text, so the bubble still opens with
    // that line blank.
    const auto text = [](const std::string& key) {
        const StringMgr* texts = StringMgr::GetInstance();
        return texts != nullptr && !key.empty() ? texts->GetString(kesto::String(key.c_str()))
                                                : std::string();
    };
    // With rowY 100, an element Y of 20 and a height of 60, the bubble goes to 100 + 20 + 30 =
    // 150.
    const float y = rowY + static_cast<float>(layout.GetWord(kReference, kLayoutWordY)) +
                    static_cast<float>(layout.GetWord(kReference, w::kBoxHeight)) / 2.0f;
    auto* bubble = new CItemInfoBubbleGui(kesto::core::Vector2f(x, y), text(item.GetTextId()),
                                          text(item.GetString6()), text("STR_BUT_OK"));
    GUIStack::GetInstance()->AddGui(bubble);
    return bubble;
}

}  // namespace game
