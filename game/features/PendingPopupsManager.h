#pragma once
// CPendingPopupsManager: the popups waiting to be shown, in order; made and
// deleted with the content managers. It owns the queue's storage only, not the
// queued entries.

#include <deque>

#include "master_libs/Kesto/core/Singleton.h"

class CPendingPopupInfoEntity;

class CPendingPopupsManager : public Singleton<CPendingPopupsManager> {
public:
    std::deque<CPendingPopupInfoEntity*>& GetQueue() { return m_queue; }
    bool IsShowing() const { return m_showing; }
    void SetShowing(bool showing) { m_showing = showing; }

private:
    std::deque<CPendingPopupInfoEntity*> m_queue;
    bool m_showing = false;
};
