/*
 * Runs a subclass's Run on an operating-system thread and keeps the thread registry's table in
 * step with it. Start, on the caller's side, reserves a table place, joins any finished run and
 * asks the Impl for a new thread. RunOnNewThread, on the other side, turns the reservation into an
 * entry, runs the start hooks, Run and the end hooks, then leaves the table. The atomic m_state
 * links both sides: Start refuses anything but idle, and the new thread sets idle as its last
 * step.
 */
#include "lib/ovf/source/Thread.h"

#include <cstdio>

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Core.h"
#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/ThreadRegistry.h"
#include "lib/ovf/source/iphone/ThreadImpl.h"

namespace ovf {

namespace thread {

ImplBase::ImplBase() : m_name("thread"), m_priority(0) {}

ImplBase::~ImplBase() = default;

void ImplBase::SetName(const char* name) {
    // A std::string must not be built from a null pointer, so null becomes an empty name.
    m_name = name != nullptr ? name : "";
}

void ImplBase::RefreshName() {}

std::uint64_t ImplBase::GetId() {
    return 0;
}

void ImplBase::Suspend() {
    std::printf("[ovf] Thread::Suspend not supported\n");
}

int ImplBase::Reserved0() {
    return 0;
}

void ImplBase::Resume() {
    std::printf("[ovf] Thread::Resume not supported\n");
}

void ImplBase::SetPriority(int priority) {
    m_priority = priority;
}

int ImplBase::GetPriority() {
    return m_priority;
}

void ImplBase::Reserved1() {}

int ImplBase::Reserved2() {
    return 0;
}

int ImplBase::GetSchedulingPolicy() {
    return 5;
}

void ImplBase::SetSchedulingPolicy(int) {}

}  // namespace thread

Thread::Thread(int stackSize)
    : m_runnable(nullptr),
      m_stackSize(stackSize),
      m_state(kIdle),
      m_noJoin(false),
      m_name(),
      m_impl(FrameworkNew<Impl>(this)) {}

Thread::~Thread() {
    if (m_impl != nullptr) {
        if (m_noJoin || m_impl->IsNoJoin()) {
            m_impl->Detach();
        } else {
            m_impl->Join();
        }
    }
    FrameworkDelete(m_impl);
}

bool Thread::Start(int priority) {
    if (m_impl == nullptr || GetState() != kIdle) return false;
    Core* core = Core::Get();
    if (core == nullptr) return false;
    ThreadRegistry& registry = core->GetThreadRegistry();
    // Reserving here lets a full table fail in the caller, where false can still be returned;
    // RunOnNewThread has no way to report it.
    if (!registry.ReserveSlot()) return false;
    // A finished run leaves a handle that must be joined before reuse.
    m_impl->Join();
    m_runnable = this;
    m_impl->StorePriority(priority);
    m_state.store(kStartRequested);
    if (!m_impl->Start(priority)) {
        registry.CancelReservation();
        return false;
    }
    return true;
}

bool Thread::Join() {
    return m_impl != nullptr && m_impl->Join();
}

void Thread::RunOnNewThread() {
    ThreadRegistry& registry = Core::Get()->GetThreadRegistry();
    m_state.store(kRunning);
    registry.AddReservedThread(this);
    registry.RunStartHooks();
    Sleep(10);
    // Applies the priority Start stored, now from inside the running thread.
    m_impl->SetPriority(m_impl->GetPriority());
    m_runnable->Run();
    registry.RunEndHooks();
    registry.RemoveThread(this);
    // Idle only once the end hooks ran and the registry forgot the thread.
    m_state.store(kIdle);
}

}  // namespace ovf
