#include "lib/zephra/source/AccountRecords.h"

#include <utility>

namespace zephra {
namespace AccountRecords {

namespace {

std::string TypeOf(const std::string& name) {
    return name.substr(0, name.find(':'));
}

}  // namespace

const Json::Value* CredentialsOf(const ResponseList& record) {
    if (record.empty()) return nullptr;
    const Json::Value& item = record.front().GetJSONMessage();
    if (!item.isObject() || !item.isMember("credentials") || !item["credentials"].isArray()) return nullptr;
    return &item["credentials"];
}

bool ReadCredentialName(const Json::Value& element, std::string& name) {
    if (element.isString()) {
        name = element.asString();
        return true;
    }
    if (!element.isObject()) return false;
    const Json::Value& type = element["type"];
    const Json::Value& user = element["username"];
    name = type.isString() && user.isString() ? type.asString() + ":" + user.asString() : std::string();
    return true;
}

int FindDistinctAccounts(std::map<std::string, int> pending, const RecordFetch& fetch,
                         std::map<int, std::string>& distinct) {
    std::map<int, std::string> found;
    if (pending.size() == 1) {
        found[pending.begin()->second] = pending.begin()->first;
        pending.clear();
    }
    ResponseList record;
    while (!pending.empty()) {
        const auto [name, type] = *pending.begin();
        pending.erase(pending.begin());
        found[type] = name;
        record.clear();
        const int fetched = fetch(type, record);
        if (fetched != 0) return fetched;
        const Json::Value* credentials = CredentialsOf(record);
        if (credentials == nullptr) return kNotARecord;
        for (const Json::Value& element : *credentials) {
            std::string held;
            if (!ReadCredentialName(element, held)) return kNotARecord;
            pending.erase(held);
        }
    }
    distinct = std::move(found);
    return 0;
}

BaseJSONServiceResponse DistinctAccountsItem(const std::map<int, std::string>& distinct) {
    Json::Value item;
    for (const auto& [type, name] : distinct) item[name] = type;
    return BaseJSONServiceResponse(item, kResponseType);
}

int FindCredentialConflicts(const ResponseList& first, const ResponseList& second, int secondResult,
                            ResponseList& out) {
    const Json::Value* records[2] = {nullptr, nullptr};
    const ResponseList* lists[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (lists[i]->empty()) return kEmptyRecord;
        records[i] = CredentialsOf(*lists[i]);
        if (records[i] == nullptr) return kNoCredentials;
    }
    bool paired = false;
    // A name without a type part names no credential type: it pairs with nothing.
    for (const Json::Value& a : *records[0]) {
        std::string nameA;
        if (!ReadCredentialName(a, nameA) || TypeOf(nameA).empty()) continue;
        for (const Json::Value& b : *records[1]) {
            std::string nameB;
            if (!ReadCredentialName(b, nameB) || TypeOf(nameA) != TypeOf(nameB)) continue;
            Json::Value pair(Json::objectValue);
            pair["1"] = nameA;
            pair["2"] = nameB;
            Json::Value item(Json::objectValue);
            item[TypeOf(nameA)] = pair;
            out.emplace_back(item, kResponseType);
            paired = true;
        }
    }
    return paired ? kConflicts : secondResult;
}

}  // namespace AccountRecords
}  // namespace zephra
