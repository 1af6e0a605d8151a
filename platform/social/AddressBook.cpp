/*
 * Reads people from a JSON text into Contact records, skipping entries and values of the wrong
 * type instead of failing. OpenAddressBook deals with the file and passes its bytes to
 * ReadAddressBook, which parses them and picks out the fields through Text and Texts.
 */
#include "platform/social/AddressBook.h"

#include <json/value.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/social/SimNetTransport.h"

namespace platform {

namespace {

// An empty string in the file is kept as a present name, while a missing or non-text one gives
// nullopt, so callers can tell the two apart.
std::optional<std::string> Text(const Json::Value& person, const char* key) {
    const Json::Value* value = person.find(key, key + std::char_traits<char>::length(key));
    if (value == nullptr || !value->isString()) return std::nullopt;
    return value->asString();
}

std::vector<std::string> Texts(const Json::Value& person, const char* key) {
    std::vector<std::string> texts;
    const Json::Value* list = person.find(key, key + std::char_traits<char>::length(key));
    if (list == nullptr || !list->isArray()) return texts;
    for (const Json::Value& value : *list)
        if (value.isString()) texts.push_back(value.asString());
    return texts;
}

}  // namespace

AddressBookOpen ReadAddressBook(const std::string& text, std::vector<Contact>& people) {
    people.clear();
    Json::Value root;
    if (!ParseAnswerJson(text, root)) return AddressBookOpen::kNotOpened;
    const Json::Value* list = root.isObject() ? root.find("people", "people" + 6) : nullptr;
    if (list == nullptr || !list->isArray()) return AddressBookOpen::kNoPeople;
    for (const Json::Value& person : *list) {
        if (!person.isObject()) continue;
        people.push_back({Text(person, "first_name"), Text(person, "last_name"), Texts(person, "emails"),
                          Texts(person, "phones")});
    }
    return AddressBookOpen::kOpen;
}

AddressBookOpen OpenAddressBook(const std::string& path, std::vector<Contact>& people) {
    // Cleared here too, because the early returns below do not reach ReadAddressBook.
    people.clear();
    struct stat info {};
    // Only ENOENT means an empty book. Any other stat failure goes on to the open below, whose own
    // failure is reported as kNotOpened.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return AddressBookOpen::kOpen;
    std::ifstream file(path, std::ios::binary);
    if (!file) return AddressBookOpen::kNotOpened;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return AddressBookOpen::kNotOpened;
    return ReadAddressBook(text, people);
}

}  // namespace platform
