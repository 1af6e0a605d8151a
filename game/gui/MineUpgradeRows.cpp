/*
 * Draws one row of the mine upgrade window with plain colour boxes and text, and turns a click on
 * its price button into the spec's callback. The spec's index and current level decide whether a
 * row starts done, worked toward or locked; a negative index is the mine itself. A row draws
 * through the layout in its spec, shifting or resizing elements for a single draw and putting them
 * back, so the order of steps inside Render matters. Touches run press, drag, release.
 */
#include "game/gui/MineUpgradeRows.h"

#include <algorithm>
#include <memory>
#include <string>

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/gui/GUILayout.h"
#include "game/gui/format/LayoutFile.h"

namespace game {

namespace {

using L = PlainMineRowLayout;
using Point = kesto::core::TVector2D<float>;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kColourWidthWord = 5;

std::string Text(const char* key) {
    return GetTextOrKey(key);
}

// "Level N" of an upgrade level, counted from 1.
std::string LevelName(int level) {
    return FillNumbers(Text("STR_UI_LEVEL"), {level + 1});
}

class PlainMineRow : public IMineUpgradeRow {
public:
    // With current level 1, rows -1 and 0 start done, row 1 starts finished if the spec is ready
    // and not yet otherwise, and row 2 starts not yet. Only rows from 0 up with a mine look up
    // upgrade data, so m_data can stay null.
    explicit PlainMineRow(const MineUpgradeRowSpec& spec) : m_spec(spec) {
        if (spec.index >= 0 && spec.mine != nullptr) {
            if (const auto* table = MineralSourceUpgradeDataTemplateManager::GetInstance())
                m_data = table->GetUpgradeData(spec.index, spec.mine->GetId());
        }
        if (spec.index < spec.currentLevel) {
            m_state = kDone;
        } else if (spec.index == spec.currentLevel && spec.ready) {
            m_state = kFinished;
        } else {
            m_state = kNotYet;
        }
    }

    void SetOffset(Point offset) override { m_offset = offset; }
    void Update(int) override {}
    void SetState(int state) override { m_state = state; }
    int GetState() const override { return m_state; }
    void SetProgress(int value) override { m_progress = value; }
    int GetProgress() const override { return m_progress; }
    const CMineralSourceUpgradeEntity* GetUpgradeData() const override { return m_data.get(); }
    bool IsCoinMode() const override { return m_state == kFinished && HasButton(); }
    bool IsHeld() const override { return m_held; }
    void CancelHeld() override {
        m_held = false;
        m_pressed = false;
    }

    bool OnTouchPress(Point position) override {
        // A button scrolled out of the list's view takes no press.
        if (!HasButton() || !OnButton(position) || !InsideList()) return false;
        // m_pressed remembers that the touch began on this button, while m_held follows the
        // finger, so sliding off only lifts the button and sliding back holds it again.
        m_pressed = true;
        m_held = true;
        return true;
    }
    void OnTouchDrag(Point position) override {
        if (m_pressed) m_held = OnButton(position);
    }
    void OnTouchRelease(Point position) override {
        // Read before CancelHeld, which clears m_pressed; afterwards no release would count as a
        // click.
        const bool click = m_pressed && OnButton(position);
        CancelHeld();
        // The callback may close the window: it runs last.
        if (click && m_spec.clicked) m_spec.clicked(m_spec.index, position);
    }

    void Render() override {
        GUILayout* layout = m_spec.layout;
        if (layout == nullptr || !InsideList()) return;
        const bool mineRow = m_spec.index < 0;
        const bool worked = m_spec.index == m_spec.currentLevel;
        Box(mineRow || worked ? L::kRow : (m_state == kDone ? L::kDoneRow : L::kLockedRow));
        DrawText(Name(), L::kName);
        if (mineRow) {
            // The current level is the one being worked toward, so the mine stands one below it:
            // with 2 current, LevelName(1) fills in 2.
            DrawText(LevelName(m_spec.currentLevel - 1), L::kStatus);
            return;
        }
        if (m_state == kDone) {
            DrawText(Text("STR_UI_MINE_COMPLETED"), L::kStatus);
            return;
        }
        if (!worked) {
            DrawText(Text("STR_UI_MINE_LOCKED") + " - " + Text("STR_UI_MINE_REQUIRES") + " " +
                         LevelName(m_spec.index - 1),
                     L::kStatus);
            return;
        }
        const int target = m_data != nullptr ? m_data->GetUpgradeTarget() : 0;
        const bool coins = IsCoinMode();
        // The count is capped at the target, so 12 deliveries toward 10 read as 10/10.
        const std::string count = FormatNumber(std::min(m_progress, target)) + "/" + FormatNumber(target);
        DrawText(coins ? count : Text("STR_UI_MINE_UPGRADE_BAR") + " " + count, L::kStatus);
        Box(L::kBarBack);
        // The fill is drawn by shrinking its element for one draw: width 200 at 3 of 4 becomes
        // 150. The full width must be written back, or the next draw would start from the shrunken
        // one. A target of 0 draws a full bar.
        const int width = layout->GetWord(L::kBarFill, kColourWidthWord);
        const float part =
            target > 0 ? std::clamp(static_cast<float>(m_progress) / target, 0.0f, 1.0f) : 1.0f;
        layout->SetWord(L::kBarFill, kColourWidthWord, static_cast<int>(static_cast<float>(width) * part));
        Box(L::kBarFill);
        layout->SetWord(L::kBarFill, kColourWidthWord, width);
        Box(m_held ? L::kButtonHeld : (coins ? L::kCoinButton : L::kRubyButton));
        DrawText(Text("STR_UI_MINE_UPGRADE_FOR"), L::kCaption);
        const int price = m_data == nullptr
                              ? 0
                              : (coins ? m_data->GetUpgradePrice() : m_data->GetAlternativeUpgradePrice());
        DrawText(FormatNumber(price), L::kPrice);
    }

private:
    // Only the level being worked toward has a button.
    bool HasButton() const {
        return m_spec.index >= 0 && m_spec.index == m_spec.currentLevel && m_state != kDone;
    }
    bool OnButton(Point position) const {
        float r[4];
        return m_spec.layout != nullptr &&
               m_spec.layout->GetElementRect(L::kButtonArea, m_offset.x, m_offset.y, r) &&
               position.x >= r[0] && position.x <= r[0] + r[2] && position.y >= r[1] &&
               position.y <= r[1] + r[3];
    }
    bool InsideList() const {
        float cell[4];
        float clip[4];
        // Dereferenced without a test: Render checks the layout first, and OnTouchPress gets here
        // only after OnButton has found one.
        const GUILayout& layout = *m_spec.layout;
        if (!layout.GetElementRect(L::kRow, m_offset.x, m_offset.y, cell) ||
            !layout.GetElementRect(L::kClip, clip))
            return false;
        constexpr float kSlack = 1.0f;
        // The whole cell must fit, give or take one unit: in a list from 100 to 400, a cell from
        // 99 to 179 draws and one from 98 to 178 does not.
        return cell[1] >= clip[1] - kSlack && cell[1] + cell[3] <= clip[1] + clip[3] + kSlack;
    }
    std::string Name() const {
        if (m_spec.index >= 0) return LevelName(m_spec.index);
        const CTemplateEntity* mine = m_spec.mine;
        if (mine == nullptr) return std::string();
        return !mine->GetTextId().empty() ? Text(mine->GetTextId().c_str()) : mine->GetName();
    }
    void Box(int element) {
        GUILayout& layout = *m_spec.layout;
        // The element is moved to the row and back, since the next draw again expects it at the
        // first item's place.
        layout.OffsetElement(element, m_offset.x, m_offset.y);
        layout.RenderColourBox(element);
        layout.OffsetElement(element, -m_offset.x, -m_offset.y);
    }
    void DrawText(const std::string& text, int element) {
        m_spec.layout->DrawText(text, element, m_offset.x, m_offset.y, false, kWhite);
    }

    MineUpgradeRowSpec m_spec;
    // Null for the mine's own row or when the manager gives no entry; Render then uses a target
    // and price of 0.
    std::shared_ptr<CMineralSourceUpgradeEntity> m_data;
    Point m_offset{0.0f, 0.0f};
    int m_state = kNotYet;
    int m_progress = 0;
    bool m_pressed = false;
    bool m_held = false;
};

class PlainRows : public IMineUpgradeRowMaker {
public:
    std::unique_ptr<IMineUpgradeRow> MakeRow(const MineUpgradeRowSpec& spec) override {
        return std::make_unique<PlainMineRow>(spec);
    }
};

}  // namespace

IMineUpgradeRowMaker& PlainMineUpgradeRows() {
    static PlainRows rows;
    return rows;
}

}  // namespace game
