// libFuzzer target: the older community client's user-reply decoders, each
// function's payload read from the same outside bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/ovlive2/client/VonderUser.h"

namespace {

// The using-declaration in a struct makes Decode callable from outside, so payloads go straight
// into the decoders without a socket or a server.
struct Decoder : ovlive::OVVonderUser {
    using VonderUser::Decode;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One decoder serves all inputs and is never deleted. Fields set by one input are still there
    // for the next, so the limits below have to hold for what has piled up as well.
    static Decoder* decoder = new Decoder;
    static const int kFunctions[] = {53, 63, 64, 65, 67, 69, 70, 79, 81, 90, 99, 103};
    const std::string payload(reinterpret_cast<const char*>(data), size);
    // The same bytes pass through each function in turn.
    for (const int function : kFunctions) decoder->Decode(function, payload);
    const ovlive::UserFields& fields = decoder->Fields();
    if (fields.listA.size() > ovlive::VonderUser::kListLimit ||
        fields.listB.size() > ovlive::VonderUser::kListLimit)
        __builtin_trap();
    if (fields.country.size() > 127 || fields.short90.size() > 7 || fields.avatarReference.size() > 127)
        __builtin_trap();
    return 0;
}
