// libFuzzer target: the product table reader over arbitrary text, as a
// developer's or a test's table file reaches it. A table read is either
// whole (every product with an identifier, each once) or refused empty.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/devicestore/DeviceStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::StoreProduct> products(1);
    std::string error;
    if (!platform::ReadProductTable(text, products, error)) {
        if (!products.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    std::set<std::string> seen;
    for (const platform::StoreProduct& product : products) {
        if (product.identifier.empty() || !seen.insert(product.identifier).second) __builtin_trap();
        if (product.hasPrice && !(product.price >= 0)) __builtin_trap();
    }
    return 0;
}
