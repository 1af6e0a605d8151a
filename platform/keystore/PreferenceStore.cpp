/*
 * Maps typed preference values to three-field text records and keeps them through StoreFile. Get
 * reads the records afresh and decodes the first one with the key; Set and Remove edit the list
 * inside StoreFile's Update, through a callback whose result says whether it changed the list.
 */
#include "platform/keystore/PreferenceStore.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// A record: key, kind ("t", "d" or "n"), value (a number as "%.17g").
bool Decode(const StoreRecord& record, PreferenceValue& value) {
    // Checked before any field is indexed; on a false return value is left as it was.
    if (record.size() != 3) return false;
    if (record[1] == "t") {
        value = PreferenceValue::Text(record[2]);
    } else if (record[1] == "d") {
        value = PreferenceValue::Data(record[2]);
    } else if (record[1] == "n") {
        char* end = nullptr;
        const double number = std::strtod(record[2].c_str(), &end);
        // strtod stops at the first character it cannot use, so 12x is refused because end falls
        // short. The empty check is needed since there end would equal the start and pass for 0.
        if (record[2].empty() || end != record[2].c_str() + record[2].size()) return false;
        value = PreferenceValue::Number(number);
    } else {
        return false;
    }
    return true;
}

StoreRecord Encode(const std::string& key, const PreferenceValue& value) {
    switch (value.kind) {
        case PreferenceValue::Kind::kText:
            return {key, "t", value.bytes};
        case PreferenceValue::Kind::kData:
            return {key, "d", value.bytes};
        case PreferenceValue::Kind::kNumber:
            break;
    }
    // 17 significant digits bring a double back exactly. The longest finite result has 24
    // characters, so 32 leave room for the terminator.
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", value.number);
    return {key, "n", text};
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : m_file(std::move(path)) {}

bool PreferenceStore::Get(const std::string& key, PreferenceValue& value) const {
    std::vector<StoreRecord> records;
    if (!m_file.Read(records)) return false;
    for (const StoreRecord& record : records) {
        // The first match decides: a record that does not decode makes the key read as absent.
        if (!record.empty() && record[0] == key) return Decode(record, value);
    }
    return false;
}

std::string PreferenceStore::GetText(const std::string& key) const {
    PreferenceValue value;
    if (!Get(key, value) || value.kind != PreferenceValue::Kind::kText) return std::string();
    return value.bytes;
}

bool PreferenceStore::Set(const std::string& key, const PreferenceValue& value) const {
    return m_file.Update([&](std::vector<StoreRecord>& records) {
        for (StoreRecord& record : records) {
            if (!record.empty() && record[0] == key) {
                // Replaced in place, which keeps one record per key; the kind may change with the
                // value.
                record = Encode(key, value);
                return true;
            }
        }
        records.push_back(Encode(key, value));
        return true;
    });
}

bool PreferenceStore::Remove(const std::string& key) const {
    return m_file.Update([&](std::vector<StoreRecord>& records) {
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (!it->empty() && (*it)[0] == key) {
                // The erase invalidates the iterator, so the loop must be left at once.
                records.erase(it);
                return true;
            }
        }
        return false;
    });
}

}  // namespace platform
