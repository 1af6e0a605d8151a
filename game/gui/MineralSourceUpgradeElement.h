#pragma once
// MineralSourceUpgradeElement: one stage cell of the mine upgrade window
// (contracts/MineUpgradeRows.h), drawn from layout 40's template elements at
// the cell's offset in the list. A cell is in progress (the stage the mine
// works toward: its deliveries on a progress bar when it was so when made,
// and a price button that reports its release), completed or locked; the
// first cell stands for the mine as built. The template elements are hidden
// from the layout's own drawing. The session's maker makes them.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/contracts/MineUpgradeRows.h"

namespace game {

class CProgressBar;
class SpritePlayer;

class MineralSourceUpgradeElement : public IMineUpgradeRow {
public:
    // Layout 40's cell elements.
    static constexpr int kCompletedBack = 1, kProgressBack = 2, kLockedBack = 3, kButton = 10, kLock = 14,
                         kName = 16, kPrice = 18, kPriceCaption = 19, kCompletedText = 20, kLockedText = 21,
                         kRequiresText = 22, kPreviousName = 23, kRequiredValue = 24, kProgressText = 25,
                         kButtonZone = 32, kPicture = 38, kBarPlace = 40;
    static constexpr int kList = 36;
    // Frames of the three backgrounds (in progress, completed, locked).
    static constexpr std::array<int, 3> kLastStageFrames{155, 156, 157};
    static constexpr std::array<int, 3> kStageFrames{166, 167, 168};
    static constexpr int kRubyFrame = 158, kRubyHeldFrame = 159, kCoinFrame = 294, kCoinHeldFrame = 295;
    // The sprite slots of layout 40's cell sprites: the production icons
    // (backgrounds and lock) and the shop's sheet (the button).
    static constexpr int kIconSlot = 34, kButtonSlot = 1;

    explicit MineralSourceUpgradeElement(const MineUpgradeRowSpec& spec);
    ~MineralSourceUpgradeElement() override;

    void SetOffset(kesto::core::TVector2D<float> offset) override { m_offset = offset; }
    void Render() override;
    void Update(int elapsedMs) override;
    void SetState(int state) override;
    int GetState() const override { return m_state; }
    void SetProgress(int value) override;
    int GetProgress() const override { return m_progress; }
    bool OnTouchPress(kesto::core::TVector2D<float> position) override;
    void OnTouchDrag(kesto::core::TVector2D<float> position) override;
    void OnTouchRelease(kesto::core::TVector2D<float> position) override;
    void CancelHeld() override;
    const CMineralSourceUpgradeEntity* GetUpgradeData() const override { return m_upgradeData.get(); }
    bool IsCoinMode() const override { return m_coinMode; }
    bool IsHeld() const override { return m_pressed; }

    int GetStage() const { return m_stage; }
    int GetButtonFrame() const { return m_buttonFrame; }
    bool HasProgressBar() const { return m_progressBar != nullptr; }
    // The texts the cell draws in its state, in order, as (element, text).
    std::vector<std::pair<int, std::string>> GetTexts() const;

private:
    void HideTemplateElements() const;
    bool OnButton(kesto::core::TVector2D<float> position) const;
    std::string ProgressText() const;

    GUILayout* m_layout;
    int m_state = kNotYet;
    int m_stage;
    std::shared_ptr<CMineralSourceUpgradeEntity> m_upgradeData;
    std::unique_ptr<SpritePlayer> m_picture;
    kesto::core::TVector2D<float> m_offset{0.0f, 0.0f};
    bool m_coinMode;
    std::unique_ptr<CProgressBar> m_progressBar;
    int m_progress = 0;
    bool m_isLastStage;
    int m_buttonFrame;
    std::function<void(int index, kesto::core::TVector2D<float> position)> m_onButton;
    bool m_pressed = false;
    // The texts that do not change: name, previous name, price, requirement.
    std::string m_name;
    std::string m_previousName;
    std::string m_price;
    std::string m_requirement;
};

// The one maker of stage cells.
IMineUpgradeRowMaker& MineUpgradeStageCells();

}  // namespace game
