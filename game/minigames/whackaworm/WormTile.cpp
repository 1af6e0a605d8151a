/*
 * Places one ground cell's sprite and moves the cell between untouched, open and closed, drawing
 * it only once it has become a hole. Open and Close set the state first, then hand it to
 * WriteRecord and pick the frame. HitTest goes through Close, so a tapped hole is already closed
 * and recorded when the callback runs.
 */
#include "game/minigames/whackaworm/WormTile.h"

#include "datarecords/entities/gen/CWormTileEntity.h"
#include "game/gui/LayoutScreen.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {
constexpr int kOpenFrame = 11;
constexpr int kClosedFrame = 12;
}  // namespace

// Columns count from the right: with cells 64 wide starting at 0, column 9 sits at x 0 and column
// 0 at 576.
CWormTile::CWormTile(int column, int row, const WormCells& cells, int hostTemplateId,
                     std::vector<std::unique_ptr<CWormTileEntity>>& records, Closed closed)
    : m_sprite(kesto::stream::StreamManager::GetMainGroup(), kesto::String(kWormUiSprite),
               cells.left + static_cast<float>(9 - column) * cells.Width(),
               cells.top + static_cast<float>(row) * cells.Height()),
      m_column(column),
      m_row(row),
      m_hostTemplateId(hostTemplateId),
      m_records(records),
      m_closed(std::move(closed)) {
    if (LayoutScreen::Current().width == 480.0f) m_sprite.SetScale(0.5f);
}

CWormTile::~CWormTile() = default;

void CWormTile::WriteRecord() {
    // The list owns the record. m_record stays valid while the list grows, because only the
    // unique_ptrs move.
    if (m_record == nullptr) {
        m_records.push_back(std::make_unique<CWormTileEntity>());
        m_record = m_records.back().get();
    }
    m_record->SetState(m_holeState);
    m_record->SetInt2(m_column);
    m_record->SetInt3(m_row);
    m_record->SetInt5(m_hostTemplateId);
}

void CWormTile::Open() {
    m_holeState = kOpen;
    WriteRecord();
    m_sprite.SetFrame(kOpenFrame);
    if (LayoutScreen::Current().width >= 2048.0f) m_sprite.SetScale(2.0f);
}

void CWormTile::Close() {
    m_holeState = kClosed;
    WriteRecord();
    m_sprite.SetFrame(kClosedFrame);
}

bool CWormTile::HitTest(kesto::core::Vector2f point) {
    if (m_holeState != kOpen) return false;
    kesto::core::Rectf rect;
    m_sprite.GetRect(rect);
    // The frame's rectangle is relative to the sprite, so the sprite's position is added.
    if (point.x < rect.min.x + m_sprite.x || point.x > rect.max.x + m_sprite.x ||
        point.y < rect.min.y + m_sprite.y || point.y > rect.max.y + m_sprite.y) {
        return false;
    }
    Close();
    if (m_closed) m_closed(*this);
    return true;
}

void CWormTile::Render() {
    if (m_holeState == kClosed || m_holeState == kOpen) m_sprite.Draw();
}

}  // namespace game
