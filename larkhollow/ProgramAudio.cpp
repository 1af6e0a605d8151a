/*
 * Chooses where the engine's sound goes, a WAV file, the sound card or a paced output that
 * discards it, and starts and ends the engine around that choice. A file path wins over the
 * window, and the window over the clock. Start sets the device before the engine initialises, Pump
 * drives the paced outputs, and Finish takes everything down in the reverse order of use.
 */
#include "larkhollow/ProgramAudio.h"

#include <cstdio>

#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/OutputDevice.h"
#include "lib/aurik/src/PacedOutput.h"
#include "platform/audio/SdlAudioDevice.h"
#include "platform/audio/WavFileWriter.h"

namespace app {

namespace {

constexpr int kRate = 48000;

// The sound card as the engine's output device.
class CardOutput : public aurik::OutputDevice {
public:
    bool Open(aurik::FrameSource* source) override {
        // The callback keeps the bare source pointer, so the source has to live until the device
        // is closed.
        return m_device.Open(kRate, [source](float* stereo, int frames) { source->Render(stereo, frames); });
    }
    int GetSampleRate() const override { return m_device.GetSampleRate(); }
    void Start() override { m_device.Start(); }
    void Stop() override { m_device.Stop(); }
    void Close() override { m_device.Close(); }

private:
    platform::SdlAudioDevice m_device;
};

// Borrows the writer, which must outlive it; Finish resets the sink before the file.
class FileSink : public aurik::FrameSink {
public:
    explicit FileSink(platform::WavFileWriter& file) : m_file(file) {}
    void Write(const float* stereo, int frames) override { m_file.Write(stereo, frames); }

private:
    platform::WavFileWriter& m_file;
};

}  // namespace

ProgramAudio::ProgramAudio(Clock clock, bool threaded) : m_clock(std::move(clock)), m_threaded(threaded) {}

ProgramAudio::~ProgramAudio() {
    // The result is lost here; a caller who needs to know whether the file is complete calls
    // Finish itself.
    Finish();
}

bool ProgramAudio::Start(bool windowed, const std::string& audioOutPath, std::string* error) {
    if (m_started) return true;
    aurik::OutputDevice* device = nullptr;
    if (!audioOutPath.empty()) {
        m_file = std::make_unique<platform::WavFileWriter>();
        if (!m_file->Open(audioOutPath, kRate)) {
            if (error != nullptr) *error = "cannot write the sound file " + audioOutPath;
            // Nothing of the failed try is kept and m_started is still false, so Start can be
            // called again.
            m_file.reset();
            return false;
        }
        m_sink = std::make_unique<FileSink>(*m_file);
        m_paced = std::make_unique<aurik::PacedOutput>(kRate, m_sink.get(), m_clock, m_threaded);
        device = m_paced.get();
    } else if (windowed) {
        // A card that does not open leaves the engine its own null output.
        m_card = std::make_unique<CardOutput>();
        device = m_card.get();
    } else if (m_clock) {
        // Mixed to nowhere on the given clock: what plays ends when the
        // session's time says, so a scripted run replays the same.
        m_paced = std::make_unique<aurik::PacedOutput>(kRate, nullptr, m_clock, m_threaded);
        device = m_paced.get();
    }
    // The device is null when there is no path, no window and no clock. The engine gets a bare
    // pointer; this object keeps the ownership.
    aurik::Engine::SetOutputDevice(device);
    aurik::Engine::GetInstance()->Initialize();
    m_started = true;
    return true;
}

void ProgramAudio::Pump() {
    // Does nothing for the sound card, which asks for its frames through its own callback.
    if (m_paced) m_paced->Pump();
}

bool ProgramAudio::Finish() {
    if (!m_started) return true;
    // Cleared first, so a second call, such as the destructor's, returns true at once.
    m_started = false;
    // The engine goes before the devices it points to, then the paced output before its sink, and
    // the sink before the file it writes to.
    aurik::Engine::DestroyInstance();
    aurik::Engine::SetOutputDevice(nullptr);
    m_card.reset();
    m_paced.reset();
    m_sink.reset();
    bool written = true;
    if (m_file) {
        // Closed last, when nothing is left that could still write to it.
        written = m_file->Close();
        if (!written) std::fprintf(stderr, "larkhollow: the sound file was not written completely\n");
        m_file.reset();
    }
    return written;
}

}  // namespace app
