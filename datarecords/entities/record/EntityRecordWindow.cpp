#include "datarecords/entities/record/EntityRecordWindow.h"

#include <algorithm>
#include <typeinfo>

namespace {

// The bytes of `input` from its position 0 when it holds them all in memory.
const uint8_t* BytesOf(const IRecordInput& input) {
    if (typeid(input) == typeid(CRecordBufferInput))
        return static_cast<const CRecordBufferInput&>(input).Data();
    if (typeid(input) == typeid(CEntityRecordWindow))
        return static_cast<const CEntityRecordWindow&>(input).Bytes();
    return nullptr;
}

}  // namespace

CEntityRecordWindow::CEntityRecordWindow(IRecordInput& outer, int bodyLength)
    : m_outer(outer),
      m_start(outer.Tell()),
      m_end(m_start + (bodyLength < 0 ? 0 : bodyLength)),
      m_pos(m_start),
      m_outerPos(m_start) {
    // A body that runs past the outer is read through it, which cuts it short.
    if (m_end <= outer.Size()) m_bytes = BytesOf(outer);
}

CEntityRecordWindow::~CEntityRecordWindow() {
    if (m_pos != m_outerPos) m_outer.Seek(m_pos - m_outerPos);
}

int CEntityRecordWindow::Seek(int delta) {
    const int64_t target = std::clamp<int64_t>(static_cast<int64_t>(m_pos) + delta, m_start, m_end);
    m_pos = m_outer.Seek(static_cast<int>(target - m_outerPos));
    m_outerPos = m_pos;
    return Tell();
}

int CEntityRecordWindow::ReadOuter(void* buffer, int count) {
    const int left = m_end - m_pos;
    if (count <= 0 || left <= 0) return 0;
    const int read = m_outer.Read(buffer, std::min(count, left));
    m_pos += read;
    m_outerPos = m_pos;
    return read;
}
