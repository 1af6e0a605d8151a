#pragma once
// The console's circular log file: text is written where the end marker
// (0x03) stands, right after the newest text; once a write ends past offset
// 16383 the next text starts again at offset 0. A reader finds the newest
// text just before the one end marker in the file.

#include <atomic>
#include <cstddef>

#include "lib/ovf/source/Mutex.h"

namespace ovf {

class FileStream;

class LogFile {
public:
    static constexpr int kWrapPosition = 16383;
    static constexpr unsigned char kEndMarker = 0x03;

    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens (creating when missing) `name` in base folder 1 and continues at
    // its end marker. False when the file could not be opened.
    bool Open(const char* name);
    void Close();
    bool IsOpen() const { return m_open.load(); }
    // Writes at the end marker and moves the marker behind the text; nothing when not open.
    void Write(const char* text, std::size_t length);

private:
    FileStream* m_stream;
    Mutex m_mutex;  // recursive: a message the stream prints while writing must not lock us out
    bool m_writing;
    std::atomic<bool> m_open;
};

}  // namespace ovf
