#pragma once
// The purchase library's fuzz targets' web tools instance: one per process,
// without update thread, never sending (the targets only build requests).

#include "webtools/OvWebTools.h"

namespace iap_fuzz {

inline ovwebtools::OvWebTools& WebTools() {
    static ovwebtools::OvWebTools* web = [] {
        auto* made = new ovwebtools::OvWebTools();
        ovwebtools::OvWebTools::CreationSettings settings;
        settings.ownUpdateThread = false;
        made->Initialize(settings);
        return made;
    }();
    return *web;
}

}  // namespace iap_fuzz
