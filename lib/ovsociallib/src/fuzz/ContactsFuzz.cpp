// libFuzzer target: the address book's reader ("contacts.json") over
// arbitrary bytes: an outcome of the three, people only when it opened, never
// more people or values than the text could hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/social/AddressBook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::Contact> people;
    const platform::AddressBookOpen opened = platform::ReadAddressBook(text, people);
    if (opened != platform::AddressBookOpen::kOpen && !people.empty()) __builtin_trap();
    std::size_t values = 0;
    for (const platform::Contact& person : people) values += person.emails.size() + person.phones.size();
    if (people.size() > size || values > size) __builtin_trap();
    return 0;
}
