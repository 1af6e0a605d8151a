// libFuzzer target: account records ("/users/me" answers) read as the
// service's items, with the distinct-accounts and conflicts reports over
// them. The input is lines: the first names the logged-in credentials
// (words split at spaces, typed 0, 1, ... in turn), each further line is the
// next record fetched; the first two records are also the conflicts' pair.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/zephra/source/AccountRecords.h"
#include "lib/zephra/source/BaseServiceManager.h"

namespace {

using zephra::ResponseList;
namespace records = zephra::AccountRecords;

constexpr int kNoMoreRecords = 404;
constexpr int kSecondResult = 7;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Whether `record` names `name` among its credentials.
bool Names(const ResponseList& record, const std::string& name) {
    const Json::Value* credentials = records::CredentialsOf(record);
    if (credentials == nullptr) return false;
    for (const Json::Value& element : *credentials) {
        std::string held;
        if (records::ReadCredentialName(element, held) && held == name) return true;
    }
    return false;
}

void CheckDistinct(const std::map<std::string, int>& pending, const std::vector<ResponseList>& answers) {
    std::map<int, ResponseList> fetched;  // by type, as answered
    std::size_t next = 0;
    const records::RecordFetch fetch = [&](int type, ResponseList& record) {
        if (!record.empty() || fetched.count(type) != 0) __builtin_trap();  // emptied; each type once
        if (next >= answers.size()) return kNoMoreRecords;
        record = answers[next++];
        fetched[type] = record;
        return record.empty() ? static_cast<int>(records::kNotARecord) : 0;
    };
    std::map<int, std::string> distinct = {{-1, "untouched"}};
    const int result = records::FindDistinctAccounts(pending, fetch, distinct);
    if (result != 0) {
        if (result != records::kNotARecord && result != kNoMoreRecords) __builtin_trap();
        if (distinct.size() != 1 || distinct.count(-1) == 0) __builtin_trap();  // nothing output
        return;
    }
    if (pending.size() <= 1 ? !fetched.empty() : fetched.size() != distinct.size()) __builtin_trap();
    if (distinct.size() > pending.size() || (!pending.empty() && distinct.empty())) __builtin_trap();
    for (const auto& [type, name] : distinct) {
        const auto found = pending.find(name);
        if (found == pending.end() || found->second != type) __builtin_trap();
    }
    // Each credential is kept unless the record of a smaller kept one names it.
    for (const auto& [name, type] : pending) {
        bool namedBefore = false;
        for (const auto& [keptType, kept] : distinct)
            if (kept < name && fetched.count(keptType) != 0 && Names(fetched[keptType], name))
                namedBefore = true;
        if (namedBefore == (distinct.count(type) != 0)) __builtin_trap();
    }
}

void CheckConflicts(const ResponseList& first, const ResponseList& second) {
    ResponseList out(1);  // appended to, never cleared
    const int result = records::FindCredentialConflicts(first, second, kSecondResult, out);
    // The first record is checked first: empty -234, no credentials -233.
    const ResponseList* both[] = {&first, &second};
    for (const ResponseList* record : both) {
        if (record->empty()) {
            if (result != records::kEmptyRecord) __builtin_trap();
            break;
        }
        if (records::CredentialsOf(*record) == nullptr) {
            if (result != records::kNoCredentials) __builtin_trap();
            break;
        }
    }
    if (result != records::kConflicts) {
        if (out.size() != 1) __builtin_trap();
        if (result != kSecondResult && result != records::kEmptyRecord && result != records::kNoCredentials)
            __builtin_trap();
        return;
    }
    const std::size_t pairs = out.size() - 1;
    if (pairs == 0 || pairs > records::CredentialsOf(first)->size() * records::CredentialsOf(second)->size())
        __builtin_trap();
    for (std::size_t i = 1; i < out.size(); ++i) {
        const Json::Value& item = out[i].GetJSONMessage();
        if (out[i].GetType() != records::kResponseType || !item.isObject() || item.size() != 1)
            __builtin_trap();
        const std::string type = item.getMemberNames()[0];
        const Json::Value& pair = item[type];
        if (type.empty() || type.find(':') != std::string::npos || !pair["1"].isString() ||
            !pair["2"].isString())
            __builtin_trap();
        // Both credentials are of that type, and each is named by its record.
        for (const char* side : {"1", "2"}) {
            const std::string name = pair[side].asString();
            if (name.compare(0, type.size(), type) != 0 ||
                (name.size() > type.size() && name[type.size()] != ':'))
                __builtin_trap();
        }
        if (!Names(first, pair["1"].asString()) || !Names(second, pair["2"].asString())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines =
        Split(std::string(reinterpret_cast<const char*>(data), size), '\n');
    std::map<std::string, int> pending;
    for (const std::string& word : Split(lines[0], ' '))
        if (!word.empty() && pending.size() <= zephra::BaseServiceManager::kDevice)
            pending.emplace(word, static_cast<int>(pending.size()));
    std::vector<ResponseList> answers;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ResponseList record;
        // What GetUserInfo answers: an unread body leaves no items.
        zephra::BaseServiceManager::ParseMessages(lines[i].data(), lines[i].size(), record,
                                                  records::kResponseType);
        answers.push_back(std::move(record));
    }
    CheckDistinct(pending, answers);
    const ResponseList none;
    CheckConflicts(answers.size() > 0 ? answers[0] : none, answers.size() > 1 ? answers[1] : none);
    return 0;
}
