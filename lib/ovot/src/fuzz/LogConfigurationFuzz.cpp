// "QADEBUG.txt" from arbitrary bytes: a configuration read holds "DEFAULT",
// every entry is an object with integer "LOG", "TCP" and "LEVEL", the
// wanted flags follow the entries, and the port is a port.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/ovot/src/LibLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovot::LogConfiguration read = ovot::ReadLogConfiguration(reinterpret_cast<const char*>(data), size);
    if (!read.read) {
        if (read.fileWanted || read.socketWanted || read.sendInstantly) std::abort();
        return 0;
    }
    if (size == 0 || size > ovot::kLargestLogConfiguration || !read.entries.isMember("DEFAULT")) std::abort();
    bool file = false;
    bool socket = false;
    for (const std::string& name : read.entries.getMemberNames()) {
        const Json::Value& entry = read.entries[name];
        if (!entry.isObject() || !entry["LOG"].isInt() || !entry["TCP"].isInt() || !entry["LEVEL"].isInt())
            std::abort();
        file |= entry["LOG"].asInt() > 0;
        socket |= entry["TCP"].asInt() > 0;
    }
    if (file != read.fileWanted || socket != read.socketWanted || read.port < 0 || read.port > 65535)
        std::abort();
    return 0;
}
