/*
 * Builds the two windows the placement tool shows over the map: a hint with a cancel button, and a
 * button bar that stays next to the element being placed. The factory hands both out as interface
 * pointers, so the concrete classes stay private to this unit. Neither window carries out a press
 * itself: it runs the callback given at construction, and an empty callback makes the press do
 * nothing. The caller owns each window through its unique_ptr.
 */
#include "game/gui/PlacementWindows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/LayoutScreen.h"

namespace game {

namespace {

using L = PlacementLayouts;

// CMapToolGui: the hint and the cancel button over the map while a tool
// runs. The back key cancels too; neither does anything at tutorial step 3.
class CMapToolGui : public CGui, public IMapToolWindow {
public:
    static constexpr int kTutorialStepWithoutCancel = 3;
    static constexpr int kBackKey = 4;
    static constexpr int kRussian = 9;
    static constexpr float kRussianLift = 7.0f;

    CMapToolGui(bool tablet, std::function<void()> onCancel)
        : CGui(tablet ? L::kMapToolTablet : L::kMapToolPhone, true, true, false, 3),
          m_onCancel(std::move(onCancel)) {
        // The factory's unique_ptr deletes this window, so it must not be marked as belonging to
        // the window stack.
        SetOwnership(WindowOwnership::kOwner);
    }
    CGui* GetWindow() override { return this; }
    void SetHintText(const std::string& key) override {
        m_hint = key;
        m_hasHint = true;
    }
    const std::string& GetHintText() const override { return m_hint; }
    // Every showing starts afresh: an overlay shown again after a hide is not left closed.
    void Show() override { CGui::Show(); }
    void OnButtonClicked(int element) override {
        if (GUIStack::GetInstance()->GetSession().playerQueries.GetTutorialStep() ==
            kTutorialStepWithoutCancel)
            return;
        if (element == L::kToolCancel && m_onCancel) m_onCancel();
    }
    bool OnKeyRelease(int key) override {
        // Key 4 returns true even at tutorial step 3, where the cancel itself does nothing.
        if (key == kBackKey) OnButtonClicked(L::kToolCancel);
        return key == kBackKey;
    }
    void RenderOverlay() override {
        const StringMgr* texts = StringMgr::GetInstance();
        GUILayout* layout = GetLayout();
        if (layout == nullptr || texts == nullptr || !m_hasHint) return;
        // Only language 9 on a screen up to 624 wide (1.3 times 480) draws the hint 7 units
        // higher.
        const bool lift = texts->GetLanguage() == kRussian && LayoutScreen::Current().width / 480.0f <= 1.3f;
        layout->DrawText(texts->GetString(kesto::String(m_hint.c_str())), L::kToolHint, 0.0f,
                         lift ? -kRussianLift : 0.0f, false, 0xFFFFFFFFu);
    }

private:
    std::function<void()> m_onCancel;
    std::string m_hint;
    // False until the first SetHintText, which keeps RenderOverlay from looking up a key nobody
    // has set.
    bool m_hasHint = false;
};

// CPlaceElementGui: the button bar that follows an element being placed or
// moved; every released button goes to the owner with the flag it was made with.
class CPlaceElementGui : public CGui, public IPlacementPanel {
public:
    static constexpr float kMarginUnits = 25.0f;

    CPlaceElementGui(int layout, PlacementButtonCallback onButton, bool rotateVisible, bool passBack)
        : CGui(layout, false, false, false, 3),
          m_onButton(std::move(onButton)),
          m_rotateVisible(rotateVisible),
          m_passBack(passBack) {
        SetOwnership(WindowOwnership::kOwner);
        // 25 layout units in whole screen pixels, worked out once: a scale of 1.5 gives 37.
        // Without a layout the margin is 0.
        m_margin = GetLayout() != nullptr ? static_cast<int>(GetLayout()->GetScale() * kMarginUnits) : 0;
    }
    ~CPlaceElementGui() override { m_onButton = nullptr; }
    CGui* GetWindow() override { return this; }
    bool IsRotateShown() const override { return m_rotateVisible; }
    void Show() override {
        CGui::Show();
        GUILayout* layout = GetLayout();
        const int index = GetLayoutIndex();
        if (layout == nullptr || (index != L::kMove && index != L::kPlace)) return;
        // The rotate button has its own element number on each of these two layouts. It is hidden
        // and disabled together, again at each showing.
        const int rotate = index == L::kMove ? L::kMoveRotate : L::kPlaceRotate;
        layout->SetButtonVisible(rotate, m_rotateVisible);
        layout->SetElementEnabled(rotate, m_rotateVisible ? 1 : 0);
    }
    void OnButtonClicked(int element) override {
        if (m_onButton) m_onButton(element, m_passBack);
    }
    // Above the element, or below it when there is no room above; centred on
    // the element's anchor, on even pixels.
    void FollowElement(float, float top, float, float bottom, kesto::core::Vector2f point) override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        const float scale = layout->GetScale();
        const bool highRes = LayoutScreen::Current().width / 480.0f > 1.3f;
        const float screenHeight = LayoutScreen::Current().height;
        const int type = layout->GetType(0);
        // The height word is read only for these element types; for others the height counts as 0
        // and the bar is centred on the element's top edge.
        const bool sized = type == kLayoutBox || type == kLayoutTextBox || type == kLayoutTouchZone;
        const float h =
            (sized ? static_cast<float>(layout->GetWord(0, layout_word::kBoxHeight)) : 0.0f) * scale;
        float y = top - h / 2.0f;
        // With h 40, top 15 and bottom 60 the place above is 15 - 20 = -5, so y becomes 60 + 20 =
        // 80, and 55 on a high-resolution screen with a margin of 25.
        if (y <= 0.0f) {
            y = bottom + h / 2.0f;
            if (highRes) y -= static_cast<float>(m_margin);
            // The screen edge limits y first and the element second, so the later limit wins: y is
            // never less than bottom - h / 2, even if that passes the screen edge.
            y = std::min(y, highRes ? screenHeight - h / 2.0f : screenHeight - h / 4.0f);
            y = std::max(y, bottom - h / 2.0f);
        }
        float x = point.x;
        // An odd rounded position moves on by one: 101.4 rounds to 101 and becomes 102.4. Testing
        // against 0 also catches negative odd numbers, whose remainder is -1.
        if (static_cast<long>(std::floor(x + 0.5f)) % 2 != 0) x += 1.0f;
        if (static_cast<long>(std::floor(y + 0.5f)) % 2 != 0) y += 1.0f;
        // The sums above are in screen pixels; the division by the scale turns them into layout
        // units.
        layout->RoundPosition(x / scale, y / scale);
    }

private:
    PlacementButtonCallback m_onButton;
    bool m_rotateVisible;
    int m_margin = 0;
    bool m_passBack;
};

}  // namespace

std::unique_ptr<IMapToolWindow> PlainPlacementWindowFactory::MakeMapTool(bool tablet,
                                                                         std::function<void()> onCancel) {
    return std::make_unique<CMapToolGui>(tablet, std::move(onCancel));
}

std::unique_ptr<IPlacementPanel> PlainPlacementWindowFactory::MakePlacementPanel(
    int layout, PlacementButtonCallback onButton, bool rotateVisible, bool passBack) {
    return std::make_unique<CPlaceElementGui>(layout, std::move(onButton), rotateVisible, passBack);
}

IPlacementWindowFactory& PlainPlacementWindows() {
    // Made on the first call, so the factory can be used whatever the order in which other files'
    // globals are initialised.
    static PlainPlacementWindowFactory windows;
    return windows;
}

}  // namespace game
