#pragma once
// The program's sound output: where the audio engine mixes. A WAVE file when
// --audio-out names one (mixed in time, with or without a window), the sound
// card when the game has a window, else nowhere: on the given clock when
// there is one (the headless session's), else the engine's own timed null
// output.
// Start also starts the engine over it; the engine goes before the output.

#include <functional>
#include <memory>
#include <string>

namespace aurik {
class OutputDevice;
class PacedOutput;
class FrameSink;
}  // namespace aurik

namespace platform {
class WavFileWriter;
}  // namespace platform

namespace app {

class ProgramAudio {
public:
    // Seconds, never going back. Tests give a virtual clock with `threaded`
    // false and mix with Pump; the program uses the steady clock and a thread.
    using Clock = std::function<double()>;

    explicit ProgramAudio(Clock clock = nullptr, bool threaded = true);
    ~ProgramAudio();
    ProgramAudio(const ProgramAudio&) = delete;
    ProgramAudio& operator=(const ProgramAudio&) = delete;

    // Chooses the output and starts the engine over it. False with the reason
    // when the file cannot be made (nothing is started then).
    bool Start(bool windowed, const std::string& audioOutPath, std::string* error);
    // An unthreaded WAVE output mixes what its clock says is due.
    void Pump();
    // Destroys the engine, then closes the output (the file gets its sizes).
    // False when the file could not be written completely.
    bool Finish();

private:
    const Clock m_clock;
    const bool m_threaded;
    std::unique_ptr<platform::WavFileWriter> m_file;
    std::unique_ptr<aurik::FrameSink> m_sink;
    std::unique_ptr<aurik::PacedOutput> m_paced;
    std::unique_ptr<aurik::OutputDevice> m_card;
    bool m_started = false;
};

}  // namespace app
