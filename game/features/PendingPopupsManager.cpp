#include "game/features/PendingPopupsManager.h"

#include <utility>

#include "datarecords/entities/gen/CLevelUpPopupInfoEntity.h"
#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "game/features/PendingPopupServices.h"

CPendingPopupsManager::CPendingPopupsManager() = default;

CPendingPopupsManager::~CPendingPopupsManager() = default;

void CPendingPopupsManager::AddPopup(std::unique_ptr<CPendingPopupInfoEntity> entry) {
    if (entry == nullptr) return;
    m_queue.push_back(std::move(entry));
    Saved();
}

void CPendingPopupsManager::AddLevelUpPopup(int level) {
    auto entry = std::make_unique<CLevelUpPopupInfoEntity>();
    entry->SetPopupType(game::kLevelUpPopup);
    entry->SetLevel(level);
    AddPopup(std::move(entry));
}

std::unique_ptr<CPendingPopupInfoEntity> CPendingPopupsManager::PopFront() {
    if (m_queue.empty()) return nullptr;
    std::unique_ptr<CPendingPopupInfoEntity> front = std::move(m_queue.front());
    m_queue.pop_front();
    Saved();
    return front;
}

void CPendingPopupsManager::ShowNextPopup() {
    const std::unique_ptr<CPendingPopupInfoEntity> front = PopFront();
    if (front == nullptr || front->GetPopupType() != game::kLevelUpPopup) return;
    const auto* levelUp = dynamic_cast<const CLevelUpPopupInfoEntity*>(front.get());
    if (levelUp != nullptr && m_showLevelUp) m_showLevelUp(levelUp->GetLevel());
}

std::vector<std::uint8_t> CPendingPopupsManager::Save() const {
    CRecordBufferOutput out;
    const auto count = static_cast<std::uint32_t>(m_queue.size());
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                  static_cast<std::uint8_t>(count >> 16),
                                  static_cast<std::uint8_t>(count >> 24)};
    out.Write(head, 4);
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    for (const auto& entry : m_queue) registry.Write(out, *entry, kHeadIdSave);
    return out.Bytes();
}

void CPendingPopupsManager::Load(const std::uint8_t* data, std::size_t size) {
    m_queue.clear();
    if (data == nullptr || size < 4) return;
    const std::uint32_t count =
        data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    CRecordBufferInput in(data + 4, static_cast<int>(size - 4));
    const CEntityRWRegistry& registry = CEntityRWRegistry::GetInstance();
    for (std::uint32_t i = 0; i < count && in.Tell() < in.Size(); ++i) {
        const int before = in.Tell();
        std::unique_ptr<CEntity> entity = registry.ReadEntity(in);
        if (auto* entry = dynamic_cast<CPendingPopupInfoEntity*>(entity.get())) {
            entity.release();
            m_queue.emplace_back(entry);
        }
        // A record that takes nothing cannot be skipped past.
        if (in.Tell() == before) break;
    }
}

void CPendingPopupsManager::Saved() const {
    if (m_store) m_store(Save());
}
