#pragma once
// CWormTile: one ground cell of the whack-a-worm field, untouched (not
// drawn), an open hole worms come up from, or a hole the magic whirl closed.
// Its first open or close makes its tile record, which every later change
// rewrites. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "game/core/graphics/SpritePlayer.h"
#include "game/minigames/whackaworm/Worm.h"

class CWormTileEntity;

namespace game {

class CWormTile {
public:
    enum HoleState : int { kUntouched = 0, kClosed = 16, kOpen = 256 };
    using Closed = std::function<void(CWormTile&)>;

    // `column` 0 is the rightmost, next to the apples. The records list
    // (the playfield's) receives this tile's record and outlives the tile.
    CWormTile(int column, int row, const WormCells& cells, int hostTemplateId,
              std::vector<std::unique_ptr<CWormTileEntity>>& records, Closed closed);
    ~CWormTile();
    CWormTile(const CWormTile&) = delete;
    CWormTile& operator=(const CWormTile&) = delete;

    void Open();
    void Close();
    // Only an open hole: a point on its frame closes it (and tells the
    // closed callback); true then.
    bool HitTest(kesto::core::Vector2f point);
    void Render();

    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    int GetHoleState() const { return m_holeState; }
    const SpritePlayer& GetSprite() const { return m_sprite; }

private:
    void WriteRecord();

    int m_holeState = kUntouched;
    SpritePlayer m_sprite;
    int m_column;
    int m_row;
    int m_hostTemplateId;
    CWormTileEntity* m_record = nullptr;
    std::vector<std::unique_ptr<CWormTileEntity>>& m_records;
    Closed m_closed;
};

}  // namespace game
