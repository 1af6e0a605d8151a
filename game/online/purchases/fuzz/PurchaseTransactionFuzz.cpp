// libFuzzer target: the purchase manager's reading of a finished
// transaction over arbitrary text, the worker's step and the main thread's
// credit run on this thread one after the other.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/online/purchases/fuzz/PurchaseFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game::Session session;
    purchase_fuzz::TextStore store;
    purchase_fuzz::ReadyOnline online;
    game::InAppPurchaseMgr manager(store, online, purchase_fuzz::Host(session));
    store.text = std::string(reinterpret_cast<const char*>(data), size);
    store.pending = true;
    manager.Step();
    manager.Update();
    manager.Step();
    return 0;
}
