#include "datarecords/entities/record/EntityRecordWindow.h"

#include <algorithm>
#include <cstdint>

CEntityRecordWindow::CEntityRecordWindow(IRecordInput& outer, int bodyLength)
    : m_outer(outer), m_start(outer.Tell()), m_end(outer.Tell() + (bodyLength < 0 ? 0 : bodyLength)) {}

int CEntityRecordWindow::Seek(int delta) {
    const int64_t here = m_outer.Tell();
    const int64_t target = std::clamp<int64_t>(here + delta, m_start, m_end);
    m_outer.Seek(static_cast<int>(target - here));
    return Tell();
}

int CEntityRecordWindow::Read(void* buffer, int count) {
    const int left = m_end - m_outer.Tell();
    if (count <= 0 || left <= 0) return 0;
    return m_outer.Read(buffer, std::min(count, left));
}
