#pragma once
// The body of one record as an input of its own: reads and seeks stay within
// [start, start + body length] of the outer input, so nothing past the body is
// ever consumed. It does not own the outer input. While the window lives the
// outer is moved through it only: the window keeps the position itself and,
// when the outer holds the whole body in memory, reads the bytes straight from
// there and moves the outer when it seeks and when it ends.

#include <cstdint>

#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/record/RecordStreams.h"

class CEntityRecordWindow final : public IRecordInput {
public:
    // The window begins at the outer input's current position.
    CEntityRecordWindow(IRecordInput& outer, int bodyLength);
    // Leaves the outer where the window stands.
    ~CEntityRecordWindow() override;
    CEntityRecordWindow(const CEntityRecordWindow&) = delete;
    CEntityRecordWindow& operator=(const CEntityRecordWindow&) = delete;

    int Size() const override { return m_end - m_start; }
    int Tell() const override { return m_pos - m_start; }
    int Seek(int delta) override;
    int Read(void* buffer, int count) override {
        if (m_bytes == nullptr) return ReadOuter(buffer, count);
        const int left = m_end - m_pos;
        const int n = count < left ? count : left;
        if (n <= 0) return 0;
        CopyRecordBytes(buffer, m_bytes + m_pos, n);
        m_pos += n;
        return n;
    }

    // The next `count` bytes, passed over, when they are in memory and all
    // before the end; null, passing nothing, otherwise.
    const uint8_t* Take(int count) {
        if (m_bytes == nullptr || count < 0 || count > m_end - m_pos) return nullptr;
        const uint8_t* at = m_bytes + m_pos;
        m_pos += count;
        return at;
    }

    // The window's bytes from its position 0 when all of them are in memory;
    // null when they are read through the outer.
    const uint8_t* Bytes() const { return m_bytes != nullptr ? m_bytes + m_start : nullptr; }

private:
    int ReadOuter(void* buffer, int count);

    IRecordInput& m_outer;
    int m_start = 0;
    int m_end = 0;
    int m_pos = 0;       // in the outer's positions
    int m_outerPos = 0;  // where the outer stands
    // The outer's bytes from its position 0, when it holds all of the body.
    const uint8_t* m_bytes = nullptr;
};
