/*
 * Supplies a minimal world HUD: one window whose menu button runs a single callback, with no menu,
 * sparkle or promotion handling of its own. PlainWorldScreens hands out the factory that makes it.
 */
#include "game/gui/WorldHud.h"

#include <functional>
#include <string>
#include <utility>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"

namespace game {

namespace {

using L = WorldHudLayout;

// Shows the key itself while no string manager exists.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

class PlainWorldHud final : public CGui, public ITownWindow {
public:
    explicit PlainWorldHud(std::function<void()> openMenu)
        : CGui(L::kLayout, false, false, false, L::kOrder), m_openMenu(std::move(openMenu)) {
        // MakeWorldHud returns the window in a unique_ptr, so its holder frees it, not the stack.
        SetOwnership(WindowOwnership::kOwner);
    }
    CGui* GetWindow() override { return this; }
    // Only the menu button takes a press; every other touch reaches the grid.
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override {
        const GUILayout* layout = GetLayout();
        if (layout == nullptr) return nullptr;
        // Zones and elements are numbered separately: the zone's element is compared with the menu
        // button, while the hit test takes the zone's own index.
        for (int zone = 0; zone < layout->GetZoneCount(); ++zone) {
            if (layout->GetZoneElementIndex(zone) == L::kMenuButton && IsInsideZone(pos, zone))
                return CGui::OnTouchPress(touch, pos);
        }
        return nullptr;
    }
    void OnButtonClicked(int element) override {
        if (element == L::kMenuButton && m_openMenu) m_openMenu();
    }

    void RenderOverlay() override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        layout->DrawText(Text("STR_UI_MENU_MENU"), L::kMenuCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
        // Only drawn: a press on the promotion falls through OnTouchPress like any other.
        layout->DrawText(Text("STR_UI_PROMO"), L::kPromotionCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    }

private:
    std::function<void()> m_openMenu;
};

class PlainScreens : public IWorldScreens {
public:
    std::unique_ptr<ITownWindow> MakeWorldHud(Session&, std::function<void()> openMenu) override {
        return std::make_unique<PlainWorldHud>(std::move(openMenu));
    }
    GameState* MakeInviteFriends() override { return nullptr; }
};

}  // namespace

// Built on the first call and kept until the program ends; callers must not delete it.
IWorldScreens& PlainWorldScreens() {
    static PlainScreens screens;
    return screens;
}

}  // namespace game
