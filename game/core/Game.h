#pragma once
// Game: the game application object. So far its data part: loading every
// template table into its manager (LoadGameData), the teardown of the
// managers and the data reload. What the load asks of subsystems that do not
// exist yet goes through the small service interfaces of their folders, null
// until they come.

#include <cstdint>
#include <string>
#include <vector>

#include "game/online/PackManager.h"
#include "master_libs/Kesto/core/Singleton.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace video {
class Painter;
}
}  // namespace kesto

namespace game {
class IFeatureServices;
class IGuiServices;
class IMapServices;
class IOnlineServices;
class IShopServices;
class ISoundServices;
class IStateServices;
}  // namespace game

class Game : public Singleton<Game>, private game::DLC::IPackMountObserver {
public:
    // The neighbours the data load calls; a null member keeps the null form
    // (for the states: their own services).
    struct Services {
        game::IFeatureServices* features = nullptr;
        game::IMapServices* map = nullptr;
        game::IShopServices* shop = nullptr;
        game::IStateServices* states = nullptr;
        game::IGuiServices* gui = nullptr;
        game::ISoundServices* sound = nullptr;
        game::IOnlineServices* online = nullptr;
        // Null: the string manager, when it exists.
        game::DLC::ITextTable* texts = nullptr;
    };

    // One row of the table catalogue: a table file and its manager's load.
    struct TableLoad {
        const char* file;
        void (*load)(game::DLC::PackManager& packs, const std::string& file);
    };
    // The 73 loads of the 68 table files, in the order they run.
    static const std::vector<TableLoad>& GetTableCatalogue();

    Game() = default;
    // Deletes the managers after waiting for the content-pack worker.
    ~Game() override;

    void SetServices(const Services& services);

    // Makes the pack managers (unless one exists), every content manager that
    // does not exist and the singletons that go with them, loads every table
    // of the catalogue from every usable pack and the base data, and runs the
    // set-up steps that need the tables. Nothing fails: a missing table leaves
    // its manager empty.
    void LoadGameData();
    // Deletes every content manager and the singletons made with them; with
    // `full`, also the pack managers once the content-pack worker finished
    // (waiting up to 10 s).
    void DestroyGameManagers(bool full);
    // Throws every state and manager away, mounts the packs again, loads the
    // tables anew and pushes a loading state for the map.
    void Reload(const std::string& mapName, int mode);
    // Reload of map 1 ("gamemap1") in mode 1.
    void ReloadHomeMap();

    // The shell's touches, in framebuffer pixels: queued in TouchManager (when
    // it exists) for the next update step.
    void OnTouchBegan(std::intptr_t id, int x, int y);
    void OnTouchMoved(std::intptr_t id, int x, int y);
    void OnTouchEnded(std::intptr_t id, int x, int y);
    void OnTouchCancelled(std::intptr_t id, int x, int y);

    // The 2D painter of the solid-colour shapes, made on first use.
    kesto::video::Painter& GetPainter();
    // Solid-colour shapes through the painter (colours ARGB); see
    // game/core/graphics/GameDrawing.h.
    void DrawSolidRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1, uint32_t color);
    void DrawSolidQuad(const kesto::core::Vector2f points[4], uint32_t color);
    void DrawGradientRect(const kesto::core::Vector2f& p0, const kesto::core::Vector2f& p1,
                          const uint32_t colors[4]);
    void DrawSolidRing(const kesto::core::Vector2f& centre, float innerX, float innerY, float outerX,
                       float outerY, uint32_t middleColor, uint32_t edgeColor);

    // Game record fields the data part sets.
    int32_t packInstallCount = 0;
    bool fontRefresh = false;
    bool fontTemplatesChanged = false;
    uint8_t sessionFlags[3] = {0, 0, 0};
    bool shireEntered = false;

private:
    void OnPackMounted(const game::DLC::Pack& pack, bool refresh) override;
    game::DLC::ITextTable* GetTextTable() const;

    Services m_services;
    kesto::video::Painter* m_painter = nullptr;  // owned
};
