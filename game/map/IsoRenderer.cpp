/*
 * Keeps the map's objects in drawing order, paints them pass by pass, and converts between tiles
 * and iso pixels. A frame sorts the list if needed, asks objects whether they are on screen,
 * rebuilds the lists of each pass when something changed, and then draws the passes, the placement
 * shade and the highlight. Results of the last frame are reused wherever they still hold, so
 * adding, removing or moving an object has to invalidate them. The objects are held as plain
 * pointers and are not deleted here, so an object must be removed before it dies.
 */
#include "game/map/IsoRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <limits>

#include "game/contracts/Session.h"
#include "game/core/graphics/BatchQuad.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/VisualMapObject.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

const char* const kShadeTexture = "whiteshade.tga";

// All four corners start at the origin, so the quad covers nothing until ShowShade gives it a
// footprint.
std::unique_ptr<BatchQuad> MakeShade(std::uint32_t color) {
    const kesto::core::Vector4f corners[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    const kesto::core::Vector2f texCoords[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    return std::make_unique<BatchQuad>(corners, texCoords, kShadeTexture, kesto::core::Vector4f(0, 0, 0, 0),
                                       color);
}

// Replaces the top byte: 0x80FF0000 with alpha 0xA0 becomes 0xA0FF0000. The alpha must lie in 0 to
// 255, as higher bits are shifted out.
std::uint32_t WithAlpha(std::uint32_t color, int alpha) {
    return (color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
}

}  // namespace

// m_backend is initialised from m_graphics, so m_graphics must stay declared before it in the
// class. Without a session the shared backend is used.
CIsoRenderer::CIsoRenderer(int gridWidth, int gridHeight, int tileWidth, int tileHeight, Session* session)
    : m_tileWidth(tileWidth),
      m_tileHeight(tileHeight),
      m_gridWidth(gridWidth),
      m_gridHeight(gridHeight),
      m_validShade(MakeShade(kValidShadeColor)),
      m_invalidShade(MakeShade(kInvalidShadeColor)),
      m_session(session),
      m_graphics(session != nullptr
                     ? MakeGraphicsDrawBackend(session->fontText, session->gameHost, session->shapePainter)
                     : nullptr),
      m_backend(m_graphics != nullptr ? m_graphics.get() : &GetGraphicsDrawBackend()) {}

CIsoRenderer::~CIsoRenderer() = default;

Session& CIsoRenderer::GetSession() const {
    return m_session != nullptr ? *m_session : NullSession();
}

void CIsoRenderer::SetScreenSize(float width, float height) {
    m_screenWidth = width;
    m_screenHeight = height;
}

// Null returns to the renderer's own backend. A backend passed in is not owned and must live as
// long as it is set.
void CIsoRenderer::SetDrawBackend(IIsoDrawBackend* backend) {
    if (backend == nullptr) backend = m_graphics != nullptr ? m_graphics.get() : &GetGraphicsDrawBackend();
    m_backend = backend;
}

void CIsoRenderer::AddObject(CVisualMapObject* object) {
    if (object == nullptr) return;
    // The rising sequence settles ties: of two objects with otherwise equal keys, the one added
    // later is drawn later, and so on top. Clearing m_shownBy makes the next cull ask the object
    // afresh.
    object->m_drawSequence = m_nextSequence++;
    object->m_shownBy = nullptr;
    m_objects.push_back(object);
    m_passListsValid = false;
    object->RequestResort(true);
    // An object of another renderer still changes this list's order.
    m_sorted = false;
}

void CIsoRenderer::RemoveObject(CVisualMapObject* object) {
    // The listener runs while the object is still in every list.
    if (m_removeListener) m_removeListener(object);
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    // The last sort's keys stay with their objects.
    m_sortKeys.erase(std::remove_if(m_sortKeys.begin(), m_sortKeys.end(),
                                    [object](const SortKey& key) { return key.object == object; }),
                     m_sortKeys.end());
    for (std::vector<CVisualMapObject*>& objects : m_layerObjects) {
        // Replaced by null instead of erased, because Draw may be walking these lists by index at
        // this moment.
        std::replace(objects.begin(), objects.end(), object, static_cast<CVisualMapObject*>(nullptr));
    }
    m_passListsValid = false;
}

kesto::core::Vector2f CIsoRenderer::TileToIso(int column, int row) const {
    return TileToIso(static_cast<float>(column), static_cast<float>(row));
}

// With 100 x 50 tiles, column 3 and row 1 give x = 100 * 2 / 2 = 100 and y = 50 * 4 / 2 = 100. The
// point is the top corner of the tile's diamond.
kesto::core::Vector2f CIsoRenderer::TileToIso(float column, float row) const {
    return kesto::core::Vector2f(static_cast<float>(m_tileWidth) * (column - row) / 2.0f,
                                 static_cast<float>(m_tileHeight) * (column + row) / 2.0f);
}

// Undoes TileToIso: (100, 100) on 100 x 50 tiles gives 1 + 2 = 3, and PixelToRow gives 2 - 1 = 1.
// The cast truncates towards zero, so values between -1 and 0 also become 0.
int CIsoRenderer::PixelToColumn(const kesto::core::Vector2f& iso) const {
    return static_cast<int>(iso.x / static_cast<float>(m_tileWidth) +
                            iso.y / static_cast<float>(m_tileHeight));
}

int CIsoRenderer::PixelToRow(const kesto::core::Vector2f& iso) const {
    return static_cast<int>(iso.y / static_cast<float>(m_tileHeight) -
                            iso.x / static_cast<float>(m_tileWidth));
}

// Coarser than PixelToColumn and PixelToRow, since each axis is cut to whole tiles before they are
// combined. Column plus row is always 2b, an even number: on 100 x 50 tiles (150, 75) gives (2, 0)
// here, but column 3 from PixelToColumn.
kesto::core::Vector2i CIsoRenderer::PixelToTile(const kesto::core::Vector2f& iso) const {
    const int a = static_cast<int>(iso.x) / m_tileWidth;
    const int b = static_cast<int>(iso.y) / m_tileHeight;
    return kesto::core::Vector2i(a + b, b - a);
}

void CIsoRenderer::ShowShade(int column, int row, int columns, int rows, int valid) {
    // The corners depend only on the footprint's size, so dragging an element just moves the
    // offset. With 100 x 50 tiles a 2 x 1 footprint gives (0, 0), (100, 50), (50, 75) and (-50,
    // 25). Both quads are rebuilt together, so switching between valid and invalid needs no new
    // geometry.
    if (columns != m_shadeColumns || rows != m_shadeRows) {
        const float w = static_cast<float>(m_tileWidth);
        const float h = static_cast<float>(m_tileHeight);
        const float c = static_cast<float>(columns);
        const float r = static_cast<float>(rows);
        const kesto::core::Vector4f corners[4] = {{0, 0, 0, 1},
                                                  {c * w / 2, c * h / 2, 0, 1},
                                                  {(c - r) * w / 2, (c + r) * h / 2, 0, 1},
                                                  {-r * w / 2, r * h / 2, 0, 1}};
        const kesto::core::Vector2f texCoords[4] = {{-r * w / 2, r * h / 2}, {0, 0}, {0, 0}, {0, 0}};
        for (BatchQuad* shade : {m_validShade.get(), m_invalidShade.get()}) {
            for (int i = 0; i < 4; ++i) shade->corners[i] = corners[i];
            shade->SetTexCoords(texCoords);
        }
        m_shadeColumns = columns;
        m_shadeRows = rows;
        ++m_shadeBuilds;
    }
    // Only the value 1 counts as valid. The offset set below is in unzoomed map pixels; Draw
    // applies the origin and the zoom.
    m_currentShade = valid == 1 ? m_validShade.get() : m_invalidShade.get();
    const kesto::core::Vector2f at = TileToIso(static_cast<float>(column), static_cast<float>(row));
    m_currentShade->SetOffset(at.x, at.y);
    m_shadeVisible = true;
}

CVisualMapObject* CIsoRenderer::PickObject(const kesto::core::Vector2f& point) const {
    CVisualMapObject* choice = nullptr;
    int bestPriority = 0;
    float bestDistance = std::numeric_limits<float>::max();
    const kesto::core::Vector2f origin = GetOrigin();
    const float zoom = GetZoom();
    for (CVisualMapObject* object : m_objects) {
        if (!object->CanBeClicked() || !object->HitTest(point, origin, zoom)) continue;
        // Measured in the object's own local space, while the second loop measures in screen
        // pixels. The two are never compared, because the second loop runs only when the first
        // chose nothing.
        const float d =
            object->GetHitArea().DistanceSquaredToCentre(object->ScreenToLocal(point, origin, zoom));
        if (object->drawPriority > bestPriority || d < bestDistance) {
            choice = object;
            bestPriority = object->drawPriority;
            bestDistance = d;
        }
    }
    // bestPriority and bestDistance change only together with choice, so they still hold their
    // starting values when the second loop begins.
    if (choice != nullptr) return choice;
    // No figure under the finger: the nearest walker whose touch square holds it.
    for (CVisualMapObject* object : m_objects) {
        if (!object->CanBeClicked() || !object->HitTestTouchSquare(point, origin, zoom)) continue;
        const kesto::core::Vector2f at = object->GetScreenPosition(origin, zoom);
        const float d = (point.x - at.x) * (point.x - at.x) + (point.y - at.y) * (point.y - at.y);
        if (object->drawPriority > bestPriority || d < bestDistance) {
            choice = object;
            bestPriority = object->drawPriority;
            bestDistance = d;
        }
    }
    return choice;
}

void CIsoRenderer::Update(int /*ms*/) {
    if (!m_shadeVisible) return;
    constexpr double kTwoPi = 6.283185307179586;
    const double t = static_cast<double>(kesto::SystemImpl::CurrentTimeMillis() % 1000);
    // Pulses once a second between 80 and 160: at 0 ms 160 + 0 - 40 = 120, at 250 ms 160, at 750
    // ms 80. It follows the system clock and not the elapsed time passed in, so the rate does not
    // depend on the frame rate.
    const int alpha = std::clamp(0xA0 + static_cast<int>(40.0 * std::sin(kTwoPi * t / 1000.0)) - 40, 0, 255);
    // Both quads get the same alpha, so the pulse does not jump when the placement turns valid or
    // invalid.
    for (BatchQuad* shade : {m_validShade.get(), m_invalidShade.get()}) {
        const std::uint32_t base = shade == m_validShade.get() ? kValidShadeColor : kInvalidShadeColor;
        for (std::uint32_t& c : shade->colors) c = WithAlpha(base, alpha);
        shade->swapDiagonal = false;
    }
}

namespace {

// Smaller keys are drawn first and end up underneath. Within a layer kind and priority a lower y
// lies further back, then a lower x; the sequence decides the rest.
bool DrawnBefore(const CIsoRenderer::SortKey& a, const CIsoRenderer::SortKey& b) {
    if (a.layerKind != b.layerKind) return a.layerKind < b.layerKind;
    if (a.drawPriority != b.drawPriority) return a.drawPriority < b.drawPriority;
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.sequence < b.sequence;
}

bool SameKey(const CIsoRenderer::SortKey& a, const CIsoRenderer::SortKey& b) {
    return a.object == b.object && a.layerKind == b.layerKind && a.drawPriority == b.drawPriority &&
           a.y == b.y && a.x == b.x && a.sequence == b.sequence;
}

}  // namespace

bool CIsoRenderer::SortObjects() {
    // CVisualMapObject::CompareDrawOrder's order with each object's keys read
    // once. The draw sequence makes it total, so the sorted list is the one
    // order of the keys: the objects whose keys are those of the last sort
    // keep their order, and only the others (moved, changed, new) are sorted
    // and merged in. m_sortKeys holds the last sort's keys, one for each of
    // the first objects of the list (those added since follow them).
    m_keptKeys.clear();
    m_movedKeys.clear();
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        CVisualMapObject* object = m_objects[i];
        kesto::core::Vector2f centre(0.0f, 0.0f);
        object->GetFootprintCentre(centre);
        // A centre that is not a number would break the order: it sorts as 0.
        const float x = std::isnan(centre.x) ? 0.0f : centre.x;
        const float y = std::isnan(centre.y) ? 0.0f : centre.y;
        const SortKey key{object->layerKind, object->drawPriority, y, x, object->m_drawSequence, object};
        // Relies on m_objects still being in the last sort's order with new objects only at its
        // end. The kept keys are then a part of a sorted list and need no sort: if B of A, B, C
        // moves and D is new, A and C are kept, and only B and D are sorted and merged in.
        if (i < m_sortKeys.size() && SameKey(key, m_sortKeys[i])) {
            m_keptKeys.push_back(key);
        } else {
            m_movedKeys.push_back(key);
        }
    }
    std::sort(m_movedKeys.begin(), m_movedKeys.end(), DrawnBefore);
    m_sortKeys.clear();
    std::merge(m_keptKeys.begin(), m_keptKeys.end(), m_movedKeys.begin(), m_movedKeys.end(),
               std::back_inserter(m_sortKeys), DrawnBefore);
    bool changed = false;
    for (std::size_t i = 0; i < m_sortKeys.size(); ++i) {
        // An object that moved without passing another leaves the order as it was. The result is
        // then false, and Draw can keep its pass lists.
        changed = changed || m_objects[i] != m_sortKeys[i].object;
        m_objects[i] = m_sortKeys[i].object;
    }
    return changed;
}

// Brings each object's stored layer mask up to date, with 0 for off screen, and returns whether
// the pass lists are out of date. An object is skipped only if both its last and its present
// answer may be kept, this renderer asked last, and its inputs are equal. `all` overrides this,
// because the inputs do not cover the camera.
bool CIsoRenderer::Cull(const kesto::core::Vector2f& origin, float zoom, bool all) {
    bool changed = false;
    int asked = 0;
    CVisualMapObject::ScreenInputs inputs;
    for (CVisualMapObject* object : m_objects) {
        inputs = CVisualMapObject::ScreenInputs();
        const bool keep = object->GetScreenInputs(inputs);
        if (!all && keep && object->m_shownKept && object->m_shownBy == this &&
            inputs == object->m_shownInputs) {
            continue;
        }
        ++asked;
        const std::uint32_t layers = object->IsOnScreen(origin, zoom) ? object->GetDrawLayers() : 0u;
        // An object of another renderer may have been culled there since.
        changed = changed || layers != object->m_shownLayers || object->m_shownBy != this;
        object->m_shownLayers = layers;
        object->m_shownInputs = inputs;
        object->m_shownKept = keep;
        object->m_shownBy = this;
    }
    m_lastCullCount = asked;
    return changed;
}

void CIsoRenderer::Draw() {
    const float ox = GetOriginX();
    const float oy = GetOriginY();
    const float zoom = GetZoom();
    if (!m_objects.empty() && !m_sorted) {
        if (SortObjects()) m_passListsValid = false;
        m_sorted = true;
        ++m_sortCount;
    }
    static_assert(kPasses == CVisualMapObject::kDrawLayerCount);
    // A camera or screen change may move every object's answer.
    const auto same = [](float a, float b) {
        // Compared by bits, so a NaN equals itself and does not force a full cull every frame. 0.0
        // and -0.0 count as different, which costs no more than one extra cull.
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    const bool cameraKept = same(ox, m_cullView[0]) && same(oy, m_cullView[1]) && same(zoom, m_cullView[2]) &&
                            same(m_screenWidth, m_cullView[3]) && same(m_screenHeight, m_cullView[4]);
    if (Cull(kesto::core::Vector2f(ox, oy), zoom, !cameraKept)) m_passListsValid = false;
    const float view[5] = {ox, oy, zoom, m_screenWidth, m_screenHeight};
    std::copy(std::begin(view), std::end(view), std::begin(m_cullView));
    if (!m_passListsValid) {
        // The objects on screen, in each pass they draw in, in the list's order.
        for (std::vector<CVisualMapObject*>& objects : m_layerObjects) objects.clear();
        for (CVisualMapObject* object : m_objects) {
            const std::uint32_t layers = object->m_shownLayers;
            // Bit n of the mask stands for pass n: a mask of 44 (4 + 8 + 32) puts the object into
            // passes 2, 3 and 5.
            for (int layer = 0; layers != 0 && layer < CVisualMapObject::kDrawLayerCount; ++layer) {
                if ((layers & (1u << layer)) != 0) m_layerObjects[layer].push_back(object);
            }
        }
        // Set before anything is drawn, so an object added or removed during the passes clears it
        // again and the next frame rebuilds the lists. An object added meanwhile first appears
        // then.
        m_passListsValid = true;
        ++m_passListBuilds;
    }
    for (int layer = 0; layer < CVisualMapObject::kDrawLayerCount; ++layer) {
        // Indexed: an object removed while drawing leaves a null here.
        const std::vector<CVisualMapObject*>& objects = m_layerObjects[layer];
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i] != nullptr) objects[i]->Draw(ox, oy, zoom, layer);
        }
    }
    // Drawn after every pass, so the shade covers the objects and the highlight covers the shade.
    if (m_shadeVisible && m_currentShade != nullptr) {
        m_backend->DrawShade(*m_currentShade, ox, oy, zoom);
    }
    if (m_highlightOn) {
        // Rounds to whole pixels: origin 10.2, zoom 1.5 and x = 3 give 14.7, which becomes 15.
        m_backend->DrawHighlight(std::floor(ox + zoom * m_highlight.x + 0.5f),
                                 std::floor(oy + zoom * m_highlight.y + 0.5f));
    }
}

}  // namespace game
