/*
 * Puts the town's concrete windows behind the narrow interfaces the town state works with, and
 * creates them through one factory. Most wrappers own a GUI window and lend it out as a raw
 * pointer through GetWindow, so that pointer is good only while the wrapper keeps that window. The
 * HUD wrapper also translates island ids and menu entries into what the HUD window takes. The
 * friend town wrapper can replace its window during its life, which makes the order of its stack
 * calls matter.
 */
#include "game/gui/TownWindows.h"

#include <utility>

#include "game/gui/CrossPromotionButtonGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/InGameMenuGui.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/MenuPanelGui.h"
#include "game/gui/PlayerInfoGui.h"
#include "game/gui/ShireHudGui.h"
#include "game/gui/ShireMenuGui.h"
#include "game/map/WorldManager.h"

namespace game {

namespace {

using L = TownWindowLayouts;
using C = PlainWindowColours;

// The demo layouts hold no pictures or texts yet: the outlines of every
// sized element show the window.
class PlainWindow : public CGui, public ITownWindow {
public:
    PlainWindow(int layout, bool modal, bool opaque, bool blocksBackground, int order, std::uint32_t colour)
        : CGui(layout, modal, opaque, blocksBackground, order), m_colour(colour) {}

    CGui* GetWindow() override { return this; }

    void RenderBackground() override {
        const GUILayout* layout = GetLayout();
        GUIMgr* layouts = GUIMgr::GetInstance();
        // Layout and GUI manager are both needed to draw; without either the window stays
        // invisible but still works as a window.
        if (layout == nullptr || layouts == nullptr) return;
        ILayoutCanvas& canvas = layouts->GetCanvas();
        // The fade is applied once per render, so all outlines share one colour.
        const std::uint32_t colour = ApplyFade(m_colour);
        const float t = C::kOutline;
        for (int e = 0; e < layout->GetElementCount(); ++e) {
            float r[4];
            // Elements that yield no rectangle have nothing to outline.
            if (!layout->GetElementRect(e, r)) continue;
            // The rectangle comes as position and size and is turned into two corners: {10, 20,
            // 100, 50} runs from (10, 20) to (110, 70).
            const float x0 = r[0], y0 = r[1], x1 = r[0] + r[2], y1 = r[1] + r[3];
            // Top, bottom, left and right strips, laid inside the rectangle so that the outline
            // never grows past the element. For the rectangle above, the bottom strip spans y from
            // 70 - t to 70.
            const float edges[4][4] = {
                {x0, y0, x1, y0 + t}, {x0, y1 - t, x1, y1}, {x0, y0, x0 + t, y1}, {x1 - t, y0, x1, y1}};
            for (const auto& q : edges) {
                // The corners go round the strip in order, not row by row, so that neighbours in
                // the array share an edge.
                const kesto::core::Vector2f corners[4] = {
                    {q[0], q[1]}, {q[2], q[1]}, {q[2], q[3]}, {q[0], q[3]}};
                canvas.DrawColourQuad(corners, colour);
            }
        }
    }

private:
    std::uint32_t m_colour;
};

// A window the town state keeps: the stack never deletes it.
std::unique_ptr<PlainWindow> MakeOwnedWindow(int layout, bool modal, bool opaque, bool blocksBackground,
                                             int order, std::uint32_t colour) {
    auto window = std::make_unique<PlainWindow>(layout, modal, opaque, blocksBackground, order, colour);
    // The returned unique_ptr deletes the window; leaving deletion to the stack as well would free
    // it twice.
    window->SetOwnership(WindowOwnership::kOwner);
    return window;
}

// The player info bar.
class PlainPlayerStatus : public IPlayerStatusWindow {
public:
    PlainPlayerStatus(Session& session, bool tablet)
        : m_window(std::make_unique<CPlayerInfoGui>(session, tablet)) {}
    CGui* GetWindow() override { return m_window.get(); }
    void SetInTown(bool) override {}

private:
    std::unique_ptr<CGui> m_window;
};

// Passes the town state's calls on to the HUD window. The member keeps the concrete type, since
// most of these calls are not part of CGui.
class ShireHud : public ITownHudWindow {
public:
    ShireHud(Session& session, bool tablet) : m_window(std::make_unique<CShireHudGui>(session, tablet)) {}
    CGui* GetWindow() override { return m_window.get(); }
    void SetMenuOpen(bool open) override { m_window->SetMenuOpen(open); }
    bool IsMenuOpen() const override { return m_window->IsMenuOpen(); }
    void SetMinigameIsland(bool minigame, int islandId) override {
        CWorldManager* world = CWorldManager::GetInstance();
        // The tile is looked up only for a minigame island, because the lookup may create an
        // entity. In the other case, or without a world manager, the HUD gets a null tile.
        m_window->ShowIslandFairies(
            minigame, minigame && world != nullptr ? world->GetOrCreateTileEntity(islandId) : nullptr);
    }
    void RefreshIsland(int islandId) override {
        CWorldManager* world = CWorldManager::GetInstance();
        // Without a world manager there is no tile to refresh from and the call does nothing.
        if (const CHexaTileEntity* tile = world != nullptr ? world->GetOrCreateTileEntity(islandId) : nullptr)
            m_window->UpdateFairyAnimations(*tile);
    }
    void HighlightMenuItem(int kind) override { m_window->HighlightMenuItem(kind); }
    int GetHighlightedMenuItem() const override { return m_window->GetHighlightedMenuItem(); }
    void ClearMenuHighlights() override { m_window->ClearMenuHighlights(); }
    void PlaySpellEffect(int spellId) override { m_window->PlaySpellEffect(spellId); }
    bool AddMenuEntry(TownMenuEntry entry) override {
        CShireMenuGui* menu = m_window->GetMenu();
        // Ids are unique among entries added here: a second one with an id already listed is
        // refused and the caller gets false, as it does when the HUD has no menu.
        if (menu == nullptr || menu->HasItem(entry.id)) return false;
        auto picture = std::make_unique<SpritePlayer>(
            kesto::String(entry.spriteFolder.empty() ? "main" : entry.spriteFolder.c_str()),
            kesto::String(entry.spriteFile.c_str()), 0.0f, 0.0f);
        // The entry was taken by value, so its action can be moved out; the id and frame are plain
        // numbers and stay readable in the same call.
        menu->AddItem(std::move(picture), entry.frame, entry.textKey, std::move(entry.action), entry.id);
        return true;
    }

private:
    std::unique_ptr<CShireHudGui> m_window;
};

// The cross-promotion button, which the town state only shows and hides.
class CrossPromotionButton : public ITownWindow {
public:
    CrossPromotionButton(Session& session, bool tablet)
        : m_window(std::make_unique<CCrossPromotionButtonGui>(session, tablet)) {}
    CGui* GetWindow() override { return m_window.get(); }

private:
    std::unique_ptr<CGui> m_window;
};

// Shows either the friend town or the sample town layout. A switch between them replaces the
// window object, so a pointer from GetWindow must be fetched again after SetSampleTown.
class PlainFriendTown : public IFriendTownWindow {
public:
    explicit PlainFriendTown(bool sample) : m_sample(sample), m_window(Make(sample)) {}
    CGui* GetWindow() override { return m_window.get(); }
    void SetSampleTown(bool sample) override {
        // Asking for the current kind keeps the window, and with it pointers already handed out.
        if (sample == m_sample) return;
        m_sample = sample;
        // The layout is fixed for a window's life: a new window takes the old one's place.
        GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
        const bool shown = stack != nullptr && stack->Contains(m_window.get());
        // The old window has to leave the stack before the assignment below deletes it, or the
        // stack would be left with a dangling pointer.
        if (shown) stack->RemoveGui(m_window.get());
        m_window = Make(sample);
        // Only a window that was on the stack is replaced there; a hidden one is swapped quietly
        // and stays hidden.
        if (shown) stack->AddGui(m_window.get());
    }

private:
    static std::unique_ptr<CGui> Make(bool sample) {
        // Both kinds differ only in their layout, so a swap keeps the order, colour and non-modal
        // behaviour.
        return MakeOwnedWindow(sample ? L::kSampleTown : L::kFriendTown, false, false, false, 3,
                               C::kFriendTown);
    }
    // The kind m_window was made for; it changes only together with the window.
    bool m_sample;
    std::unique_ptr<CGui> m_window;
};

// The options window, kept by its owner.
class OptionsWindow : public ITownWindow {
public:
    // The window is a member, not a heap object of its own, so it must never be deleted through
    // this pointer.
    CGui* GetWindow() override { return &m_window; }

private:
    CInGameMenuGui m_window;
};

}  // namespace

std::unique_ptr<IPlayerStatusWindow> PlainTownWindowFactory::MakePlayerStatus(Session& session, bool tablet) {
    return std::make_unique<PlainPlayerStatus>(session, tablet);
}

std::unique_ptr<ITownHudWindow> PlainTownWindowFactory::MakeHud(Session& session, bool tablet) {
    return std::make_unique<ShireHud>(session, tablet);
}

std::unique_ptr<IFriendTownWindow> PlainTownWindowFactory::MakeFriendTownHud(Session&, bool sampleTown,
                                                                             FriendTownCallbacks) {
    // The session and the callbacks are not used by this window, which only draws outlines.
    return std::make_unique<PlainFriendTown>(sampleTown);
}

std::unique_ptr<ITownWindow> PlainTownWindowFactory::MakeOptionsMenu() {
    return std::make_unique<OptionsWindow>();
}

std::unique_ptr<ITownWindow> PlainTownWindowFactory::MakeShortcutButton(Session& session, bool tablet) {
    return std::make_unique<CrossPromotionButton>(session, tablet);
}

std::unique_ptr<IMinigamePanelWindow> PlainTownWindowFactory::MakeMinigamePanel(
    Session& session, bool tablet, MinigamePanelCallbacks callbacks) {
    // The panel implements the interface itself and needs no wrapper.
    return std::make_unique<CMenuPanelGui>(session, tablet, std::move(callbacks));
}

void PlainTownWindowFactory::ShowTutorial(int, int) {}

ITownWindowFactory& PlainTownWindows() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static PlainTownWindowFactory windows;
    return windows;
}

}  // namespace game
