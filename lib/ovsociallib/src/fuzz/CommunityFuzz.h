#pragma once
// What the fuzz targets of the community components share: a client that
// counts what it heard, a context on one request manager without an
// address (nothing is sent), and the input's form: byte 0 picks the
// function id (one of the component's, or byte 1 as any id), byte 2 the
// hook (even: success, odd: error), the rest is the payload.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/Community.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"

namespace community_fuzz {

class CountingClient : public sociallib::ICommunityClient {
public:
    void OnSendStarted() override {}
    void OnRequestSuccess(int, const std::string&) override { ++outcomes; }
    void OnRequestFailure(int, int) override { ++outcomes; }
    void OnServerError(int, int) override { ++outcomes; }
    void OnNetworkError() override { ++outcomes; }
    int outcomes = 0;
};

struct Setup {
    CountingClient client;
    sociallib::CommunityConfig config;
    sociallib::CommunitySettings settings;
    sociallib::CommunityContext context{Manager(), client, config, settings};

    static sociallib::OVWTManager& Manager() {
        static sociallib::OVWTManager manager;
        return manager;
    }
};

struct Input {
    int functionId = 0;
    bool success = true;
    std::string payload;
};

inline bool ReadInput(const std::uint8_t* data, std::size_t size, const std::vector<int>& ids, Input& input) {
    if (size < 3 || size > (1u << 16)) return false;
    input.functionId = data[0] < ids.size() ? ids[data[0]] : data[1];
    input.success = (data[2] & 1) == 0;
    input.payload.assign(reinterpret_cast<const char*>(data + 3), size - 3);
    return true;
}

// Hands the input to the component's hook; exactly one outcome reaches the client.
template <typename Component>
void Feed(Component& component, Setup& setup, Input& input) {
    if (input.success) {
        component.OnUpdateSuccess(input.functionId, input.payload);
    } else {
        component.OnUpdateError(input.functionId, input.payload);
    }
    if (setup.client.outcomes != 1) __builtin_trap();
}

// A text no longer than `limit` bytes.
inline void Within(const char* text, std::size_t limit) {
    if (text != nullptr && std::string(text).size() > limit) __builtin_trap();
}
inline void Within(const std::string& text, std::size_t limit) {
    if (text.size() > limit) __builtin_trap();
}

}  // namespace community_fuzz
