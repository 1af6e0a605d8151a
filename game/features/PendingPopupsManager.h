#pragma once
// CPendingPopupsManager: the popups that wait to be shown while the town is
// on screen, one at a time, first in first out; made and deleted with the
// content managers. Only level-up popups (kind 0, value the level) are shown.
// Every change goes to the store the game gives (the save block
// "pendingpopupsdata" in the user folder, game/player/SaveBlocks.h), so what
// is still pending when the game ends shows after the next start. Main
// thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "master_libs/Kesto/core/Singleton.h"

class CPendingPopupInfoEntity;

class CPendingPopupsManager : public Singleton<CPendingPopupsManager> {
public:
    using Queue = std::deque<std::unique_ptr<CPendingPopupInfoEntity>>;
    // Saves the queue (none: nothing is saved).
    using Store = std::function<void(const Queue& queue)>;
    // Shows the level-up popup of the level (none: nothing is shown).
    using LevelUpShower = std::function<void(int level)>;

    CPendingPopupsManager();
    ~CPendingPopupsManager() override;

    void SetStore(Store store) { m_store = std::move(store); }
    void SetLevelUpShower(LevelUpShower shower) { m_showLevelUp = std::move(shower); }

    // Appends the entry and saves.
    void AddPopup(std::unique_ptr<CPendingPopupInfoEntity> entry);
    // A level-up popup entry (kind 0, the level) appended and saved.
    void AddLevelUpPopup(int level);
    // The front entry, taken off and saved; null when none is queued.
    std::unique_ptr<CPendingPopupInfoEntity> PopFront();
    // Takes the front entry; a level-up is shown, any other kind dropped.
    void ShowNextPopup();

    void SetShowEnabled(bool enabled) { m_showEnabled = enabled; }
    bool IsShowEnabled() const { return m_showEnabled; }

    // The saved queue in place of the one held (a second load does not
    // double it); not saved again.
    void Replace(Queue queue);

    std::size_t GetCount() const { return m_queue.size(); }
    const Queue& GetQueue() const { return m_queue; }

private:
    void Saved() const;

    Queue m_queue;
    bool m_showEnabled = false;
    Store m_store;
    LevelUpShower m_showLevelUp;
};
