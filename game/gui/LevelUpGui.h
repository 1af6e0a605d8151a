#pragma once
// CLevelUpGui: the level-up window, on the generic popup's layout (67): the
// title, the body with the reached level, the names of the shop items the
// level unlocks, and an OK button that runs the owner's callback. The
// window never closes itself: its owner (the level-up state) takes it off
// the window stack and deletes it. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/gui/Gui.h"

class CTemplateEntity;

namespace game {

class CLevelUpGui : public CGui {
public:
    static constexpr int kMaxItems = 3;

    CLevelUpGui(int level, std::string titleKey, std::string bodyKey, std::function<void()> onOk);

    // How many items follow; their slots are emptied.
    void SetItemCount(int count);
    // The item in slot `index` (below the count); `value` is kept for the
    // item's badge.
    void SetItem(const CTemplateEntity* item, int index, int value);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CTemplateEntity* GetItem(int index) const;
    int GetLevel() const { return m_level; }
    // The body as shown: the body text with the level, then the item names.
    std::string GetShownText() const;

    void Show() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    int m_level;
    std::string m_titleKey;
    std::string m_bodyKey;
    std::function<void()> m_onOk;
    std::vector<const CTemplateEntity*> m_items;
    std::vector<int> m_values;
};

}  // namespace game
