#pragma once
// CIsoRenderer: the isometric projection and the depth-sorted draw list of
// the town map. Objects register here (not owned); once per frame the layer
// sorts the list when it changed (re-placing the objects that moved), culls
// it against the screen into a list per pass of the objects drawing in it
// and draws the seven passes, then the placement shade and the quest
// highlight. The pass lists are kept between frames: only an object whose
// screen inputs changed is culled again, and the lists are rebuilt only when
// an answer, the order, the camera or the screen changed. It also
// converts between tiles and iso pixels and picks the object under a finger.
// Its camera (it is a Drawable2D) gives it the origin and zoom.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/map/Drawable2D.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class BatchQuad;
class CVisualMapObject;
class IIsoDrawBackend;
struct Session;

class CIsoRenderer : public Drawable2D {
public:
    static constexpr std::uint32_t kValidShadeColor = 0xA0FFF97Du;
    static constexpr std::uint32_t kInvalidShadeColor = 0xA03442E3u;

    // Makes both shade quads ("whiteshade.tga"; without the texture they
    // paint nothing). `session` (not owned; none: the null session) is its
    // map's: the objects it draws answer through it, and its graphics
    // backend draws texts with its fonts.
    CIsoRenderer(int gridWidth, int gridHeight, int tileWidth, int tileHeight, Session* session = nullptr);
    // Forgets the objects without deleting them.
    ~CIsoRenderer() override;
    CIsoRenderer(const CIsoRenderer&) = delete;
    CIsoRenderer& operator=(const CIsoRenderer&) = delete;

    Session& GetSession() const;
    int GetTileWidth() const { return m_tileWidth; }
    int GetTileHeight() const { return m_tileHeight; }
    int GetGridWidth() const { return m_gridWidth; }
    int GetGridHeight() const { return m_gridHeight; }

    // The screen the on-screen test culls against (the game's screen size).
    void SetScreenSize(float width, float height);
    float GetScreenWidth() const { return m_screenWidth; }
    float GetScreenHeight() const { return m_screenHeight; }
    // Where drawing goes (not owned); null restores its graphics backend.
    void SetDrawBackend(IIsoDrawBackend* backend);
    IIsoDrawBackend& GetDrawBackend() const { return *m_backend; }
    // Called first by RemoveObject, so the town map forgets the object.
    void SetRemoveListener(std::function<void(CVisualMapObject*)> listener) {
        m_removeListener = std::move(listener);
    }

    void AddObject(CVisualMapObject* object);
    // Removes every occurrence; the others keep their order.
    void RemoveObject(CVisualMapObject* object);
    void MarkUnsorted() { m_sorted = false; }
    bool IsSorted() const { return m_sorted; }
    const std::vector<CVisualMapObject*>& GetObjects() const { return m_objects; }
    // How many times the list was sorted.
    int GetSortCount() const { return m_sortCount; }
    // How many times the pass lists were rebuilt, and how many objects the
    // last draw asked whether they are on screen.
    int GetPassListBuilds() const { return m_passListBuilds; }
    int GetLastCullCount() const { return m_lastCullCount; }

    kesto::core::Vector2f TileToIso(int column, int row) const;
    kesto::core::Vector2f TileToIso(float column, float row) const;
    int PixelToColumn(const kesto::core::Vector2f& iso) const;
    int PixelToRow(const kesto::core::Vector2f& iso) const;
    // Column and row through integer divisions of the truncated pixel.
    kesto::core::Vector2i PixelToTile(const kesto::core::Vector2f& iso) const;

    void ShowShade(int column, int row, int columns, int rows, int valid);
    void HideShade() { m_shadeVisible = false; }
    bool IsShadeVisible() const { return m_shadeVisible; }
    // The quad ShowShade chose last; null before the first call.
    const BatchQuad* GetCurrentShade() const { return m_currentShade; }
    // How many times the shade geometry was built.
    int GetShadeBuildCount() const { return m_shadeBuilds; }

    // The clickable object under the screen point, or null.
    CVisualMapObject* PickObject(const kesto::core::Vector2f& point) const;
    // Pulses the shade alpha with the application clock while it shows.
    void Update(int ms);
    void Draw();

    void SetHighlightPosition(const kesto::core::Vector2f& iso) { m_highlight = iso; }
    void SetHighlight(bool on) { m_highlightOn = on; }

    // An object's place in the draw order, read when the list is sorted.
    struct SortKey {
        int layerKind;
        int drawPriority;
        float y;
        float x;
        std::uint64_t sequence;
        CVisualMapObject* object;
    };

private:
    // True when the order changed.
    bool SortObjects();
    // Asks the objects whose screen inputs changed (all when `all`) whether
    // they are on screen; true when an answer changed.
    bool Cull(const kesto::core::Vector2f& origin, float zoom, bool all);

    int m_tileWidth;
    int m_tileHeight;
    int m_gridWidth;
    int m_gridHeight;
    std::vector<CVisualMapObject*> m_objects;
    bool m_sorted = false;
    bool m_shadeVisible = false;
    int m_shadeColumns = 0;
    int m_shadeRows = 0;
    std::unique_ptr<BatchQuad> m_validShade;
    std::unique_ptr<BatchQuad> m_invalidShade;
    BatchQuad* m_currentShade = nullptr;
    kesto::core::Vector2f m_highlight = kesto::core::Vector2f(0.0f, 0.0f);
    bool m_highlightOn = false;

    float m_screenWidth = 0.0f;
    float m_screenHeight = 0.0f;
    Session* m_session;
    std::unique_ptr<IIsoDrawBackend> m_graphics;
    IIsoDrawBackend* m_backend;
    std::function<void(CVisualMapObject*)> m_removeListener;
    std::uint64_t m_nextSequence = 0;
    int m_sortCount = 0;
    int m_shadeBuilds = 0;
    // The objects on screen by draw pass, kept between frames.
    static constexpr int kPasses = 7;  // CVisualMapObject::kDrawLayerCount
    std::vector<CVisualMapObject*> m_layerObjects[kPasses];
    // False when an answer, the order or the list changed since they were built.
    bool m_passListsValid = false;
    // The origin, zoom and screen size of the last cull.
    float m_cullView[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int m_passListBuilds = 0;
    int m_lastCullCount = 0;
    std::vector<SortKey> m_sortKeys;  // the last sort's, kept between sorts
    std::vector<SortKey> m_keptKeys;
    std::vector<SortKey> m_movedKeys;
};

}  // namespace game
