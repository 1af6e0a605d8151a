// libFuzzer target: the account manager copying stored community accounts
// (arbitrary user names and passwords in the key store) into buffers of
// arbitrary capacities. Input: two capacity bytes, then the user name and
// the password split at the first 0xFF byte.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "lib/ovlive2/ovive2/CommunitySettings.h"
#include "lib/ovlive2/ovive2/KeychainItem.h"
#include "lib/ovlive2/ovive2/OnlineAccountManager.h"

namespace {

// A key store in a folder of this process's own.
const std::string& StorePath() {
    static const std::string path = [] {
        char folder[] = "/tmp/ovlive2-fuzz-XXXXXX";
        const char* made = ::mkdtemp(folder);
        ovlive2::CommunitySettings settings;
        settings.keyStorePath = std::string(made != nullptr ? made : "/tmp") + "/secure-items";
        ovlive2::SetCommunitySettings(settings);
        return settings.keyStorePath;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t userCapacity = data[0], passwordCapacity = data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t split = rest.find('\xFF');
    const std::string user = rest.substr(0, split);
    const std::string password = split == std::string::npos ? std::string() : rest.substr(split + 1);
    ovlive2::KeychainItem(StorePath(), "user-2", "larkhollow.shared")
        .Set(ovlive2::KeychainItem::Attribute::kAccount, user);
    ovlive2::KeychainItem(StorePath(), "pass-2", "larkhollow.shared")
        .Set(ovlive2::KeychainItem::Attribute::kValueData, password);
    // Buffers of exactly the capacities, so a copy past one is caught.
    const auto userBuffer = std::make_unique<std::uint8_t[]>(userCapacity);
    const auto passwordBuffer = std::make_unique<std::uint8_t[]>(passwordCapacity);
    std::uint32_t userLength = userCapacity, passwordLength = passwordCapacity;
    const bool read = ovlive2::IOnlineAccountManager::GetInstance().ReadCredentials(
        userCapacity != 0 ? userBuffer.get() : nullptr, userLength,
        passwordCapacity != 0 ? passwordBuffer.get() : nullptr, passwordLength);
    if (read != (userCapacity != 0 && passwordCapacity != 0)) __builtin_trap();
    if (userLength > userCapacity || passwordLength > passwordCapacity) __builtin_trap();
    if (read && userLength > 0 && std::memcmp(userBuffer.get(), user.data(), userLength) != 0)
        __builtin_trap();
    return 0;
}
