#pragma once
// "tracking_batchable_events": the aggregates of batched events kept across a
// pause. Little-endian without padding: a count (1 to 250), then for each
// entry the key's length (1 to 5000) and its compact JSON text, the value's
// length and its text. A save replaces the file whole, so it holds one save.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ovot {

inline constexpr std::uint32_t kMostBatchStoreEntries = 250;
inline constexpr std::uint32_t kLongestBatchStoreText = 5000;

// The aggregates: key {"data": key parameters and "ver", "type": event id},
// value {metric sums, "count", "auto_ovot_params"}, in the JSON library's
// value order.
struct BatchMap {
    std::map<Json::Value, Json::Value> entries;
};

using BatchEntries = std::vector<std::pair<Json::Value, Json::Value>>;

// What a load of the file's bytes found.
struct BatchStoreLoad {
    int result = 0;          // 0, or -102 to -108 for the first fault
    const char* fault = "";  // the reason reported with 57250 ("EC", "KL", "K", "VL", "V"), else empty
};

// The entries of `data` in file order, up to the first fault.
BatchStoreLoad DecodeBatchStore(const std::uint8_t* data, std::size_t size, BatchEntries& entries);

// The file of the map's entries in map order, as many as a load takes back:
// the first 250 whose texts fit. The others are given in `left`.
std::string EncodeBatchStore(const BatchMap& map, BatchEntries& left);

}  // namespace ovot
