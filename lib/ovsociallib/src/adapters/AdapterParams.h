#pragma once
// What the network adapters share to read a request's parameters in the
// builder's order: each parameter's tag is read and ignored before its value
// (the count comes first, from getParamCount); and the id lists they join.
#include <string>
#include <vector>

#include "lib/ovsociallib/src/SNSRequestState.h"

namespace sociallib::adapters {

inline std::string NextString(SNSRequestState& request) {
    request.getParamType();
    return request.getStringParam();
}

inline int NextInt(SNSRequestState& request) {
    request.getParamType();
    return request.getIntParam();
}

inline bool NextBool(SNSRequestState& request) {
    request.getParamType();
    return request.getBoolParam();
}

inline std::vector<std::string> NextList(SNSRequestState& request) {
    request.getParamType();
    return request.getStringArrayParam();
}

// The texts with "," after every one but the last.
inline std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i == 0 ? "" : ",") + texts[i];
    return joined;
}

}  // namespace sociallib::adapters
