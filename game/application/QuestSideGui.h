#pragma once
// CQuestSideGui: the strip of quest icons at the side of the town screen:
// one icon per active quest of the quest manager, then one per active
// downloaded quest in the order of their id texts. The list scrolls when it
// holds more icons than fit; a tap opens the quest (the details window for
// a seen quest, the quest's introduction for an unseen one, the "missed the
// train" popup when its shop items are gone; a downloaded quest through its
// giver on the town map). The game owns the one strip for the run; the
// HUD's quests button puts it on the window stack and takes it off
// (the town HUD services' quest list). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/application/QuestScreenServices.h"
#include "game/gui/Gui.h"

namespace game {

class GUIScrollArea;
class SpritePlayer;

class CQuestSideGui : public CGui {
public:
    // The screen class's column of element numbers and frames.
    struct Setup {
        int layout = 69;
        int backgroundFrames[3] = {18, 19, 20};
        int listViews[3] = {9, 8, 7};
        int firstCells[3] = {4, 3, 6};
        int nextCells[3] = {5, 4, 3};
        int alignment = 2;
        int overlay = 2;
        int indicator = 1;
    };
    static constexpr int kBackground = 0;
    static constexpr std::uint32_t kPressedColour = 0xFF999999u;
    static constexpr int kFallbackFrame = 74;

    // 1: the tablet's column; any other value the phones'.
    static void SetupForScreen(int tablet);
    static const Setup& GetSetup();

    explicit CQuestSideGui(QuestScreenServices services);
    ~CQuestSideGui() override;

    // Rebuilds the icons and the list from the two quest managers.
    void RefreshQuests();
    // Active quests plus active downloaded quests, counted afresh.
    int GetQuestCount() const;
    int GetIconCount() const { return static_cast<int>(m_icons.size()); }
    // The icon of list item `index` (null when out of range).
    const SpritePlayer* GetIcon(int index) const;
    int GetPressedItem() const { return m_pressedItem; }
    int GetListView() const { return m_listView; }
    GUIScrollArea* GetScrollArea() const { return m_scrollArea.get(); }

    void OnItemPressed(int item) { m_pressedItem = item; }
    void OnReleased() { m_pressedItem = -1; }
    void OnItemClicked(int item);

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;

private:
    QuestScreenServices m_services;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    std::unique_ptr<GUIScrollArea> m_scrollArea;
    int m_pressedItem = -1;
    int m_listView = 0;
    int m_firstCell = 0;
};

}  // namespace game
