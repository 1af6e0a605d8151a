#pragma once
// The two popups around a reload of the data in place, over the town:
// CLimitedRestartPopupGui, the notice that installed packs wait for a
// restart (accept asks for the reload at the next frame, later closes), and
// CNewContentPopupGui, once the reload is done, the offer to look at the new
// content in the shop (its picture, title and text from the content-pack
// popup table). GameContentPopups is the idle tool's pending-town-popups
// answer that raises them from the game's session flags. Both windows close
// themselves (the stack deletes them).

#include <functional>
#include <memory>
#include <string>

#include "game/contracts/PendingTownPopups.h"
#include "game/gui/Gui.h"
#include "master_libs/Kesto/core/String.h"

class SpritePlayer;

namespace game {

class GameSessionFlags;

class CLimitedRestartPopupGui : public CGui {
public:
    static constexpr int kLayoutIndex = 6;
    static constexpr int kOrder = 3;
    static constexpr int kText = 1;
    static constexpr int kHiddenZone = 6;
    static constexpr int kAcceptText = 11;
    static constexpr int kLaterText = 12;
    static constexpr int kAcceptZone = 13;
    static constexpr int kLaterZone = 14;

    // `requestReload` runs when the player accepts.
    explicit CLimitedRestartPopupGui(std::function<void()> requestReload);
    // Zones 13 and 14 shown, 6 hidden.
    void Show() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

private:
    std::function<void()> m_requestReload;
};

class CNewContentPopupGui : public CGui {
public:
    static constexpr int kLayoutIndex = 5;
    static constexpr int kOrder = 3;
    static constexpr int kTitle = 6;
    static constexpr int kMessage = 7;
    static constexpr int kLaterText = 8;
    static constexpr int kShopText = 9;
    static constexpr int kShopZone = 10;
    static constexpr int kLaterZone = 11;
    static constexpr int kPictureFrame = 12;
    // The shop the offer opens: the new items, tracked as this location.
    static constexpr int kNewItemsCategory = 4096;
    static constexpr int kShopLocation = 25084;

    // The picture `spriteFile` (a table's sprite path, turned into the
    // binary sprite's name) from the sprite group `spriteFolder`;
    // `openShop` runs when the player takes the offer.
    CNewContentPopupGui(const std::string& spriteFolder, const std::string& spriteFile,
                        const kesto::String& titleKey, const kesto::String& textKey,
                        std::function<void()> openShop);
    ~CNewContentPopupGui() override;
    // The picture fitted into its frame.
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    const kesto::String& GetTitleKey() const { return m_titleKey; }
    const kesto::String& GetTextKey() const { return m_textKey; }
    const SpritePlayer* GetPicture() const { return m_picture.get(); }

private:
    std::unique_ptr<SpritePlayer> m_picture;
    kesto::String m_titleKey;
    kesto::String m_textKey;
    std::function<void()> m_openShop;
};

// What the pending content popups read and do outside the windows.
struct ContentPopupHost {
    GameSessionFlags* flags = nullptr;
    // The game's restart-pending flag.
    bool* restartPending = nullptr;
    // The shop's new-items tab has an item on sale.
    std::function<bool()> hasNewItems;
    // Pushes the new items' shop over the town.
    std::function<void()> openNewItemsShop;
};

class GameContentPopups : public IPendingTownPopups {
public:
    static constexpr int kMinTutorialStep = 12;
    static constexpr int kMinLevel = 4;

    explicit GameContentPopups(ContentPopupHost host) : m_host(std::move(host)) {}
    // Once the player sees the own town (or a friend's) past the tutorial at
    // level 4 and no reload is asked for: the restart notice when a restart
    // is pending, then the new-content popup when new content is pending,
    // the content-pack popup table picks one and the shop has new items;
    // each flag cleared as it is handled.
    void ShowPendingTownPopups() override;

private:
    ContentPopupHost m_host;
};

}  // namespace game
