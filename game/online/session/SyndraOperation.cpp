#include "game/online/session/SyndraOperation.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace game::sns {

// What a request's completion holds of its operation: null once the
// operation is gone. The lock makes the detachment wait for a completion
// that is running.
struct ISNSOperation::Link {
    std::mutex lock;
    ISNSOperation* operation = nullptr;
};

ISNSOperation::ISNSOperation(int kind, GameSeconds now)
    : m_kind(kind), m_now(std::move(now)), m_link(std::make_shared<Link>()) {
    m_link->operation = this;
}

ISNSOperation::~ISNSOperation() {
    {
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->operation = nullptr;
    }
    // The completion of the queued copy is the link's; this handle's own
    // callbacks go with it.
    m_response = zephra::ZephraRequest();
    m_request.reset();
}

bool ISNSOperation::IsDone() const {
    const int state = GetState();
    return state == kTimedOut || state == kSucceeded || state == kFailed;
}

void ISNSOperation::Update() {
    if (GetState() == kCreated) Start();
    if (GetState() == kResponded) Finish();
    if (GetState() != kStarted) return;
    // Unsigned: game time going backwards gives a huge difference, a time-out.
    if (Now() - m_startTime <= kTimeoutSeconds) return;
    int expected = kStarted;
    // Lost the race: the response came first and the next Update finishes it.
    if (m_state.compare_exchange_strong(expected, kTimedOut, std::memory_order_acq_rel))
        std::fprintf(stderr, "online: an operation of kind %d timed out after %u game seconds\n", m_kind,
                     static_cast<unsigned>(kTimeoutSeconds));
}

void ISNSOperation::Start() {
    m_startTime = Now();
    SetState(kStarted);
}

void ISNSOperation::Finish() {
    SetState(kFinishing);
}

void ISNSOperation::FailUnlessQueued(int result) {
    if (result == 0) return;
    int expected = kStarted;
    m_state.compare_exchange_strong(expected, kFailed, std::memory_order_acq_rel);
}

zephra::ZephraRequest& ISNSOperation::NewRequest(bool withCompletion) {
    m_request = std::make_shared<zephra::ZephraRequest>();
    if (!withCompletion) {
        m_request->SetRunAsynchronous(nullptr, nullptr);
        return *m_request;
    }
    std::shared_ptr<Link> link = m_link;
    m_request->SetRunAsynchronous(
        [link](zephra::ZephraRequest completed) {
            std::lock_guard<std::mutex> guard(link->lock);
            if (link->operation != nullptr) {
                link->operation->OnResponse(completed);
            } else {
                std::fprintf(stderr,
                             "online: the answer of operation %d came after its request was dropped\n",
                             static_cast<int>(completed.GetOperationCode()));
            }
        },
        link.get());
    return *m_request;
}

void ISNSOperation::OnResponse(const zephra::ZephraRequest& completed) {
    // Only a waiting operation takes a response; the main thread reads it
    // after it has seen state 2.
    if (m_state.load(std::memory_order_acquire) != kStarted) {
        std::fprintf(stderr, "online: the answer of operation %d came after its end (state %d)\n",
                     static_cast<int>(completed.GetOperationCode()), GetState());
        return;
    }
    m_response = completed;
    int expected = kStarted;
    if (!m_state.compare_exchange_strong(expected, kResponded, std::memory_order_acq_rel))
        std::fprintf(stderr, "online: the answer of operation %d came after its time-out\n",
                     static_cast<int>(completed.GetOperationCode()));
}

}  // namespace game::sns
