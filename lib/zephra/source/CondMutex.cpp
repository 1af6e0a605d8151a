#include "lib/zephra/source/CondMutex.h"

namespace zephra {

void CondMutex::Wait() {
    // The caller holds the mutex through Lock: adopt it for the wait and hand
    // it back still held.
    std::unique_lock<std::mutex> held(m_mutex, std::adopt_lock);
    m_condition.wait(held);
    held.release();
}

}  // namespace zephra
