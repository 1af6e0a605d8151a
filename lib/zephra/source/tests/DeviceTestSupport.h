#pragma once
// What tests of the device identity and its users share: the device stores
// in a folder of the test's own, and a second process of the test.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"

namespace zephra_test {

// The keychain and user-defaults stand-ins in `folder` while the object
// lives, the identity's process cache empty at both ends; the device
// provider is reset at the end.
class ScopedDeviceStores {
public:
    explicit ScopedDeviceStores(const std::string& folder) {
        zephra::SetDeviceStoreFolder(folder, "org.larkhollow.test");
        OrvelleID::ResetDeviceOVUIDCache();
    }
    ~ScopedDeviceStores() {
        zephra::SetDeviceProvider({});
        zephra::SetDeviceStoreFolder("");
        OrvelleID::ResetDeviceOVUIDCache();
    }
    ScopedDeviceStores(const ScopedDeviceStores&) = delete;
    ScopedDeviceStores& operator=(const ScopedDeviceStores&) = delete;
};

// Runs `work` in a child process and gives the text it returned; none when
// the child did not end with 0. Fork with no thread of the test running
// but the calling one, so no lock is left held in the child.
inline std::optional<std::string> TextFromChild(const std::function<std::string()>& work) {
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const std::string text = work();
        const bool sent = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof(buffer))) > 0;) text.append(buffer, n);
    ::close(ends[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

}  // namespace zephra_test
