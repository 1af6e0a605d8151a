#pragma once
// CVisualMapObject: the base of everything the town map draws and sorts by
// depth (elements, workers, effects, flying icons, the placement grid). It
// owns the object's sprite player, its iso position and its hit area, answers
// the iso draw layer (on screen, footprint centre, draw a pass) and the map
// input (hit test, pressed tint, click), and runs the timed click: a tap can
// start an action that reports its start, action point and end to the
// object's click handler. It belongs to one CIsoRenderer (not owned).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/graphics/FrameRectArea.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CIsoRenderer;
class IMapParticleSystem;
class SpritePlayer;
struct Session;

class CVisualMapObject {
public:
    // The click stages handed to OnDefaultClick.
    enum EEventScheduling { kClickStart = 1, kClickActionPoint = 2, kClickEnd = 3 };
    // The draw passes, 0 to 6.
    using TDrawLayer = int;
    static constexpr int kDrawLayerCount = 7;

    // Object kinds of GetObjectType.
    static constexpr int kPlainObject = 0;
    static constexpr int kMapEffect = 1;
    static constexpr int kMapElement = 2;
    static constexpr int kWorker = 3;
    static constexpr int kFlyingIcon = 5;

    static constexpr std::uint32_t kPressedColor = 0xFFBFBFBFu;
    static constexpr std::uint32_t kReleasedColor = 0xFFFFFFFFu;
    // Stored frame rectangles of this width mark particle emitters.
    static constexpr int kEmitterMarkerWidth = 123;

    struct _StatusDescription {
        std::string text = "Loosing Time...";
        std::int32_t total = 0;        // ms the timed action lasts
        std::int32_t actionPoint = 0;  // ms after which stage 2 comes
    };

    struct _PSInfo {
        std::unique_ptr<IMapParticleSystem> system;
        float x = 0.0f;
        float y = 0.0f;
    };

    // `renderer` may be null for an object not on a map.
    explicit CVisualMapObject(CIsoRenderer* renderer);
    // Destroys the particle systems and the sprite player.
    virtual ~CVisualMapObject();
    CVisualMapObject(const CVisualMapObject&) = delete;
    CVisualMapObject& operator=(const CVisualMapObject&) = delete;

    virtual int GetObjectType() const { return kPlainObject; }
    virtual std::pair<int, int> GetColumnAndRow() const = 0;
    // The contracts it answers through: its renderer's (the map's session);
    // an object of no renderer has the null session, an element its map's.
    virtual Session& GetSession() const;
    // The tap: an immediate click, or the start of a timed one.
    virtual void OnClick();
    // Click in the player's own town / in a friend's town (both do nothing).
    virtual void OnDefaultClick(EEventScheduling stage);
    virtual void OnFriendClick();
    virtual bool CanBeClicked() const { return false; }
    // Plays the click sound when pressed and tints the sprite.
    virtual void SetIsPressed(bool pressed);
    virtual bool CanBeHandled() const { return true; }
    // False without a (loaded) sprite or a renderer (which holds the screen size).
    virtual bool IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const;
    // What IsOnScreen and GetDrawLayers answer from besides the camera and
    // the screen. The renderer keeps an object's answer while these stay the
    // same, so a class whose IsOnScreen reads more adds it here, or answers
    // false to be asked every frame.
    struct ScreenInputs {
        struct Player {
            const SpritePlayer* player = nullptr;
            const void* sprite = nullptr;
            int animation = 0;
            int frame = 0;
            int flags = 0;
            std::uint32_t spriteChanges = 0;
        };
        float values[6] = {};  // position, anchor, scale
        Player players[2];
        std::uint32_t layers = 0;
        std::uint32_t spriteChanges = 0;  // the object's
        std::uint32_t extra = 0;          // a class's own
        // Floats compare by their bits: a NaN equals itself, -0 differs from 0.
        bool operator==(const ScreenInputs& other) const;
        void SetPlayer(int slot, const SpritePlayer* player);
    };
    virtual bool GetScreenInputs(ScreenInputs& out) const;
    virtual bool HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const;
    // The side of the square a finger can surely hit, in points (the phone's
    // guideline for a touch target); the layout's scale makes it pixels.
    static constexpr float kTouchSquarePoints = 44.0f;
    // Whether the screen point lies in that square centred on the anchor.
    bool IsNearAnchor(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const;
    // A hit beside the figure, asked only where no object's figure is hit:
    // the walkers' touch square; none for other objects.
    virtual bool HitTestTouchSquare(kesto::core::Vector2f /*point*/, const kesto::core::Vector2f& /*origin*/,
                                    float /*zoom*/) const {
        return false;
    }
    // Draws in pass 2 (layer kind 0) or in every pass (layer kind 1); keeps
    // the hit area up to date with the shown frame, even when invisible.
    virtual void Draw(float originX, float originY, float zoom, TDrawLayer layer);
    // The passes Draw draws anything in, bit n for pass n: the renderer calls
    // Draw in these only. A class whose Draw draws in fewer passes may say
    // so; one that overrides Draw keeps every pass unless it says otherwise.
    static constexpr std::uint32_t kAllDrawLayers = (1u << kDrawLayerCount) - 1;
    virtual std::uint32_t GetDrawLayers() const { return kAllDrawLayers; }
    virtual std::uint32_t GetOccupancyFlags() const { return 0x46; }
    // Leaves `out` unchanged without a renderer.
    virtual void GetFootprintCentre(kesto::core::Vector2f& out) const;
    virtual void ShowProgressBar(int value, int maximum, int type, const char* text, const char* text2);
    virtual void HideStatus() {}
    // Completes a pending timed click at once; always 0.
    virtual int ProcessPendingClick();
    virtual _StatusDescription GetStatusDescription() const { return _StatusDescription(); }

    CIsoRenderer* GetRenderer() const { return m_renderer; }
    int GetSizeColumns() const { return m_sizeColumns; }
    int GetSizeRows() const { return m_sizeRows; }
    void SetTilePosition(int column, int row);
    void SetPosition(float x, float y);
    const kesto::core::Vector2f& GetPosition() const { return m_position; }
    void RequestResort(bool resort);
    kesto::core::Vector2f GetScreenPosition(const kesto::core::Vector2f& origin, float zoom) const;
    kesto::core::Vector2f GetScreenPositionAt(float originX, float originY, float zoom) const;
    // Must not be asked without a sprite.
    void GetScreenRect(kesto::core::Rectf& out, const kesto::core::Vector2f& origin, float zoom) const;
    kesto::core::Vector2f ScreenToLocal(const kesto::core::Vector2f& point,
                                        const kesto::core::Vector2f& origin, float zoom) const;

    // Own town: OnDefaultClick; a friend's: OnFriendClick; else nothing.
    void DispatchClick(EEventScheduling stage);
    void UpdatePendingClick(int elapsedMs);
    void DrawPendingClickBar();
    void CancelPendingClick() { m_clickRunning = false; }
    // Runs the timed click's bar over `totalMs` as a plain progress display:
    // no action point, and its end dispatches nothing.
    void StartProgressDisplay(std::int32_t totalMs);
    bool IsClickRunning() const { return m_clickRunning; }
    // A timed click that has not reached its action point yet.
    bool IsWaitingForActionPoint() const { return m_clickRunning && m_waitingForActionPoint; }
    // Replaces stage 3 at the end of the next timed click.
    void SetCompletionCallback(std::function<void()> callback) { m_completion = std::move(callback); }
    void CollectParticleEmitters();
    const std::vector<_PSInfo>& GetParticleEmitters() const { return m_emitters; }
    void InvalidateHitArea() { m_hitAreaDirty = true; }
    const FrameRectArea& GetHitArea() const { return m_hitArea; }
    bool IsPressed() const { return m_pressed; }

    // True when a is drawn before b: layer kind, draw priority, footprint
    // centre y then x, then the order in which they joined the renderer.
    static bool CompareDrawOrder(const CVisualMapObject* a, const CVisualMapObject* b);

    int layerKind = 0;
    int drawPriority = 2;
    kesto::core::Vector2f anchor = kesto::core::Vector2f(0.0f, 0.0f);
    kesto::core::Vector2f scale = kesto::core::Vector2f(1.0f, 1.0f);
    // Set by the click handlers: 1 accepted stage 1, 2 handled stage 2, 3 ended.
    int pendingClickState = 0;

protected:
    // Takes ownership of the sprite player (null allowed).
    void SetSprite(std::unique_ptr<SpritePlayer> sprite);
    // Hands the sprite player over; the object has none afterwards.
    std::unique_ptr<SpritePlayer> TakeSprite();
    SpritePlayer* GetSprite() const { return m_sprite.get(); }
    // Moves the object without re-sorting the draw list.
    void SetPositionUnsorted(float x, float y) { m_position.Set(x, y); }

    int m_sizeRows = 1;
    int m_sizeColumns = 1;

private:
    friend class CIsoRenderer;

    void UpdateHitArea();
    // A player whose sprite file could not be loaded counts as no sprite.
    bool HasSprite() const;

    std::function<void()> m_completion;
    CIsoRenderer* m_renderer;
    kesto::core::Vector2f m_position = kesto::core::Vector2f(0.0f, 0.0f);
    std::unique_ptr<SpritePlayer> m_sprite;
    FrameRectArea m_hitArea;
    int m_cachedFrame = -1;
    int m_cachedAnimation = -1;
    bool m_clickRunning = false;
    bool m_waitingForActionPoint = false;
    std::string m_clickText;
    std::int32_t m_clickTotal = 0;
    std::int32_t m_clickActionPoint = 0;
    std::int32_t m_clickElapsed = 0;
    bool m_pressed = false;
    std::vector<_PSInfo> m_emitters;
    bool m_hitAreaDirty = false;
    // Set by the renderer when the object joins it; breaks depth ties.
    std::uint64_t m_drawSequence = 0;
    // The renderer's last on-screen answer (the passes it draws in, 0 when
    // off screen), what it was worked out from and by which renderer.
    ScreenInputs m_shownInputs;
    std::uint32_t m_shownLayers = 0;
    const CIsoRenderer* m_shownBy = nullptr;
    bool m_shownKept = false;
    // Counts SetSprite and TakeSprite (see ScreenInputs).
    std::uint32_t m_spriteChanges = 0;
};

// The placement grid under an element being placed: a sprite at a tile,
// drawn under every object.
class CPlacementGrid : public CVisualMapObject {
public:
    // The sprite file from the main group, animation 0.
    CPlacementGrid(CIsoRenderer* renderer, const char* spriteFile);
    std::pair<int, int> GetColumnAndRow() const override { return {m_column, m_row}; }
    void SetColumnAndRow(int column, int row);

private:
    int m_column = 0;
    int m_row = 0;
};

}  // namespace game
