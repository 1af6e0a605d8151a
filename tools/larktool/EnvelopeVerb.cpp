/*
 * Seals a JSON text into an envelope file or opens one back into text, under the default key or
 * one given on the command line. RunEnvelope checks arguments and key before it reads the input,
 * and writes the output only after the conversion has succeeded.
 */
#include "tools/larktool/EnvelopeVerb.h"

#include <json/value.h>

#include "iap/oi/ConfigEnvelope.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

const char* const kEnvelopeUsage =
    "    envelope seal IN.json OUT [--key K0,K1,K2,K3]   seal a JSON text (kept as written)\n"
    "    envelope open IN OUT.json [--key K0,K1,K2,K3]   the text of a sealed file\n"
    "      the key: four 32-bit words, decimal or 0x hexadecimal; the build's default without one";

int RunEnvelope(const std::vector<std::string>& args) {
    // The option counts only as exactly two further arguments, so "--key" without a value falls
    // through to the usage message.
    const bool keyed = args.size() == 5 && args[3] == "--key";
    if ((args.size() != 3 && !keyed) || (args[0] != "seal" && args[0] != "open"))
        return Fail("usage: larktool envelope seal|open IN OUT [--key K0,K1,K2,K3]");
    iap::EnvelopeKey key = iap::DefaultEnvelopeKey();
    if (keyed && !iap::ReadEnvelopeKey(args[4], key)) return Fail("the key is four words: K0,K1,K2,K3");
    std::string in;
    if (!ReadFileBytes(args[1], in)) return Fail("cannot read " + args[1]);
    std::string out;
    if (args[0] == "seal") {
        // Parsed only to refuse malformed JSON; `in` itself is sealed, so spacing and member order
        // stay.
        Json::Value parsed;
        std::string error;
        if (!ParseJson(in, parsed, error)) return Fail(args[1] + ": " + error);
        if (iap::SealEnvelope(in, key, out) != 0) return Fail(args[1] + ": too short to seal");
    } else if (iap::OpenEnvelope(in.data(), in.size(), key, out) != 0) {
        return Fail(args[1] + ": not sealed under this key, or damaged");
    }
    if (!WriteFileBytes(args[2], out)) return Fail("cannot write " + args[2]);
    return 0;
}

}  // namespace larktool
