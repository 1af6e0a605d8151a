#pragma once
// BuildingUpgradeGui: the mine upgrade window (layout 40, modal). It lists
// the mine as it stands and its upgrade levels as rows of a scrolling list
// (the session's mine upgrade rows) and turns a released button of the
// level being worked toward into a payment: a finished upgrade is completed
// with coins (short of coins, the stock popup offers the rest for rubies),
// a running one is finished with rubies. The chosen level's data goes to
// the owner's upgrade callback; the window never changes the mine, whose
// progress and row states its owner feeds it. Its payment popups answer it
// only while it is open: closing takes them down. The close button, the
// back key and a press outside the panel close it with the close sound and
// the close callback. Its owner deletes it. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "game/gui/Gui.h"
#include "game/gui/PopupManager.h"

class CMineralSourceUpgradeEntity;
class CTemplateEntity;

namespace game {

class GUIScrollArea;
class IMineUpgradeRow;
struct Session;

class BuildingUpgradeGui : public CGui {
public:
    static constexpr int kLayout = 40;
    // Layout elements.
    static constexpr int kBackShown = 6, kBackShown2 = 7, kForwardShown = 8, kForwardShown2 = 9, kFrame = 15,
                         kTitle = 26, kCloseButton = 27, kForwardArrow = 28, kBackArrow = 29, kCell = 30,
                         kTabletCell = 31, kFirstReference = 34, kSecondReference = 35, kClip = 36,
                         kPanel = 39;
    static constexpr const char* kTitleKey = "STR_UI_MINE_UPGRADE_BAR";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";
    static constexpr int kCoinsEvent = 13062;
    static constexpr int kRubiesEvent = 13063;

    using UpgradeCallback = std::function<void(const CMineralSourceUpgradeEntity* data)>;

    // Row 0 and `upgradeCount` upgrade rows from `session`'s row maker; the
    // popups and payments go through `session`, which outlives the window.
    // `ready`: the mine's finished upgrade waits for coins; `currentLevel`:
    // the level whose upgrade is offered (the mine's level + 1).
    BuildingUpgradeGui(Session& session, const CTemplateEntity* mine, int upgradeCount, bool ready,
                       int currentLevel, UpgradeCallback upgraded, std::function<void()> closed);
    ~BuildingUpgradeGui() override;

    // Upgrade row k gets state 0 when k is `ready`, 1 below, 2 above.
    void SetRowStates(int ready);
    // The progress bar of the current level's row.
    void SetProgress(int value);
    // A row's released button: -1 the mine's row, else the upgrade row.
    void OnUpgradeClicked(int index, kesto::core::TVector2D<float> position);

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    bool OnKeyRelease(int key) override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // Row 0 the mine's, 1 to the upgrade count the upgrades.
    IMineUpgradeRow& GetRow(int row) const { return *m_rows[static_cast<std::size_t>(row)]; }
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    GUIScrollArea& GetList() const { return *m_list; }
    int GetCurrentLevel() const { return m_currentLevel; }
    // The payment popups still up.
    const std::vector<CGui*>& GetPopups() const { return m_popups->GetPopups(); }

private:
    void PayWithCoins(int index);
    void CloseWindow();
    void Track(int event, const std::vector<std::int64_t>& values) const;
    // The answers of a popup reach the window only while it is open.
    std::function<void()> WhileOpen(std::function<void()> action) const;

    Session& m_session;
    std::unique_ptr<CPopupManager<CGui>> m_popups;
    UpgradeCallback m_upgraded;
    std::function<void()> m_closed;
    bool m_pressedOutside = false;
    std::unique_ptr<GUIScrollArea> m_list;
    std::vector<std::unique_ptr<IMineUpgradeRow>> m_rows;
    const CTemplateEntity* m_mine;
    int m_upgradeCount;
    int m_currentLevel;
    // The row holding the current touch; -1 none.
    int m_heldRow = -1;
    std::shared_ptr<bool> m_open = std::make_shared<bool>(true);
};

}  // namespace game
