// libFuzzer target: the product confirmations' input reader in both forms
// (the first byte's low bit picks "confirm_product_crm"), confirmed against
// a store of four products. A confirmation ends once the store answered;
// a successful one writes a list ("items") whose items each end their
// billing methods with one of those products.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "iap/ConfirmProductRequests.h"
#include "iap/StoreDelegate.h"
#include "platform/devicestore/DeviceStore.h"
#include "webtools/JsonReader.h"
#include "webtools/Log.h"

namespace {

platform::DeviceStore& Store() {
    static platform::DeviceStore* store = [] {
        ovwebtools::SetLogSink([](int, const std::string&) {});
        auto* made = new platform::DeviceStore();
        const platform::StoreLocale us{"en_US", "USD", "$"};
        made->SetProducts({{"a", "A", "", true, 0.99, us, "$0.99", false},
                           {"b", "B", "", true, 4.99, us, "", false},
                           {"c", "C", "", true, 1e300, us, "", true},
                           {"d", "D", "", true, 0.0, us, "", false}});
        return made;
    }();
    return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform::DeviceStore& store = Store();
    iap::StoreDelegate delegate(store);
    std::unique_ptr<iap::ConfirmationRequest> request;
    if ((data[0] & 1) != 0)
        request = std::make_unique<iap::ConfirmProductCrmRequest>(1, 1, &delegate);
    else
        request = std::make_unique<iap::ConfirmProductRequest>(1, 1, &delegate);
    request->m_inputData.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    request->Update();
    store.Pump();
    request->Update();
    if (!request->IsFinished()) __builtin_trap();
    if (request->m_result.IsFailure()) {
        if (!request->m_outputData.empty()) __builtin_trap();
        return 0;
    }
    const ovwebtools::JsonReader output(request->m_outputData);
    const ovwebtools::JsonReader items = output["items"];
    if (!output.IsObject() || !output.HasMember("items") || (items.IsValid() && !items.IsArray()))
        __builtin_trap();
    const std::set<std::string> known = {"a", "b", "c", "d"};
    for (auto item = items.begin(); item != items.end(); ++item) {
        const ovwebtools::JsonReader methods = (*item)["billing_methods"];
        std::string product;
        if (!methods.IsArray() ||
            methods[static_cast<int>(methods.size()) - 1].read("content_id", product) != 0 ||
            known.count(product) == 0)
            __builtin_trap();
    }
    return 0;
}
