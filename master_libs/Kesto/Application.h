#pragma once
// Abstract base of the program's application object. The device shell drives
// the program only through these operations; the application publishes its
// frame time through the time steps below.

#include <cstdint>
#include <string>

namespace kesto {

// One time step: milliseconds as integer and float, seconds, and the reciprocal
// of the float milliseconds (1 when the step is 0).
struct TimeStep {
    std::uint32_t millis = 0;
    float millisF = 0.0f;
    float seconds = 0.0f;
    float invMillis = 1.0f;

    void Set(std::uint32_t ms);
};

class Application {
public:
    Application() = default;
    virtual ~Application() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void Frame() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void OnEnterBackground() = 0;
    virtual void OnEnterForeground() = 0;
    virtual void OnTerminate() = 0;
    virtual void OnMemoryWarning() = 0;
    virtual void SaveState() = 0;
    virtual void OnKeyPressed(int key) = 0;
    virtual void OnKeyReleased(int key) = 0;
    virtual void OnTouchMoved(int id, int x, int y) = 0;
    virtual void OnTouchPressed(int id, int x, int y) = 0;
    virtual void OnTouchReleased(int id, int x, int y) = 0;
    virtual void OnTouchCancelled(int id, int x, int y) = 0;
    virtual void OnRightPointerPressed() = 0;
    virtual void OnRightPointerReleased() = 0;
    virtual void OnwheelDragged(int delta) = 0;
    virtual void OnReservedEvent() = 0;
    virtual bool GetReservedState() = 0;
    virtual bool GetReservedSupport() = 0;
    virtual void SetChangeFlag(bool changed) = 0;

    // What a scripted session reads off the frames (the host's input
    // script): from RecordDrawnTexts(true) on, the texts each frame draws are
    // kept until the next frame; ShowsCondition answers whether the frame
    // drawn last shows `condition` ("text WORDS": a text holding WORDS);
    // DescribeDrawnTexts gives that frame's texts as JSON. The base records
    // nothing, shows nothing and describes nothing.
    virtual void RecordDrawnTexts(bool /*record*/) {}
    virtual bool ShowsCondition(const std::string& /*condition*/) { return false; }
    virtual std::string DescribeDrawnTexts() { return std::string(); }

    void SetElapsedTime(std::uint32_t ms) { m_elapsedTime.Set(ms); }
    void SetFrameTime(std::uint32_t ms) { m_frameTime.Set(ms); }
    void SetRenderTime(std::uint32_t ms) { m_renderTime.Set(ms); }
    const TimeStep& GetElapsedTime() const { return m_elapsedTime; }
    const TimeStep& GetFrameTime() const { return m_frameTime; }
    const TimeStep& GetRenderTime() const { return m_renderTime; }

    // Records `nowMillis` as the current frame's clock and returns the real time
    // since the previous call. The clock is wall time and may step back; the
    // returned delta is then 0, never negative. The first call returns 0.
    std::uint32_t AdvanceClock(std::uint64_t nowMillis);
    std::uint64_t GetCurrentTime() const { return m_currentTime; }
    float GetCurrentTimeF() const { return m_currentTimeF; }

    bool IsExitRequested() const { return m_exitRequest; }
    void RequestExit() { m_exitRequest = true; }

protected:
    TimeStep m_elapsedTime;
    TimeStep m_frameTime;
    TimeStep m_renderTime;
    std::uint64_t m_currentTime = 0;
    float m_currentTimeF = 0.0f;
    bool m_exitRequest = false;

private:
    bool m_clockStarted = false;
};

}  // namespace kesto
