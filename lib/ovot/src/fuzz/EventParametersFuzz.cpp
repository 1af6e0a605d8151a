// The event configuration loaded and checked from arbitrary text: the code
// is one of the table's; a refused text leaves nothing defined, and a passed
// one has each of its definitions in place, sound, batched ones with their
// metrics marked, and passes a second check.
#include <json/reader.h>
#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"

namespace {

ovot::TrackingManager* Client() {
    static ovot::TrackingManager* client = [] {
        ovot::SetTrackingHost(ovot::TrackingHost{});
        return ovot::TrackingManager::GetInstance();
    }();
    return client;
}

// The names of the text's events, read the way the client reads the text.
Json::Value::Members EventNames(const std::uint8_t* data, std::size_t size) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["stackLimit"] = 256;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* text = reinterpret_cast<const char*>(data);
    try {
        if (!reader->parse(text, text + size, &root, &errors)) std::abort();
    } catch (const std::exception&) {
        std::abort();
    }
    return root["events"].getMemberNames();
}

void CheckDefinition(const Json::Value& entry) {
    if (!entry.isObject() || !entry["name"].isString() || !entry["params"].isArray()) std::abort();
    const bool batched = entry.isMember("batch_size");
    if (batched && (!entry["batch_size"].isInt() || entry["batch_size"].asInt() < 1)) std::abort();
    for (const Json::Value& param : entry["params"]) {
        if (!param.isObject() || !param["p"].isString()) std::abort();
        if (param.isMember("batching") && (!batched || !entry.isMember("batch_smart_D"))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ovot::TrackingManager* client = Client();
    const int code = client->ParseEventParameters(reinterpret_cast<const char*>(data), size);
    if (code < 0 || code > 10) std::abort();
    if (code != 0) {
        if (!client->GetEventConfiguration("1").isNull()) std::abort();
        return 0;
    }
    for (const std::string& name : EventNames(data, size))
        CheckDefinition(client->GetEventConfiguration(name));
    if (client->ValidateEventParameters() != 0) std::abort();
    return 0;
}
