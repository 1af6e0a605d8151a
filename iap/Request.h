#pragma once
// The base of every service's request objects: the id the service handed
// back from RunRequest and the id of the command that asked.

#include <cstdint>

#include "iap/Codes.h"
#include "iap/HookAllocated.h"

namespace iap {

class Request : public HookAllocated {
public:
    Request(std::uint32_t id, std::uint32_t requesterId) : m_id(id), m_requesterId(requesterId) {}
    virtual ~Request() = default;

    virtual std::uint32_t GetId() const { return m_id; }
    virtual std::uint32_t GetRequesterId() const { return m_requesterId; }
    // What each service's request classes supply.
    virtual bool IsRunning() const = 0;
    virtual bool IsFinished() const = 0;
    virtual bool IsCancelled() const = 0;
    virtual void Update() = 0;
    // 0 when the request will leave without a result; a failure when it cannot be cancelled.
    virtual Code Cancel() = 0;
    virtual const char* GetName() const = 0;

private:
    std::uint32_t m_id;
    std::uint32_t m_requesterId;
};

}  // namespace iap
