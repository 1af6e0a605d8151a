/*
 * Queues popup entries and passes the whole queue to the store after each append or removal.
 * Showing goes through PopFront, so an entry has left the saved queue before its popup appears.
 */
#include "game/features/PendingPopupsManager.h"

#include <utility>

#include "datarecords/entities/gen/CLevelUpPopupInfoEntity.h"
#include "datarecords/entities/gen/CPendingPopupInfoEntity.h"
#include "game/features/PendingPopupServices.h"

// Defined here, where the entry type is complete, as deleting the queue's entries requires.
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
    // An entry of another kind is already off the queue and is destroyed on return.
    if (front == nullptr || front->GetPopupType() != game::kLevelUpPopup) return;
    const auto* levelUp = dynamic_cast<const CLevelUpPopupInfoEntity*>(front.get());
    if (levelUp != nullptr && m_showLevelUp) m_showLevelUp(levelUp->GetLevel());
}

void CPendingPopupsManager::Replace(Queue queue) {
    // Skips Saved, since these entries come from the store.
    m_queue = std::move(queue);
}

void CPendingPopupsManager::Saved() const {
    if (m_store) m_store(m_queue);
}
