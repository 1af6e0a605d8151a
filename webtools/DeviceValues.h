#pragma once
// The device values the web tools answer: the adapter addresses the program
// sets at its start. Adapter 0 is the shell's install identity in the shape of
// a link-layer address (platform::InstallIdAddress, the text the online
// client's device id hashes too), never a hardware address of the machine.

#include <string>
#include <vector>

namespace ovwebtools {

// Each address as "XX:XX:XX:XX:XX:XX" (hexadecimal, either case). False, and
// the list unchanged, when one is not of that shape.
bool SetAdapterAddresses(const std::vector<std::string>& addresses);

// True and "%02X:%02X:%02X:%02X:%02X:%02X" of adapter `index`; false and an
// empty text when there is none (an index past the end is logged).
bool GetMacAddress(int index, std::string& address);

}  // namespace ovwebtools
