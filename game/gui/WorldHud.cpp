#include "game/gui/WorldHud.h"

#include <string>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/Gui.h"

namespace game {

namespace {

using L = WorldHudLayout;

std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

class PlainWorldHud final : public CGui, public ITownWindow {
public:
    PlainWorldHud() : CGui(L::kLayout, false, false, false, L::kOrder) {
        SetOwnership(WindowOwnership::kOwner);
    }
    CGui* GetWindow() override { return this; }
    TouchReceiver* OnTouchPress(int, kesto::core::TVector2D<float>) override { return nullptr; }

    void RenderOverlay() override {
        GUILayout* layout = GetLayout();
        if (layout == nullptr) return;
        layout->DrawText(Text("STR_UI_MENU_MENU"), L::kMenuCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
        layout->DrawText(Text("STR_UI_PROMO"), L::kPromotionCaption, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    }
};

class PlainScreens : public IWorldScreens {
public:
    std::unique_ptr<ITownWindow> MakeWorldHud(Session&) override { return std::make_unique<PlainWorldHud>(); }
    GameState* MakeInviteFriends() override { return nullptr; }
};

}  // namespace

IWorldScreens& PlainWorldScreens() {
    static PlainScreens screens;
    return screens;
}

}  // namespace game
