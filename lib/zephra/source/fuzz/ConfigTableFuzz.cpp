// libFuzzer target: a "filesConfig.dat" text. Reading keeps only entries
// whose files are cache files ("config" and digits); what it kept writes a
// text that reads back to the same table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zephra::Zephra_Kelvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Zephra_Kelvane::ConfigTable table;
    Zephra_Kelvane::ReadConfigTable(text, table);
    for (const auto& [expiry, entry] : table)
        if (entry.size() != 2 || !Zephra_Kelvane::IsCacheFileName(entry[0])) __builtin_trap();
    Zephra_Kelvane::ConfigTable back;
    if (Zephra_Kelvane::ReadConfigTable(Zephra_Kelvane::WriteConfigTable(table), back) != 0 || back != table)
        __builtin_trap();
    // An expiry text either reads as a time that formats back or not at all.
    const std::int64_t seconds = Zephra_Kelvane::ParseExpiry(text);
    if (seconds >= 0 && Zephra_Kelvane::ParseExpiry(Zephra_Kelvane::FormatTime(seconds)) != seconds)
        __builtin_trap();
    return 0;
}
