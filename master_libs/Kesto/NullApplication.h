#pragma once
// An application that ignores every event. Applications that watch only a
// few operations derive from it and override those.

#include "master_libs/Kesto/Application.h"

namespace kesto {

class NullApplication : public Application {
public:
    void Init() override {}
    void Shutdown() override {}
    void Frame() override {}
    void Pause() override {}
    void Resume() override {}
    void OnEnterBackground() override {}
    void OnEnterForeground() override {}
    void OnTerminate() override {}
    void OnMemoryWarning() override {}
    void SaveState() override {}
    void OnKeyPressed(int) override {}
    void OnKeyReleased(int) override {}
    void OnTouchMoved(int, int, int) override {}
    void OnTouchPressed(int, int, int) override {}
    void OnTouchReleased(int, int, int) override {}
    void OnTouchCancelled(int, int, int) override {}
    void OnRightPointerPressed() override {}
    void OnRightPointerReleased() override {}
    void OnwheelDragged(int) override {}
    void OnReservedEvent() override {}
    bool GetReservedState() override { return false; }
    bool GetReservedSupport() override { return false; }
    void SetChangeFlag(bool) override {}
};

}  // namespace kesto
