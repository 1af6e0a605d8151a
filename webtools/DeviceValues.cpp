#include "webtools/DeviceValues.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "webtools/Log.h"

namespace ovwebtools {

namespace {

using Address = std::array<std::uint8_t, 6>;

std::mutex g_mutex;
std::vector<Address> g_adapters;  // under g_mutex

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const int lower = std::tolower(static_cast<unsigned char>(c));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool ParseAddress(const std::string& text, Address& address) {
    if (text.size() != 17) return false;
    for (std::size_t i = 0; i < 6; ++i) {
        const int high = HexDigit(text[i * 3]);
        const int low = HexDigit(text[i * 3 + 1]);
        if (high < 0 || low < 0 || (i < 5 && text[i * 3 + 2] != ':')) return false;
        address[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

}  // namespace

bool SetAdapterAddresses(const std::vector<std::string>& addresses) {
    std::vector<Address> parsed(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i)
        if (!ParseAddress(addresses[i], parsed[i])) return false;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_adapters = std::move(parsed);
    return true;
}

bool GetMacAddress(int index, std::string& address) {
    address.clear();
    Address found{};
    std::size_t size = 0;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        size = g_adapters.size();
        if (index >= 0 && static_cast<std::size_t>(index) < size)
            found = g_adapters[static_cast<std::size_t>(index)];
    }
    if (index < 0 || static_cast<std::size_t>(index) >= size) {
        Log(kLogMinor, "Index %d is out of bound (size = %u)", index, static_cast<unsigned>(size));
        return false;
    }
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", found[0], found[1], found[2], found[3],
                  found[4], found[5]);
    address = text;
    return true;
}

}  // namespace ovwebtools
