#pragma once
// The device's address book, simulated: the people of "contacts.json" in the
// user folder, {"people":[{"first_name","last_name","emails":[...],
// "phones":[...]}]}, every member optional. A missing file is an empty
// address book; a file that does not parse is one that does not open; a file
// that parses without a list of people opens and yields no people. Names and
// values that are not texts count as absent, and so do entries that are not
// objects.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Contact {
    std::optional<std::string> firstName;
    std::optional<std::string> lastName;
    std::vector<std::string> emails;
    std::vector<std::string> phones;
};

enum class AddressBookOpen { kOpen, kNoPeople, kNotOpened };

// Reads the file's text (its bytes: the reader keeps no more than it holds).
AddressBookOpen ReadAddressBook(const std::string& text, std::vector<Contact>& people);
// The address book at `path`; a missing file opens empty.
AddressBookOpen OpenAddressBook(const std::string& path, std::vector<Contact>& people);

}  // namespace platform
