#pragma once
// What the program tells the tracking client about the device and where it
// keeps its files: the install id of the user folder as both identifiers
// (never a hardware address, never the shared zero advertising id), the
// machine and system version, the locale's language and country; and the
// library log the user folder's "QADEBUG.txt" asks for.

#include <string>

#include "lib/ovot/src/DeviceHelpers.h"

namespace ovot {

// The identity as the device queries answer it now.
DeviceIdentity ProgramDeviceIdentity();
// The hooks of the running program over the user folder `userFolder`.
TrackingHost MakeProgramTrackingHost(const std::string& userFolder);

}  // namespace ovot
