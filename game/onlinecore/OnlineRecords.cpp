/*
 * Forwards reports to a single listener it doesn't own: setting one replaces the last, and null
 * must be set before it is destroyed.
 */
#include "game/onlinecore/OnlineRecords.h"

namespace game {

namespace {

IOnlineRecords* g_listener = nullptr;

}  // namespace

void SetOnlineRecords(IOnlineRecords* listener) {
    g_listener = listener;
}

void ReportOnlineLevel(int level) {
    if (g_listener != nullptr) g_listener->SetLevel(level);
}

void ReportOnlineTownName(const std::string& name) {
    if (g_listener != nullptr) g_listener->SetTownName(name);
}

}  // namespace game
