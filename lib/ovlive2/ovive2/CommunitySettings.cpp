/*
 * Keeps one copy of the settings behind a mutex: a set replaces it whole and a get returns a copy,
 * so a reader never sees old and new values mixed.
 */
#include "lib/ovlive2/ovive2/CommunitySettings.h"

#include <mutex>
#include <utility>

namespace ovlive2 {

namespace {

struct Held {
    std::mutex lock;
    CommunitySettings settings;
};

Held& Settings() {
    static Held* held = new Held();  // read until the process ends
    return *held;
}

}  // namespace

void SetCommunitySettings(CommunitySettings settings) {
    Held& held = Settings();
    std::lock_guard<std::mutex> hold(held.lock);
    held.settings = std::move(settings);
}

CommunitySettings GetCommunitySettings() {
    Held& held = Settings();
    std::lock_guard<std::mutex> hold(held.lock);
    return held.settings;
}

}  // namespace ovlive2
