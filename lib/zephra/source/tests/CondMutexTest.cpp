#include <gtest/gtest.h>

#include <thread>

#include "lib/zephra/source/CondMutex.h"

namespace zephra {
namespace {

TEST(CondMutex, AWaiterWakesOnceTheOtherThreadSignalled) {
    CondMutex completion;
    bool done = false;
    std::thread worker([&] {
        completion.Lock();
        done = true;
        completion.Signal();
        completion.Unlock();
    });
    completion.Lock();
    while (!done) {
        completion.Wait();
    }
    completion.Unlock();
    worker.join();
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace zephra
