#pragma once
// CWorldGrid: the world map. It owns the hex grid of islands and its own
// camera, builds the fixed layout (the player's town, the dream island, the
// add-friends and random-friend islands, or five fake neighbours for a
// child-protected player), adds one island per cached friend as the friend
// cache grows (and rebuilds everything when it shrinks), and turns taps on
// islands into actions: travelling through its owner, or opening a friend's
// popup. The world map state makes it, forwards its frame and touches, and
// the loading state deletes it when the player leaves for a town.

#include <cstdint>
#include <memory>

#include "game/input/TouchReceiver.h"
#include "game/map/Loadable.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace game {

struct Session;

class CHexDrawableTile;
class CHexGrid;
class CMapCamera;
class IFriendIslandPopup;
struct Session;

// What the world map asks of the state that owns it.
class IWorldMapOwner {
public:
    virtual ~IWorldMapOwner() = default;
    // The player chose the selected tile's island (the town, a special
    // island or a fake neighbour).
    virtual void TravelToIsland() = 0;
};

class CWorldGrid : public Singleton<CWorldGrid>, public ILoadable, public TouchReceiver {
public:
    static constexpr int kColumns = 45;
    static constexpr int kRows = 45;
    static constexpr float kHexWidth = 194.0f;
    static constexpr float kHexHeight = 160.0f;
    static constexpr const char* kClickSound = "sfx_ui_button_click.mpc";

    // The grid and the camera for a screen of that size; the grid and its
    // tiles answer their contracts through `session`, which outlives it.
    CWorldGrid(Session& session, float screenWidth, float screenHeight);
    // Deletes the camera and the grid; an open friend popup goes with them.
    ~CWorldGrid() override;

    bool IsLoaded() const override { return m_loaded; }
    // Loads the grid; the first time also sizes it from the world and builds
    // the fixed layout.
    void Load() override;
    // Unloads the grid (the tiles stay).
    void Unload() override;

    // Friend synchronisation, then the camera and the grid. Nothing until loaded.
    void Update(int ms);
    void Draw();

    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int id) override;

    void SetOwnerState(IWorldMapOwner* owner) { m_owner = owner; }
    IWorldMapOwner* GetOwnerState() const { return m_owner; }
    CHexDrawableTile* GetSelectedTile() const;
    static void SetHighlightedIsland(int islandId) { s_highlightedIsland = islandId; }
    static int GetHighlightedIsland() { return s_highlightedIsland; }
    // The grid's size into the world state; nothing until loaded.
    void SyncWorldSize() const;

    Session& GetSession() const { return m_session; }
    CHexGrid& GetHexGrid() const { return *m_grid; }
    CMapCamera& GetCamera() const { return *m_camera; }
    CHexDrawableTile* GetPressedTile() const { return m_pressedTile; }
    int GetPressingTouch() const { return m_pressingTouch; }
    bool HasFriendPopup() const { return m_friendPopup != nullptr; }
    int GetFriendCount() const { return m_friendCount; }

private:
    // The layout of Load, and again after the friends went away.
    void BuildFixedLayout();
    void SyncFriends();
    void ReleasePress();
    void OpenFriendPopup(CHexDrawableTile& tile, kesto::core::TVector2D<float> pos);
    void OnFriendPopupClosed();

    Session& m_session;
    std::unique_ptr<CHexGrid> m_grid;
    std::unique_ptr<CMapCamera> m_camera;
    CHexDrawableTile* m_pressedTile = nullptr;
    int m_pressingTouch = -1;
    int m_pressedColumn = 0;
    int m_pressedRow = 0;
    bool m_loaded = false;
    bool m_layoutBuilt = false;
    IWorldMapOwner* m_owner = nullptr;
    std::unique_ptr<IFriendIslandPopup> m_friendPopup;
    // A popup that closed, deleted at the next update (not inside its callback).
    std::unique_ptr<IFriendIslandPopup> m_closedPopup;
    // The island whose label is hidden while the popup is up.
    CHexDrawableTile* m_popupTile = nullptr;
    int m_friendCount = 0;

    static inline int s_highlightedIsland = 0;
};

}  // namespace game
