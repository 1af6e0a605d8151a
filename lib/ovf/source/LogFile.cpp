/*
 * Keeps a circular text log in one file, using an end marker byte to remember where the newest
 * text stops. Open finds the marker and leaves the stream just behind it, and each Write steps
 * back over it, writes the text and puts a new marker down. The mutex guards the stream position
 * these steps share.
 */
#include "lib/ovf/source/LogFile.h"

#include <vector>

#include "lib/ovf/source/FileStream.h"
#include "lib/ovf/source/FileSystem.h"

namespace ovf {

LogFile::LogFile() : m_stream(new FileStream()), m_mutex(1), m_writing(false), m_open(false) {}

LogFile::~LogFile() {
    Close();
    delete m_stream;
}

bool LogFile::Open(const char* name) {
    m_mutex.Lock();
    m_open.store(false);
    bool opened = m_stream->Open(name, kFileRead | kFileWrite | kFileCreate | 0x400);
    if (opened) {
        const int size = m_stream->GetSize();
        std::vector<unsigned char> contents(static_cast<std::size_t>(size > 0 ? size : 0));
        // Without a marker, or when the read comes up short, writing continues at the end of the
        // file.
        int position = size;
        if (size > 0 && m_stream->ReadWithOffset(contents.data(), size, 0) == size) {
            for (int i = 0; i < size; ++i) {
                if (contents[static_cast<std::size_t>(i)] == kEndMarker) {
                    position = i + 1;  // the next write steps back onto the marker
                    break;
                }
            }
        }
        opened = m_stream->Seek(position, 0);
    }
    m_open.store(opened);
    m_mutex.Unlock();
    return opened;
}

void LogFile::Close() {
    m_mutex.Lock();
    m_open.store(false);
    m_stream->Close();
    m_mutex.Unlock();
}

void LogFile::Write(const char* text, std::size_t length) {
    m_mutex.Lock();
    // A message printed from inside this write is left out of the file.
    if (m_open.load() && !m_writing) {
        m_writing = true;
        const int position = m_stream->Tell();
        unsigned char before = 0;
        // The byte before the position is checked first, so that only a marker is overwritten and
        // never log text.
        if (position > 0 && m_stream->ReadWithOffset(&before, 1, position - 1) == 1 && before == kEndMarker) {
            m_stream->Seek(position - 1, 0);
        }
        m_stream->Write(text, static_cast<int>(length));
        // The wrap comes before the marker is written, so the marker lands at offset 0 and the
        // next write replaces it there.
        if (m_stream->Tell() > kWrapPosition) m_stream->Seek(0, 0);
        m_stream->Write(&kEndMarker, 1);
        m_writing = false;
    }
    m_mutex.Unlock();
}

}  // namespace ovf
