// The life cycle every queued online operation shares: start, the response
// stored by a request thread, finish, the time-out on the game clock, and a
// completion that comes after its operation ended or was destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "game/online/session/SyndraOperation.h"

namespace game::sns {
namespace {

// Waits for an answer (or, fire and forget, hands its request over at once)
// and ends by the answer's code. `thread` is the request thread's handle.
class WaitingOperation : public ISNSOperation {
public:
    WaitingOperation(GameSeconds now, bool fireAndForget)
        : ISNSOperation(7, std::move(now)), m_fireAndForget(fireAndForget) {}

    zephra::ZephraRequest thread;
    int finishes = 0;

protected:
    void Start() override {
        ISNSOperation::Start();
        zephra::ZephraRequest& request = NewRequest(!m_fireAndForget);
        request.SetOperationCode(1001);
        thread = request;
        if (m_fireAndForget) SetState(kResponded);
    }
    void Finish() override {
        ISNSOperation::Finish();
        ++finishes;
        SetState(m_fireAndForget || Response().GetResponseCode() == 0 ? kSucceeded : kFailed);
    }

private:
    bool m_fireAndForget;
};

struct LifeCycleCase {
    const char* name;
    bool fireAndForget;
    // Game seconds after the start at which the second update runs (may be negative).
    int later;
    // -1: no answer before the second update; else its response code.
    int answer;
    int afterFirst;
    int afterSecond;
};

class SyndraOperationTest : public ::testing::TestWithParam<LifeCycleCase> {
protected:
    std::atomic<std::uint32_t> now{5000};
    GameSeconds Clock() {
        return [this] { return now.load(); };
    }
};

TEST_P(SyndraOperationTest, UpdateMovesTheStateOnTheGameClock) {
    const LifeCycleCase& c = GetParam();
    WaitingOperation operation(Clock(), c.fireAndForget);
    EXPECT_EQ(operation.GetState(), ISNSOperation::kCreated);
    operation.Update();
    EXPECT_EQ(operation.GetState(), c.afterFirst);
    EXPECT_EQ(operation.GetStartTime(), 5000u);
    if (c.answer >= 0) {
        operation.thread.SetResponseCode(c.answer);
        // The request thread's completion.
        std::thread([&] { operation.thread.TriggerCallback(); }).join();
    }
    now = static_cast<std::uint32_t>(5000 + c.later);
    operation.Update();
    EXPECT_EQ(operation.GetState(), c.afterSecond);
    EXPECT_LE(operation.finishes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    LifeCycle, SyndraOperationTest,
    ::testing::Values(LifeCycleCase{"FireAndForgetEndsInItsFirstUpdate", true, 0, -1, 5, 5},
                      LifeCycleCase{"WaitsExactly180Seconds", false, 180, -1, 1, 1},
                      LifeCycleCase{"TimesOutAt181Seconds", false, 181, -1, 1, 4},
                      LifeCycleCase{"TimesOutWhenGameTimeGoesBack", false, -1, -1, 1, 4},
                      LifeCycleCase{"AnAnswerIsFinishedOnTheNextUpdate", false, 10, 0, 1, 5},
                      LifeCycleCase{"AFailedAnswerEndsFailed", false, 10, 503, 1, 6},
                      LifeCycleCase{"AnAnswerBeatsTheTimeOutOfTheSameUpdate", false, 500, 0, 1, 5}),
    [](const ::testing::TestParamInfo<LifeCycleCase>& param) { return std::string(param.param.name); });

TEST(SyndraOperationLateAnswer, AnAnswerAfterTheTimeOutChangesNothing) {
    std::uint32_t now = 100;
    WaitingOperation operation([&] { return now; }, false);
    operation.Update();
    now += 181;
    operation.Update();
    ASSERT_EQ(operation.GetState(), ISNSOperation::kTimedOut);
    operation.thread.SetResponseCode(0);
    std::thread([&] { operation.thread.TriggerCallback(); }).join();
    operation.Update();
    EXPECT_EQ(operation.GetState(), ISNSOperation::kTimedOut);
    EXPECT_EQ(operation.finishes, 0);
}

TEST(SyndraOperationLateAnswer, AnAnswerAfterTheOperationIsGoneTouchesNothing) {
    std::uint32_t now = 100;
    auto operation = std::make_shared<WaitingOperation>([&] { return now; }, false);
    operation->Update();
    now += 181;
    operation->Update();
    zephra::ZephraRequest thread = operation->thread;
    // Removed and destroyed; under AddressSanitizer any touch of it fails.
    operation.reset();
    thread.SetResponseCode(0);
    std::thread([&] { EXPECT_EQ(thread.TriggerCallback(), 0); }).join();
}

// The answer and the time-out race: either the answer came first and the
// operation is finished once, or the time-out won and the answer is dropped.
TEST(SyndraOperationLateAnswer, AnAnswerRacingTheTimeOutEndsOneWayOrTheOther) {
    int finishedByAnswer = 0, timedOut = 0;
    for (int round = 0; round < 1000; ++round) {
        std::atomic<std::uint32_t> now{100};
        auto operation = std::make_shared<WaitingOperation>([&] { return now.load(); }, false);
        operation->Update();
        zephra::ZephraRequest thread = operation->thread;
        thread.SetResponseCode(0);
        now = 100 + 181;
        std::thread answer([thread]() mutable { thread.TriggerCallback(); });
        operation->Update();
        if (!operation->IsDone()) operation->Update();
        const int state = operation->GetState();
        if (state == ISNSOperation::kTimedOut) {
            // Removed at once, as the manager does, while the answer may still run.
            operation.reset();
            ++timedOut;
        } else {
            ASSERT_EQ(state, ISNSOperation::kSucceeded) << "round " << round;
            ASSERT_EQ(operation->finishes, 1);
            ++finishedByAnswer;
        }
        answer.join();
    }
    EXPECT_EQ(finishedByAnswer + timedOut, 1000);
}

}  // namespace
}  // namespace game::sns
