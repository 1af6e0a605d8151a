#pragma once
// The body of one record as an input of its own: reads and seeks stay within
// [start, start + body length] of the outer input, so nothing past the body is
// ever consumed. It does not own the outer input.

#include "datarecords/entities/record/RecordStreams.h"

class CEntityRecordWindow : public IRecordInput {
public:
    // The window begins at the outer input's current position.
    CEntityRecordWindow(IRecordInput& outer, int bodyLength);

    int Size() const override { return m_end - m_start; }
    int Tell() const override { return m_outer.Tell() - m_start; }
    int Seek(int delta) override;
    int Read(void* buffer, int count) override;

private:
    IRecordInput& m_outer;
    int m_start = 0;
    int m_end = 0;
};
