#pragma once
// ISNSOperation: one queued request of the online session manager to the
// online services. The manager keeps operations in queues and advances only
// the head of each queue once a frame (Update): the first Update starts it
// (state 1, its start time the game second then), a stored response (state
// 2) is finished on the main thread into 5 (succeeded) or 6 (failed), and a
// started operation without response more than 180 game seconds after its
// start times out (4). ISYNOperation is the same interface under the name of
// the configuration-side operations.
//
// Threads: Update, Start, Finish and destruction run on the main thread. The
// response arrives on a request thread of the online client: it is stored,
// then the state moves from 1 to 2 with release order (compare and
// exchange), so a completion after a time-out or a failure changes nothing
// and is only logged. The completion reaches the operation through a link
// the destructor detaches under the link's lock, so an operation destroyed
// while its completion runs is never touched afterwards.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "lib/zephra/source/ZephraRequest.h"

namespace game::sns {

// Game time in whole seconds, as the timers of the online layer compare it.
using GameSeconds = std::function<std::uint32_t()>;

class ISNSOperation {
public:
    enum State : int {
        kCreated = 0,
        kStarted = 1,
        kResponded = 2,
        kFinishing = 3,
        kTimedOut = 4,
        kSucceeded = 5,
        kFailed = 6,
    };
    // More game seconds than this after the start without a response: time-out.
    static constexpr std::uint32_t kTimeoutSeconds = 180;

    ISNSOperation(int kind, GameSeconds now);
    virtual ~ISNSOperation();
    ISNSOperation(const ISNSOperation&) = delete;
    ISNSOperation& operator=(const ISNSOperation&) = delete;

    // Starts a new operation, finishes a responded one, times out a waiting one.
    void Update();

    int GetState() const { return m_state.load(std::memory_order_acquire); }
    int GetKind() const { return m_kind; }
    std::uint32_t GetStartTime() const { return m_startTime; }
    // A final state: the manager removes the operation.
    bool IsDone() const;

protected:
    // State 1 and the start time; a concrete Start calls it first.
    virtual void Start();
    // State 3; a concrete Finish calls it first and ends in 5 or 6.
    virtual void Finish();

    // Main thread only.
    void SetState(int state) { m_state.store(state, std::memory_order_release); }
    std::uint32_t Now() const { return m_now ? m_now() : 0; }
    // A facade's answer to a handed request: not 0, it queued nothing and no
    // answer will come, so a waiting operation fails.
    void FailUnlessQueued(int result);
    // Any thread: a waiting operation (1) has its answer (2); false when it
    // no longer waits.
    bool MarkResponded() {
        int expected = kStarted;
        return m_state.compare_exchange_strong(expected, kResponded, std::memory_order_acq_rel);
    }
    // A new request (replacing an earlier one) whose completion stores the
    // response here; `withCompletion` false: none (fire and forget).
    zephra::ZephraRequest& NewRequest(bool withCompletion);
    zephra::ZephraRequest* Request() const { return m_request.get(); }
    // The completed request; read in Finish only.
    const zephra::ZephraRequest& Response() const { return m_response; }

private:
    struct Link;
    // On a request thread: stores the response and moves 1 to 2.
    void OnResponse(const zephra::ZephraRequest& completed);

    std::uint32_t m_startTime = 0;
    const int m_kind;
    std::atomic<int> m_state{kCreated};
    std::shared_ptr<zephra::ZephraRequest> m_request;
    zephra::ZephraRequest m_response;
    GameSeconds m_now;
    std::shared_ptr<Link> m_link;
};

class ISYNOperation : public ISNSOperation {
public:
    using ISNSOperation::ISNSOperation;
};

}  // namespace game::sns
