#pragma once
// CCommunityBuildingPopupGui: the popup between a community building's last
// construction step and its inauguration (layout 4). Beside a citizen's
// portrait it shows the building's name and text and up to three required
// inventory items, each with the owned and the required count, a check mark
// when the player owns enough and an ask button when not. With every row
// satisfied the finish button takes the required items and finishes the
// building; otherwise it can be finished at once for rubies or for coins
// (the template's price, or the items' unit prices times their counts).
// Closing finishes nothing: it runs the close callback. The counts are read
// when it opens. The window stack owns it. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"

class CCommunityBuildingTemplateEntity;
class CInventoryItemsTemplateEntity;

namespace game {

class SpritePlayer;

class CCommunityBuildingPopupGui : public CGui {
public:
    using Callback = std::function<void()>;

    static constexpr int kLayout = 4;
    static constexpr int kOrder = 3;
    static constexpr int kRows = 3;
    // The panel's sprite slot and its frames for three, two and fewer rows.
    static constexpr int kPanelSlot = 1;
    static constexpr int kThreeRowsFrame = 97, kTwoRowsFrame = 98, kOneRowFrame = 99;
    // Layout elements.
    static constexpr int kPanel = 0, kFinishArt = 2, kPortraitCover = 21, kTitle = 22, kName = 23, kText = 24,
                         kRubiesPrice = 27, kRubiesCaption = 28, kCoinsPrice = 31, kCoinsCaption = 32,
                         kFinishCaption = 38, kFinishZone = 39, kCloseZone = 40, kRubiesZone = 41,
                         kCoinsZone = 42, kPortraitBox = 49;
    static constexpr int kAskArt[kRows] = {9, 14, 16};
    static constexpr int kCheckMark[kRows] = {18, 19, 20};
    static constexpr int kItemText[kRows] = {25, 29, 33};
    static constexpr int kCountText[kRows] = {26, 30, 34};
    static constexpr int kAskCaption[kRows] = {35, 36, 37};
    static constexpr int kAskZone[kRows] = {43, 44, 45};
    static constexpr int kIconBox[kRows] = {46, 47, 48};

    // A new popup for the template, on the window stack (which owns it). (Named
    // apart from CGui::Show, which it would hide.)
    static CCommunityBuildingPopupGui* Open(const CCommunityBuildingTemplateEntity* buildingTemplate,
                                            const std::string& text, Callback onClose, Callback onFinish,
                                            bool opaque);
    CCommunityBuildingPopupGui(const CCommunityBuildingTemplateEntity* buildingTemplate,
                               const std::string& text, Callback onClose, Callback onFinish, bool opaque);
    ~CCommunityBuildingPopupGui() override;

    // The player owns at least the row's required count (row 0 to 2).
    bool IsRowSatisfied(int row) const;
    // Recomputes whether every row is satisfied, and the buttons with it.
    bool UpdateCompletion();
    // Forces the state (after a payment).
    void SetComplete(bool complete);

    bool IsComplete() const { return m_complete; }
    bool IsPaid() const { return m_paid; }
    int GetRowCount() const { return m_rowCount; }
    int GetRubiesPrice() const { return m_rubiesPrice; }
    int GetCoinsPrice() const { return m_coinsPrice; }
    const std::string& GetCountText(int row) const { return m_countTexts[static_cast<std::size_t>(row)]; }
    // The required count and item id of a row (0 for a missing row).
    int GetRequiredCount(int row) const;
    int GetRequiredItemId(int row) const;

    void Update(int elapsedMs) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

private:
    void FitPanel();
    void FillRows();
    void ShowBottomButtons(bool complete);
    void PayAndFinish(int moneyType, int price);

    std::string m_text;
    Callback m_onClose;
    Callback m_onFinish;
    const CCommunityBuildingTemplateEntity* m_template;
    std::array<std::unique_ptr<SpritePlayer>, kRows> m_itemIcons;
    std::array<std::shared_ptr<CInventoryItemsTemplateEntity>, kRows> m_itemTemplates;
    std::array<int, kRows> m_owned{};
    std::array<std::string, kRows> m_countTexts;
    int m_rubiesPrice = 0;
    int m_coinsPrice = 0;
    bool m_complete = false;
    int m_rowCount = 0;
    std::unique_ptr<SpritePlayer> m_portrait;
    bool m_paid = false;
};

}  // namespace game
