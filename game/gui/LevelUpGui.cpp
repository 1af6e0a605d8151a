#include "game/gui/LevelUpGui.h"

#include <utility>

#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/PopupGui.h"

namespace game {

namespace {

std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : key;
}

// The first "%d" of `text` becomes the level.
std::string WithLevel(std::string text, int level) {
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(level));
    return text;
}

}  // namespace

CLevelUpGui::CLevelUpGui(int level, std::string titleKey, std::string bodyKey, std::function<void()> onOk)
    : CGui(CPopupGui::kLayout, true, false, true, 5),
      m_level(level),
      m_titleKey(std::move(titleKey)),
      m_bodyKey(std::move(bodyKey)),
      m_onOk(std::move(onOk)) {}

void CLevelUpGui::SetItemCount(int count) {
    const std::size_t size = count < 0 ? 0 : count > kMaxItems ? kMaxItems : static_cast<std::size_t>(count);
    m_items.assign(size, nullptr);
    m_values.assign(size, 0);
}

void CLevelUpGui::SetItem(const CTemplateEntity* item, int index, int value) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_items.size()) return;
    m_items[static_cast<std::size_t>(index)] = item;
    m_values[static_cast<std::size_t>(index)] = value;
}

const CTemplateEntity* CLevelUpGui::GetItem(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size()
               ? m_items[static_cast<std::size_t>(index)]
               : nullptr;
}

std::string CLevelUpGui::GetShownText() const {
    std::string text = Text(m_titleKey) + "\n" + WithLevel(Text(m_bodyKey), m_level);
    for (const CTemplateEntity* item : m_items)
        if (item != nullptr) text += "\n" + Text(item->GetTextId());
    return text;
}

void CLevelUpGui::Show() {
    CGui::Show();
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->ResetAndRebuildZones();
    for (int element :
         {CPopupGui::kCoinIcon, CPopupGui::kRubyIcon, CPopupGui::kFirstZone, CPopupGui::kSecondZone})
        layout->SetElementShown(element, false);
    layout->SetElementShown(CPopupGui::kSingleZone, true);
}

void CLevelUpGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(GetShownText(), CPopupGui::kText, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    layout->DrawText(Text("STR_BUT_OK"), CPopupGui::kSingleCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
}

void CLevelUpGui::OnButtonClicked(int element) {
    if (element == CPopupGui::kSingleZone && m_onOk) m_onOk();
}

bool CLevelUpGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack && m_onOk) m_onOk();
    return true;
}

}  // namespace game
