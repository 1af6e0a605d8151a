/*
 * Holds one unowned banner pointer and answers with a shared null object while it is null.
 */
#include "game/ads/AdBanner.h"

namespace game {

namespace {

NullAdBanner g_null;
IAdBanner* g_banner = nullptr;

}  // namespace

IAdBanner& GetAdBanner() {
    return g_banner != nullptr ? *g_banner : g_null;
}

void SetAdBanner(IAdBanner* banner) {
    g_banner = banner;
}

}  // namespace game
