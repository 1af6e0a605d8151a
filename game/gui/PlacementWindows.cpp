#include "game/gui/PlacementWindows.h"

#include <algorithm>
#include <utility>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"
#include "game/gui/LayoutScreen.h"

namespace game {

namespace {

using L = PlacementLayouts;

class PlainMapTool : public CGui, public IMapToolWindow {
public:
    PlainMapTool(bool tablet, std::function<void()> onCancel)
        : CGui(tablet ? L::kMapToolTablet : L::kMapToolPhone, true, true, false, 3),
          m_onCancel(std::move(onCancel)) {
        SetOwnership(WindowOwnership::kOwner);
    }
    CGui* GetWindow() override { return this; }
    void SetHintText(const std::string& key) override { m_hint = key; }
    const std::string& GetHintText() const override { return m_hint; }
    void OnButtonClicked(int element) override {
        if (element == L::kToolCancel && m_onCancel) m_onCancel();
    }
    void RenderOverlay() override {
        const StringMgr* texts = StringMgr::GetInstance();
        if (GetLayout() == nullptr || texts == nullptr || m_hint.empty()) return;
        GetLayout()->DrawText(texts->GetString(kesto::String(m_hint.c_str())), L::kToolHint, 0.0f, 0.0f,
                              false, 0xFFFFFFFFu);
    }

private:
    std::function<void()> m_onCancel;
    std::string m_hint;
};

class PlainPlacementPanel : public CGui, public IPlacementPanel {
public:
    PlainPlacementPanel(int layout, PlacementButtonCallback onButton, bool rotateVisible, bool passBack)
        : CGui(layout, false, false, false, 3),
          m_onButton(std::move(onButton)),
          m_rotateVisible(rotateVisible),
          m_passBack(passBack) {
        SetOwnership(WindowOwnership::kOwner);
    }
    CGui* GetWindow() override { return this; }
    bool IsRotateShown() const override { return m_rotateVisible; }
    void Show() override {
        CGui::Show();
        if (GUILayout* layout = GetLayout()) {
            const int rotate = GetLayoutIndex() == L::kMove ? L::kMoveRotate : L::kPlaceRotate;
            layout->SetButtonVisible(rotate, m_rotateVisible);
            layout->SetElementEnabled(rotate, m_rotateVisible ? 1 : 0);
        }
    }
    void OnButtonClicked(int element) override {
        if (m_onButton) m_onButton(element, m_passBack);
    }
    // The panel's own elements sit right of its origin; it goes right of the
    // element, or left of it when that would leave the screen.
    void FollowElement(float left, float top, float right, float bottom, kesto::core::Vector2f) override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        const LayoutScreen& screen = LayoutScreen::Current();
        const float scale = layout->GetScale();
        const float width = kPanelWidth * scale;
        const float height = kPanelHeight * scale;
        float x = right;
        if (x + width > screen.width) x = left - width;
        float y = (top + bottom) * 0.5f - height * 0.5f;
        x = std::clamp(x, 0.0f, std::max(0.0f, screen.width - width));
        y = std::clamp(y, 0.0f, std::max(0.0f, screen.height - height));
        layout->RoundPosition(x, y);
    }

private:
    // The reference size of the panel layouts' buttons column.
    static constexpr float kPanelWidth = 80.0f;
    static constexpr float kPanelHeight = 224.0f;
    PlacementButtonCallback m_onButton;
    bool m_rotateVisible;
    bool m_passBack;
};

}  // namespace

std::unique_ptr<IMapToolWindow> PlainPlacementWindowFactory::MakeMapTool(bool tablet,
                                                                         std::function<void()> onCancel) {
    return std::make_unique<PlainMapTool>(tablet, std::move(onCancel));
}

std::unique_ptr<IPlacementPanel> PlainPlacementWindowFactory::MakePlacementPanel(
    int layout, PlacementButtonCallback onButton, bool rotateVisible, bool passBack) {
    return std::make_unique<PlainPlacementPanel>(layout, std::move(onButton), rotateVisible, passBack);
}

IPlacementWindowFactory& PlainPlacementWindows() {
    static PlainPlacementWindowFactory windows;
    return windows;
}

}  // namespace game
