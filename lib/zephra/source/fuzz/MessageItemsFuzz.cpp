// libFuzzer target: a fetch of messages split into items by the strict
// reader, each item read as a message record, and the record written as it
// is sent and read back. A text comes only from a member of its name that is
// a text, every other text member becomes a parameter, and what the writer
// makes always reads back as the same record.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Plinket.h"
#include "lib/zephra/source/PlinketBaseMessage.h"

namespace {

constexpr const char* kTextNames[] = {"from", "from_name", "to", "reply_to", "body", "label", "id", "date"};

const std::string* Text(const zephra::PlinketBaseMessage& message, std::size_t index) {
    const std::string* texts[] = {&message.senderCredential, &message.senderName, &message.recipient,
                                  &message.replyTo,          &message.body,       &message.label,
                                  &message.messageId,        &message.date};
    return texts[index];
}

bool IsTextName(const std::string& name) {
    for (const char* text : kTextNames)
        if (name == text) return true;
    return false;
}

void CheckItem(const Json::Value& item) {
    zephra::PlinketBaseMessage message;
    message.body = "earlier";
    if (!zephra::Plinket::ReadMessage(item, message)) {
        if (item.isObject() || message.body != "earlier") __builtin_trap();  // refused, yet changed
        return;
    }
    if (!item.isObject()) __builtin_trap();
    for (std::size_t i = 0; i < std::size(kTextNames); ++i) {
        const Json::Value& member = item[kTextNames[i]];
        if (*Text(message, i) != (member.isString() ? member.asString() : std::string())) __builtin_trap();
    }
    std::size_t parameters = 0;
    for (auto it = item.begin(); it != item.end(); ++it) {
        if (IsTextName(it.name()) || !it->isString()) continue;
        ++parameters;
        const auto found = message.parameters.find(it.name());
        if (found == message.parameters.end() || found->second != it->asString()) __builtin_trap();
    }
    if (parameters != message.parameters.size()) __builtin_trap();

    // As sent: the non-empty texts under their names, the parameters under "params".
    const std::string sent = zephra::Plinket::MessageToJson(message);
    Json::Value written;
    if (!zephra::ReadJsonAnswer(sent.data(), sent.size(), zephra::JsonStrictness::kStrict, written) ||
        !written.isObject())
        __builtin_trap();
    for (std::size_t i = 0; i < std::size(kTextNames); ++i) {
        const std::string& text = *Text(message, i);
        const Json::Value& member = written[kTextNames[i]];
        if (text.empty() ? !member.isNull() : !(member.isString() && member.asString() == text))
            __builtin_trap();
    }
    const Json::Value& params = written["params"];
    if (message.parameters.empty() != params.isNull()) __builtin_trap();
    if (params.isObject() && params.size() != message.parameters.size()) __builtin_trap();
    for (const auto& [name, value] : message.parameters)
        if (!(params[name].isString() && params[name].asString() == value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<zephra::BaseJSONServiceResponse> items;
    const int result =
        zephra::BaseServiceManager::ParseMessages(reinterpret_cast<const char*>(data), size, items, 2);
    if (result != 0 && !items.empty()) __builtin_trap();
    for (const auto& item : items) CheckItem(item.GetJSONMessage());
    return 0;
}
