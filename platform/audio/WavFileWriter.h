#pragma once
// Writes stereo float frames to a 16-bit PCM WAVE file, so a headless
// session's sound can be listened to and checked. The header's sizes are
// written when the file is closed.

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates (or replaces) `path`; false when it cannot be written.
    bool Open(const std::string& path, int rate);
    // Appends frames, each sample scaled by 32768 and clamped to the 16-bit
    // range; false after a write error
    // (the file is then left as far as it got).
    bool Write(const float* stereo, int frames);
    // Writes the sizes into the header and closes; false on a write error.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    std::uint64_t GetFramesWritten() const { return m_frames; }

private:
    std::FILE* m_file = nullptr;
    std::uint64_t m_frames = 0;
    bool m_failed = false;
    int m_rate = 0;
};

}  // namespace platform
