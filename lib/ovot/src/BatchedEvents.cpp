// The tracking manager's batched events: occurrences folded into aggregates,
// each stored as one event at its batch size, and the aggregates kept in
// "tracking_batchable_events" across a pause.
#include <json/value.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "lib/ovot/src/BatchStore.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

// The member that holds an aggregate's automatic values beside its sums. These are refreshed, not
// added up, and belong next to "data" in a stored event, so they are split off before the sums are
// copied there.
constexpr const char* kAutoParams = "auto_ovot_params";
// The largest file a load reads: 250 entries of two 5000-byte texts.
constexpr std::size_t kLargestBatchStore = 4 + kMostBatchStoreEntries * (8 + 2 * kLongestBatchStoreText);

// A decimal text of a 64-bit number: its bits, and whether it was signed
// (it begins with "-"). False for any other text.
bool Read64BitText(const Json::Value& value, std::uint64_t& bits, bool& isSigned) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    isSigned = !text.empty() && text[0] == '-';
    const std::size_t digits = isSigned ? 1 : 0;
    // strtoull by itself would accept leading blanks and a plus sign, so the characters are
    // checked first: "", "-", "+5" and " 5" are all refused.
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    // The conversions set errno only on failure and never clear it, so an old ERANGE would reject
    // a good number. "18446744073709551615" passes, one more is out of range and gives false. "-5"
    // gives the bits 18446744073709551611.
    errno = 0;
    if (isSigned) {
        bits = static_cast<std::uint64_t>(std::strtoll(text.c_str(), nullptr, 10));
    } else {
        bits = std::strtoull(text.c_str(), nullptr, 10);
    }
    return errno != ERANGE;
}

// A 64-bit sum as a 64-bit event value gives it: a number within 32 bits, else its text.
Json::Value From64Bits(std::uint64_t bits, bool isSigned) {
    Json::Value out;
    if (isSigned) {
        EventValue(static_cast<long long>(bits)).ToJsonValue(out);
    } else {
        EventValue(static_cast<unsigned long long>(bits)).ToJsonValue(out);
    }
    return out;
}

// A real truncated toward zero, held to the 64-bit range (NaN gives 0).
std::int64_t Truncated(double value) {
    if (std::isnan(value)) return 0;
    // Casting a double outside the range is undefined, so the limits are tested first. The upper
    // test uses 2^63, which a double holds exactly; the largest 64-bit integer, 2^63 - 1, has no
    // exact double.
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

// Goes by the stored type, because isIntegral() would also accept a whole real such as 2.0, and
// AddInto has a separate rule for reals.
bool IsInteger(const Json::Value& value) {
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

// The bits of an integer value, signed or not.
std::uint64_t IntegerBits(const Json::Value& value) {
    // The type decides the accessor: asInt64() refuses an unsigned value above the signed range,
    // and asUInt64() refuses a negative one. Call it only where IsInteger holds.
    return value.type() == Json::intValue ? static_cast<std::uint64_t>(value.asInt64()) : value.asUInt64();
}

// Adds the new value `n` into the aggregate's `e` by their types; any pair
// without a rule leaves `e` as it was.
void AddInto(Json::Value& e, const Json::Value& n) {
    // Integers are added as unsigned bits, where overflow wraps instead of being undefined as for
    // signed types. -3 has the bits 2^64 - 3; adding 5 wraps to 2, the right signed sum.
    std::uint64_t bits = 0;
    bool isSigned = false;
    switch (e.type()) {
        case Json::intValue: {
            const auto a = static_cast<std::uint64_t>(e.asInt64());
            if (IsInteger(n)) {
                e = Json::Value(static_cast<Json::Int64>(a + IntegerBits(n)));
            } else if (n.type() == Json::realValue) {
                // The sum is truncated, not the addend: 10 and 2.7 give 12.7, stored as 12, so the
                // aggregate stays an integer.
                e = Json::Value(static_cast<Json::Int64>(Truncated(e.asDouble() + n.asDouble())));
            } else if (Read64BitText(n, bits, isSigned)) {
                e = From64Bits(a + bits, isSigned);
            }
            return;
        }
        case Json::uintValue: {
            const std::uint64_t a = e.asUInt64();
            if (IsInteger(n)) {
                e = Json::Value(static_cast<Json::UInt64>(a + IntegerBits(n)));
            } else if (n.type() == Json::realValue) {
                e = Json::Value(static_cast<Json::UInt64>(Truncated(e.asDouble() + n.asDouble())));
            } else if (Read64BitText(n, bits, isSigned)) {
                e = From64Bits(a + bits, isSigned);
            }
            return;
        }
        case Json::realValue:
            // A real stays a real. A number given as text has no rule here and leaves the sum
            // alone.
            if (IsInteger(n) || n.type() == Json::realValue) e = Json::Value(e.asDouble() + n.asDouble());
            return;
        case Json::stringValue: {
            std::uint64_t a = 0;
            bool aSigned = false;
            // Text takes part only as a whole 64-bit number: "5000000000" and "1" give
            // "5000000001", while "abc" stays "abc" whatever is added.
            if (!Read64BitText(e, a, aSigned)) return;
            if (IsInteger(n)) {
                e = From64Bits(a + IntegerBits(n), true);
            } else if (n.type() == Json::realValue) {
                e = From64Bits(a + static_cast<std::uint32_t>(Truncated(n.asDouble())), true);
            } else if (Read64BitText(n, bits, isSigned)) {
                e = From64Bits(a + bits, isSigned);
            }
            return;
        }
        default:
            return;
    }
}

// Every member of `from` added into the namesakes of `into`.
void AddMembers(Json::Value& into, const Json::Value& from) {
    // The names are a copied list, so assigning to the members during the loop is fine. Only names
    // that `into` already has are visited; a member found in `from` alone is not carried over.
    for (const std::string& name : into.getMemberNames()) {
        const Json::Value* given = from.find(name.data(), name.data() + name.size());
        if (given != nullptr) AddInto(into[name], *given);
    }
}

// The library log's line of an aggregate: its key parameters (without
// "ver"), its sums (without the automatic values) and the automatic values.
std::string AggregateLine(const Json::Value& key, const Json::Value& aggregate, int batchSize, int eventId,
                          const std::string& version) {
    Json::Value parameters = key["data"];
    // The key and the aggregate are left untouched: the removals work on copies, since the caller
    // still needs both for storing the event.
    parameters.removeMember("ver");
    Json::Value sums = aggregate;
    sums.removeMember(kAutoParams);
    const Json::Value& automatic = aggregate[kAutoParams];
    return "\"Data\":{\"key\":" + CompactJson(parameters) + ",\"metric\":" + CompactJson(sums) +
           ",\"max_count\":" + std::to_string(batchSize) + ",\"type\":" + std::to_string(eventId) +
           ",\"ts\":" + std::to_string(automatic["ts"].asUInt()) + ",\"Auto\":[" +
           (automatic["connectivity"].asBool() ? "0" : "1") + "," + std::to_string(automatic["gt"].asUInt()) +
           "," + std::to_string(automatic["sts"].asUInt()) + "," +
           std::to_string(automatic["ses_id"].asUInt()) + "," + std::to_string(automatic["ses_t"].asUInt()) +
           "," + QuoteJsonString(version) + "]}";
}

}  // namespace

// One context serves the game time, the session values and the offline flag, so they describe the
// same moment. "connectivity" holds the offline flag, which is why AggregateLine prints 0 when it
// is true. Existing members are overwritten, so a second call refreshes them.
void TrackingManager::FillAutoParams(Json::Value& target) const {
    const RecordContext context = GetRecordContext();
    target["connectivity"] = context.offline;
    target["gt"] = GameSeconds(context);
    target["ses_id"] = context.sessionNr;
    target["ses_t"] = SessionSeconds(context);
    target["sts"] = SessionStamp(context);
    target["ts"] = static_cast<std::uint32_t>(GetCurrentTimeSec());
}

// Folds one occurrence into the aggregate of its key and stores that as an event once it is full.
// Gives 0 when the occurrence was folded in or stored, and also when recording is stopped; -3
// without a configuration; 1 when no aggregate exists and none may be created; -7 without an event
// wrapper and -8 when the write failed, both with the aggregate kept.
int TrackingManager::AddBatchedEvent(int eventId, const EventValue* values, int count,
                                     bool createWhenMissing) {
    if (m_recordingStopped) return 0;
    const Json::Value entry = GetEventConfiguration(std::to_string(eventId));
    if (entry.isNull()) return -3;
    // Without an integer "batch_size" the size is 0, so a count of 1 already reaches it and each
    // occurrence is stored at once.
    const int batchSize = entry["batch_size"].isInt() ? entry["batch_size"].asInt() : 0;
    const bool withMetrics = entry.isMember("batch_smart_D");
    const Json::Value& params = entry["params"];
    Json::Value parameters(Json::objectValue);
    Json::Value metrics(Json::objectValue);
    const int given =
        params.isArray() && values != nullptr ? std::min(count, static_cast<int>(params.size())) : 0;
    // Values belong to parameters by position, so a skipped parameter still uses up its value. The
    // shorter of the two lists ends the loop.
    for (int i = 0; i < given; ++i) {
        const Json::Value& param = params[i];
        if (!param.isObject() || !param["p"].isString()) continue;
        const std::string name = param["p"].asString();
        // A batching parameter becomes a sum; any other becomes part of the key, so occurrences
        // that differ in it go to separate aggregates. Only the chosen side of the conditional is
        // evaluated, so no null member appears in the other object.
        values[i].ToJsonValue(withMetrics && param.isMember("batching") ? metrics[name] : parameters[name]);
    }
    // Set after the loop, so a parameter of the same name cannot replace the count; the same goes
    // for "ver" below. The version is part of the key, which keeps occurrences of different game
    // versions apart.
    metrics["count"] = 1;
    const std::string version = GetGameVersion();
    parameters["ver"] = version;
    Json::Value key;
    key["data"] = std::move(parameters);
    key["type"] = eventId;

    // Locked by hand because the mutex must be free again before logging and writing, at a
    // different point on each path. A new return between here and the last Unlock() has to release
    // it too.
    m_batchingMutex.Lock();
    auto& entries = m_batched->entries;
    auto found = entries.find(key);
    // A null or empty value counts as missing, which is why a new aggregate is put in with
    // insert_or_assign: a plain insert would leave the empty one in place.
    if (found != entries.end() && !found->second.empty()) {
        Json::Value& aggregate = found->second;
        aggregate.removeMember(kAutoParams);
        AddMembers(aggregate, metrics);
        FillAutoParams(aggregate[kAutoParams]);
    } else if (!createWhenMissing) {
        m_batchingMutex.Unlock();
        return 1;
    } else {
        FillAutoParams(metrics[kAutoParams]);
        found = entries.insert_or_assign(key, std::move(metrics)).first;
    }
    Json::Value& aggregate = found->second;
    const Json::Value& counted = aggregate["count"];
    const Json::Int64 reached = counted.isIntegral() ? counted.asInt64() : 0;
    // Built under the lock because it reads the aggregate, but logged only after the unlock.
    const std::string line = IsLogOn() ? AggregateLine(key, aggregate, batchSize, eventId, version) : "";
    // With a batch size of 10, the ninth occurrence returns here and the tenth goes on to be
    // stored. Instant sending stores at any count.
    if (reached < batchSize && !m_instantSend) {
        m_batchingMutex.Unlock();
        if (!line.empty()) LogText(15, line);
        return 0;
    }
    // Taken out while it is written: occurrences folded in meanwhile start a new aggregate.
    Json::Value stored = std::move(aggregate);
    // Ends the life of `found` and `aggregate`; from here on only `key` and `stored` may be used.
    entries.erase(found);
    m_batchingMutex.Unlock();
    if (!line.empty()) LogText(15, line);

    Json::Value event = key;
    // Copied out before the removal below, without which the loop would put the automatic values
    // into "data" among the sums.
    event[kAutoParams] = stored[kAutoParams];
    stored.removeMember(kAutoParams);
    for (const std::string& name : stored.getMemberNames()) event["data"][name] = stored[name];
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper != nullptr && wrapper->SerializeJson(eventId, event, m_writeEventsFile) != 0) return 0;

    // Kept for the next occurrence to try again, with what came meanwhile.
    ovwebtools::MutexHold batching(m_batchingMutex);
    // The lock was released during the write, so the map may have changed and the key must be
    // looked up afresh.
    auto again = entries.find(key);
    if (again == entries.end()) {
        entries.emplace(key, std::move(stored));
    } else {
        again->second.removeMember(kAutoParams);
        // The newer counts go into the older aggregate: 10 kept and 2 that came meanwhile give 12,
        // so with a batch size of 10 the next occurrence tries the write again.
        AddMembers(stored, again->second);
        again->second = std::move(stored);
        FillAutoParams(again->second[kAutoParams]);
    }
    return wrapper != nullptr ? -8 : -7;
}

// Counts aggregates, not occurrences: one key met five times counts as 1.
std::size_t TrackingManager::GetBatchedCount() const {
    ovwebtools::MutexHold batching(m_batchingMutex);
    return m_batched->entries.size();
}

Json::Value TrackingManager::GetCollectedBatchableEvents() const {
    ovwebtools::MutexHold batching(m_batchingMutex);
    // Built as an array from the start, so an empty map gives [] and not null. The pairs are [key,
    // value] copies, which the caller may use without the lock.
    Json::Value pairs(Json::arrayValue);
    for (const auto& [key, value] : m_batched->entries) {
        Json::Value& pair = pairs.append(Json::Value(Json::arrayValue));
        pair.append(key);
        pair.append(value);
    }
    return pairs;
}

// Stores one aggregate as an event, true when it was written. It takes no lock and does not fetch
// the wrapper itself, so callers do that first and pass entries already taken out of the shared
// map.
bool TrackingManager::WriteAggregate(const Json::Value& key, Json::Value value) {
    // Keys read from a file can be any JSON. The object test comes first because looking up a
    // member by name in, say, an array is an error in the JSON library.
    if (!key.isObject() || !key["type"].isInt() || !key["data"].isObject()) return false;
    Json::Value event = key;
    if (value.isObject() && value.isMember(kAutoParams)) {
        event[kAutoParams] = value[kAutoParams];
        value.removeMember(kAutoParams);
    }
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) event["data"][name] = value[name];
    }
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    return wrapper != nullptr && wrapper->SerializeJson(event["type"].asInt(), event, m_writeEventsFile) != 0;
}

int TrackingManager::SaveCollectedBatchableEvents() {
    BatchMap saving;
    {
        ovwebtools::MutexHold batching(m_batchingMutex);
        if (m_batched->entries.empty()) return 0;
        // Swapping takes the whole map in one short step, so encoding and writing the file do not
        // hold up threads that add events.
        std::swap(saving.entries, m_batched->entries);
    }
    Log(12, "[TM]OVOT SaveCollectedBatchableEvents() called with count_events=%d.",
        static_cast<int>(saving.entries.size()));
    BatchEntries left;
    const std::string file = EncodeBatchStore(saving, left);
    const std::string path = GetDocumentsPath(kBatchStoreFile);
    // `left` needs no handling when this fails: it holds copies, and `saving` still has every
    // entry.
    if (!ReplaceFile(path, file.data(), file.size())) {
        {
            // Kept in memory, with what came meanwhile.
            ovwebtools::MutexHold batching(m_batchingMutex);
            for (auto& [key, value] : saving.entries) {
                auto [at, inserted] = m_batched->entries.try_emplace(key, value);
                // An aggregate started meanwhile takes in the older sums, so counts of 2 and 3
                // make 5. Its automatic values are an object, for which AddInto has no rule, so
                // the newer ones stay.
                if (!inserted) AddMembers(at->second, value);
            }
        }
        // Without a user folder no file is kept, by the host's choice: nothing to report.
        if (!path.empty()) ReportError(57249, 1, "f:%.128s", path.c_str());
        return -101;
    }
    // What the file could not take back is stored as events now rather than lost.
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    for (auto& [key, value] : left) WriteAggregate(key, std::move(value));
    LogText(12, "[TM]OVOT SaveCollectedBatchableEvents() call finished.");
    return 0;
}

int TrackingManager::LoadCollectedBatchableEvents() {
    const std::string path = GetDocumentsPath(kBatchStoreFile);
    std::vector<std::uint8_t> bytes;
    // The limit works out at 4 + 250 * 10008 = 2502004 bytes.
    if (!ReadWholeFile(path, bytes, kLargestBatchStore)) return -100;
    BatchEntries loaded;
    const BatchStoreLoad load = DecodeBatchStore(bytes.data(), bytes.size(), loaded);
    // Removed even if decoding found a fault. A file left behind would bring the same aggregates
    // back at the next load and count them twice.
    std::remove(path.c_str());
    std::size_t held = 0;
    {
        ovwebtools::MutexHold batching(m_batchingMutex);
        // Runs after a fault too, so the entries before it are kept. If the file repeats a key,
        // its last entry wins.
        for (auto& [key, value] : loaded)
            m_batched->entries.insert_or_assign(std::move(key), std::move(value));
        held = m_batched->entries.size();
    }
    // The results -107 and -108 come with an empty reason, so they are returned without an error
    // report.
    if (load.fault[0] != '\0') ReportError(57250, 1, "%s", load.fault);
    if (held > 0)
        Log(12, "[TM]OVOT LoadCollectedBatchableEvents() call finished with %d ev loaded.",
            static_cast<int>(held));
    return load.result;
}

// Stores all aggregates now, whatever their count, and gives the number written. The wrapper is
// checked before the swap, so without one the aggregates stay in the map.
int TrackingManager::FlushBatchedEvents() {
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    if (m_eventWrapper.load() == nullptr) return 0;
    BatchMap flushing;
    {
        ovwebtools::MutexHold batching(m_batchingMutex);
        std::swap(flushing.entries, m_batched->entries);
    }
    int written = 0;
    for (auto& [key, value] : flushing.entries) {
        // Moving the value out leaves the entry itself in the map, so the size logged below is
        // still the full number taken.
        if (WriteAggregate(key, std::move(value))) ++written;
    }
    if (!flushing.entries.empty())
        Log(12, "[TM]OVOT FlushBatchedEvents() call finished with %d/%d ev flushed.", written,
            static_cast<int>(flushing.entries.size()));
    return written;
}

}  // namespace ovot
