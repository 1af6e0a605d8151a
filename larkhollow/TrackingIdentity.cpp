#include "larkhollow/TrackingIdentity.h"

#include <memory>

#include "app/DeviceQueries.h"
#include "lib/ovot/src/ConnectivityProbe.h"
#include "lib/ovot/src/LibLog.h"
#include "platform/device/DeviceInfo.h"

namespace ovot {

namespace {

constexpr const char* kZeroUuid = "00000000-0000-0000-0000-000000000000";

}  // namespace

DeviceIdentity ProgramDeviceIdentity() {
    DeviceIdentity identity;
    // One per user folder; the zero UUID (no install id could be kept) would
    // make every such installation one client at the tracking server.
    app::GetVendorIdentifier(identity.udid);
    if (identity.udid == kZeroUuid) identity.udid.clear();
    identity.idfv = identity.udid;
    identity.model = app::GetDeviceModel();
    identity.osVersion = app::GetSystemVersion();
    platform::LinuxDeviceInfo device;
    const std::string locale = device.GetLocaleName();
    identity.language = platform::LocaleLanguage(locale);
    identity.country = platform::LocaleCountry(locale);
    return identity;
}

TrackingHost MakeProgramTrackingHost(const std::string& userFolder) {
    TrackingHost host;
    host.userFolder = userFolder;
    host.identity = &ProgramDeviceIdentity;
    // The device's reachability query runs on the probe's own thread; each
    // answer is taken by the call after the one that asked.
    auto probe = std::make_shared<ConnectivityProbe>(&app::IsNetworkReachable);
    host.connectivity = [probe](bool& fresh) { return probe->StartAndGetConnectivity(fresh); };
    // The library log, as the user folder's "QADEBUG.txt" asks; without one
    // the log stays off.
    auto log = std::make_shared<LibLog>(userFolder);
    if (log->IsEnabled()) {
        host.log = [log](const std::string& library, int level, int type, const std::string& text) {
            log->Log(library, level, type, text);
        };
        host.logHeader = [log](const std::string& text) { log->SetHeader(text, 0); };
        host.flushLog = [log] { log->FlushSocket(); };
    }
    host.sendInstantly = log->GetConfiguration().sendInstantly;
    return host;
}

}  // namespace ovot
