#pragma once
// What a service of the library keeps of its work: the requests it
// accepted, in creation order, stepped by its Update, and the "result"
// events of those that finished (and of refusals), oldest first, until the
// controller takes them. Owns both. Internal to the library.

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "iap/Codes.h"
#include "iap/Event.h"
#include "iap/HookAllocated.h"
#include "iap/Result.h"

namespace iap {

template <class R>
class RequestList {
public:
    RequestList() = default;
    ~RequestList() { Clear(); }
    RequestList(const RequestList&) = delete;
    RequestList& operator=(const RequestList&) = delete;

    void Add(R* request) { m_requests.push_back(request); }
    bool Has(std::uint32_t id) const {
        for (const R* request : m_requests)
            if (request->GetId() == id) return true;
        return false;
    }
    // The request's Cancel; 0x80000002 when none has that id.
    Code Cancel(std::uint32_t id) {
        for (R* request : m_requests)
            if (request->GetId() == id) return request->Cancel();
        return kBadArgument;
    }
    // Steps each request once, in order; a finished one goes to
    // `finished(request)`, then it and a cancelled one are deleted.
    template <class Finished>
    void Step(Finished finished) {
        for (auto at = m_requests.begin(); at != m_requests.end();) {
            R* request = *at;
            request->Update();
            if (request->IsFinished()) {
                finished(*request);
            } else if (!request->IsCancelled()) {
                ++at;
                continue;
            }
            delete request;
            at = m_requests.erase(at);
        }
    }
    // Cancels and deletes every request (no event) and drops every event.
    void Clear() {
        for (R* request : m_requests) {
            request->Cancel();
            delete request;
        }
        m_requests.clear();
        m_events.clear();
    }

    // Queues the "result" event of one request (dropped without memory).
    void Post(std::uint32_t requestId, std::uint32_t requesterId, const std::string& service,
              const Result& result, const std::string& data) {
        ResultEvent* event = ResultEvent::Make(requestId, requesterId, service, result.ToText(), data);
        if (event != nullptr) m_events.emplace_back(event);
    }
    bool HasEvent() const { return !m_events.empty(); }
    // Moves the oldest event out: 0, or 0x80000003 when none waits.
    Code Pop(EventHandle& out) {
        if (m_events.empty()) return kWrongState;
        out = std::move(m_events.front());
        m_events.pop_front();
        return kOk;
    }

private:
    std::list<R*, IapAllocator<R*>> m_requests;
    std::list<EventHandle, IapAllocator<EventHandle>> m_events;
};

}  // namespace iap
