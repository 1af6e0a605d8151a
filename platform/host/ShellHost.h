#pragma once
// The Linux stand-in for the phone's application loop: launches the delegate,
// then once per display refresh runs the work other threads posted to the
// main thread, pumps the web services, delivers the device's events (from the window and from a
// scripted input file), lets a frame pass for the hosted screens and drives
// the frame, until the application
// asks to exit, the device terminates it or the frame count is reached.

#include <string>

#include "app/FrameDriver.h"
#include "app/ShellServices.h"
#include "platform/host/CommandLine.h"

namespace kesto {
class VirtualClock;
}

namespace app {

class HostPlatform;

class ShellHost {
public:
    ShellHost(HostPlatform& platform, ShellServices& services, const HostOptions& options,
              ApplicationFactory factory);

    // Runs the session; 0 when it ended normally, 1 when the game could not
    // start or a screenshot could not be written (the reason in `message`,
    // unless an alert told it already), 2 for a bad input script. A script's
    // "shot NAME" keeps the frame drawn after it as NAME.png in the folder of
    // the screenshot path (the current folder without one).
    int Run(std::string& message);
    long GetFramesRun() const { return m_framesRun; }
    // Frames follow the phone's refresh rate (on by default); tests run them back to back.
    void SetFramePacing(bool paced) { m_paced = paced; }
    // Runs the session on `clock` (not owned; null for the wall clock): it is
    // the system's time source while the session runs and moves 1/60 s after
    // every frame, and frames follow each other at once, so a session replays
    // to the same frames however fast the machine is.
    void SetVirtualClock(kesto::VirtualClock* clock) { m_clock = clock; }
    // The process ends once Run returns: what the system frees is left to it.
    void SetEndsProcess(bool ends) { m_endsProcess = ends; }

private:
    std::string ShotPath(const std::string& name) const;
    // The frame just shown, as NAME.png; false when it cannot be written.
    bool KeepShot(const std::string& name, kesto::Application* game);

    HostPlatform& m_platform;
    ShellServices& m_services;
    HostOptions m_options;
    ApplicationFactory m_factory;
    long m_framesRun = 0;
    bool m_paced = true;
    kesto::VirtualClock* m_clock = nullptr;
    bool m_endsProcess = false;
};

// The executable's whole run: reads the flags, picks the windowed or the
// headless host (on a virtual clock unless --realtime), runs the session with
// the application the factory makes and writes the screenshot. The run works
// in the user folder and gives the caller's working folder back. `neighbours` are the subsystems around the
// shell that exist; the hosted screens stand in for the missing screens. Returns the process exit code.
// kEndsProcess: the caller's process ends after the run, so the graphics
// contexts are left to the system (an in-process run destroys them).
enum class RunEnd { kReturns, kEndsProcess };
int RunLarkhollow(int argc, const char* const* argv, ApplicationFactory factory,
                  const ShellServices& neighbours, RunEnd end = RunEnd::kReturns);

}  // namespace app
