#pragma once
// larktool's "envelope" verb: the game configuration's sealed files
// (iap/oi/ConfigEnvelope.h), under the build's key or one given.

#include <string>
#include <vector>

namespace larktool {

extern const char* const kEnvelopeUsage;

// envelope seal IN.json OUT [--key K0,K1,K2,K3] | envelope open IN OUT.json [--key ...]
int RunEnvelope(const std::vector<std::string>& args);

}  // namespace larktool
