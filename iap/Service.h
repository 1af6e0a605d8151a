#pragma once
// The interface of every purchase service the controller drives, and the
// factory that creates one service of a class. A service answers named
// requests asynchronously: each accepted request ends with one "result"
// event, taken by the controller through HasEvent and PopEvent.

#include <cstdint>

#include "iap/Codes.h"
#include "iap/Event.h"
#include "iap/HookAllocated.h"
#include "webtools/CustomArgument.h"

namespace iap {

class Service : public HookAllocated {
public:
    virtual ~Service() = default;
    // `name` is the name the service was registered under; `settings` the
    // store's creation settings as JSON text. < 0: it cannot start.
    virtual Code Initialize(const char* name, const char* settings) = 0;
    // Ends the service's work; it is uninitialised afterwards.
    virtual Code Shutdown() = 0;
    virtual bool IsInitialized() const = 0;
    virtual Code UpdateSettings(const ovwebtools::CustomAttribute& attribute) = 0;
    // Starts `request` with JSON `data` for command `requesterId`; < 0: it
    // did not start. Else `requestId` names it, and one "result" event
    // follows unless it is cancelled first.
    virtual Code RunRequest(const char* request, const char* data, std::uint32_t requesterId,
                            std::uint32_t& requestId) = 0;
    virtual Code CancelRequest(std::uint32_t requestId) = 0;
    virtual bool IsRequestSupported(const char* request) const = 0;
    // True while the service holds a request of that id.
    virtual bool HasRequest(std::uint32_t requestId) const = 0;
    // Called once per controller update, before HasEvent.
    virtual void Update() = 0;
    virtual bool HasEvent() const = 0;
    // Moves the oldest event out: 0, or 0x80000003 when there is none or the
    // service is not initialised.
    virtual Code PopEvent(EventHandle& out) = 0;
    // Kept for the interface's shape; every service answers 0.
    virtual Code Reserved() { return kOk; }
};

class ServiceFactory : public HookAllocated {
public:
    virtual ~ServiceFactory() = default;
    // A service in its default construction: 0, or 0x80000005 without memory.
    virtual Code Create(Service*& out) = 0;
    // Destroys the service and nulls the pointer; 0.
    virtual Code Destroy(Service*& service) = 0;
};

template <class T>
class ServiceFactoryFor : public ServiceFactory {
public:
    Code Create(Service*& out) override {
        out = new T();
        return out != nullptr ? kOk : kNoMemory;
    }
    Code Destroy(Service*& service) override {
        delete service;
        service = nullptr;
        return kOk;
    }
};

}  // namespace iap
