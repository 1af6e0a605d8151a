#pragma once
// What the audio engine mixes into and how it is driven: an output device
// pulls stereo float frames from a frame source (the mixer) on its own
// thread, or when a test asks. The platform's devices (audio hardware, a WAV
// file) implement it in the program; the engine never includes them.

namespace aurik {

// Fills interleaved stereo float frames; called from the output thread.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual void Render(float* stereo, int frames) = 0;
};

class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // Binds the device to `source`; false when the device cannot be opened
    // (the engine then mixes into its own timed null output instead).
    virtual bool Open(FrameSource* source) = 0;
    // The rate the source must mix at, valid after Open.
    virtual int GetSampleRate() const = 0;
    // Start pulls frames until Stop; both may be called repeatedly.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // After Close the source is never called again.
    virtual void Close() = 0;
};

// Receives mixed frames from a PacedOutput.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void Write(const float* stereo, int frames) = 0;
};

}  // namespace aurik
