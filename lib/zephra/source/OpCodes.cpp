#include "lib/zephra/source/OpCodes.h"

namespace zephra {

namespace {

// Group -> service index, from group 1000 up in steps of 500. The order of
// the indices is not the order of the groups (feeds 3, messaging 2).
constexpr int kServiceOfGroup[] = {
    1,   // 1000 storage and profiles
    3,   // 1500 feeds and promotions
    4,   // 2000 leaderboard
    10,  // 2500 authentication
    11,  // 3000 service locator
    2,   // 3500 messaging
    5,   // 4000 social graph
    6,   // 4500 assets and coupons
    8,   // 5000 lottery
    7,   // 5500 matchmaker
    9,   // 6000 voice
    12,  // 6500 configuration
    13,  // 7000 alert
    14,  // 7500 schedule
};

}  // namespace

int GetOpCodeGroup(int operationCode) {
    if (operationCode >= 7500) {
        return 7500;
    }
    if (operationCode < 500) {
        return -1;
    }
    return operationCode / 500 * 500;
}

int GetServiceIndex(int operationCode) {
    const int group = GetOpCodeGroup(operationCode);
    if (group < 1000) {
        return 0;
    }
    return kServiceOfGroup[(group - 1000) / 500];
}

int GetMaxThreadsPerService(int) {
    return 1;
}

}  // namespace zephra
