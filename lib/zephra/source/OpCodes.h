#pragma once
// Operation codes come in groups of 500, one group per service; the group
// decides which service, and so which worker queue, owns an operation.

namespace zephra {

constexpr int kServiceCount = 15;
constexpr int kStorageServiceIndex = 1;

namespace OpCodes {
enum : int {
    kInitialize = 501,  // the client's own initialisation, run on queue 0
    // The user-profile operations of the storage service.
    kFirstUserProfileOperation = 1018,
    kLastUserProfileOperation = 1023,
};
}  // namespace OpCodes

// The code rounded down to its group: 7500 for 7500 and up, 500 for 500-999,
// -1 below 500.
int GetOpCodeGroup(int operationCode);
// The index (0-14) of the service that owns the code's group; 0 for codes
// below 1000.
int GetServiceIndex(int operationCode);
// Requests one service runs at a time: 1 for every service.
int GetMaxThreadsPerService(int serviceIndex);

}  // namespace zephra
