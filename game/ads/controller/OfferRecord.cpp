/*
 * Remembers for each wall which item ids were paid and ties that memory to the purse's save. The
 * constructor loads the file and registers a saved part, which renders m_ids through Text when the
 * purse asks for it. Pay filters the items against m_ids, adds the new ids and lets the caller
 * credit the sum, all under one SavedTogether.
 */
#include "game/ads/controller/OfferRecord.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "game/contracts/Purse.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "webtools/JsonParse.h"

namespace game::ads {

namespace {

// The index is the wall number, as in m_ids. A renamed key would make the list in an existing file
// read as missing, and its ids would count as new.
const char* const kWallKeys[2] = {"tapjoy", "flurry"};

// A decimal 64-bit id as the record writes it; false for any other text.
bool ReadId(const Json::Value& value, std::int64_t& id) {
    if (!value.isString()) return false;
    const std::string text = value.asString();
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, id);
    // The whole text must be used up: "12a" stops before the end and is refused, and a number past
    // 64 bits fails through ec.
    return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

// The record's text read into `ids`; false when it is no such record.
bool ReadRecord(const std::string& text, std::deque<std::int64_t> (&ids)[2]) {
    Json::Value root;
    if (!ovwebtools::ReadJson(text, root, {8}) || !root.isObject()) return false;
    for (int wall = 0; wall < 2; ++wall) {
        const Json::Value& list = root[kWallKeys[wall]];
        if (list.isNull()) continue;
        if (!list.isArray() || list.size() > OfferRecord::kOfferIdsKept) return false;
        for (const Json::Value& value : list) {
            std::int64_t id = 0;
            if (!ReadId(value, id)) return false;
            ids[wall].push_back(id);
        }
    }
    return true;
}

}  // namespace

OfferRecord::OfferRecord(IPurse& purse, std::string path, LogLine log)
    : m_purse(purse), m_path(std::move(path)), m_log(std::move(log)) {
    std::string text;
    // A file that cannot be read at all skips this branch, and the record starts empty without a
    // log line. Both lists are emptied because ReadRecord may have filled some ids before it met
    // the bad one.
    if (kesto::stream::ReadWholeFile(m_path, text) && !ReadRecord(text, m_ids)) {
        m_ids[0].clear();
        m_ids[1].clear();
        const std::string aside = kesto::stream::KeepAside(m_path);
        Log("the offer walls' record does not read; kept aside as \"" + aside + "\"");
    }
    // The lambda holds this, so the destructor has to remove it, and the purse must outlive the
    // record.
    m_purse.AddSavedPart(this, [this](std::vector<kesto::stream::FileContent>& files) {
        const std::string bytes = Text();
        files.push_back({m_path, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        return true;
    });
}

OfferRecord::~OfferRecord() {
    m_purse.RemoveSavedPart(this);
}

bool OfferRecord::IsHandled(int wall, std::int64_t id) const {
    const std::deque<std::int64_t>& ids = Ids(wall);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool OfferRecord::Pay(int wall, const std::vector<OfferItem>& items,
                      const std::function<bool(const OfferReward&)>& credit) {
    std::vector<OfferItem> fresh;
    for (const OfferItem& item : items) {
        // Catches an id that comes twice in one batch, which m_ids cannot know yet: ids 7, 7, 9
        // are credited as 7 and 9.
        const bool again = std::any_of(fresh.begin(), fresh.end(),
                                       [&](const OfferItem& kept) { return kept.id == item.id; });
        if (!again && !IsHandled(wall, item.id)) fresh.push_back(item);
    }
    if (fresh.empty()) return true;
    std::deque<std::int64_t>& ids = m_ids[wall == 0 ? 0 : 1];
    // A full copy, because the trimming below may drop old ids from the front, and taking the new
    // ones off the back would not restore those.
    const std::deque<std::int64_t> before = ids;
    // The ids and the credit in one save: a kill leaves both or neither.
    SavedTogether together(m_purse);
    // With 255 ids kept and 3 new ones, the 258 are cut to 256 by dropping the two oldest.
    for (const OfferItem& item : fresh) ids.push_back(item.id);
    while (ids.size() > kOfferIdsKept) ids.pop_front();
    // The ids are already in place when credit runs, so a save made from there includes them. An
    // empty credit counts as a refusal.
    if (credit && credit(SumOfferItems(fresh))) return true;
    ids = before;
    return false;
}

std::string OfferRecord::Text() const {
    Json::Value root(Json::objectValue);
    for (int wall = 0; wall < 2; ++wall) {
        Json::Value& list = root[kWallKeys[wall]] = Json::Value(Json::arrayValue);
        for (const std::int64_t id : m_ids[wall]) list.append(std::to_string(id));
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

void OfferRecord::Log(const std::string& line) const {
    if (m_log) {
        m_log(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace game::ads
