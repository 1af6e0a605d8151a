#include "platform/social/MessageComposer.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/social/SimNetTransport.h"
#include "webtools/DurableFile.h"
#include "webtools/Log.h"

namespace platform {

namespace {

Json::Value ReadList(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Json::Value list;
    if (!ParseAnswerJson(text, list) || !list.isArray()) return Json::Value(Json::arrayValue);
    return list;
}

}  // namespace

std::optional<ComposeResult> MessageComposer::Present(const ComposedMessage& message) const {
    if (!m_settings.presenter) return std::nullopt;
    const ComposeResult result = m_settings.presenter(message);
    if (result == ComposeResult::kSent && !m_settings.outboxPath.empty() &&
        !AppendToOutbox(m_settings.outboxPath, message))
        ovwebtools::Log(ovwebtools::kLogMinor, "composer: the outbox could not keep the message");
    return result;
}

std::vector<ComposedMessage> ReadOutbox(const std::string& path) {
    std::vector<ComposedMessage> messages;
    for (const Json::Value& entry : ReadList(path)) {
        if (!entry.isObject()) continue;
        ComposedMessage message;
        message.mail = entry.get("kind", "").asString() == "mail";
        for (const Json::Value& to : entry.get("recipients", Json::Value(Json::arrayValue)))
            if (to.isString()) message.recipients.push_back(to.asString());
        message.subject = entry.get("subject", "").isString() ? entry["subject"].asString() : std::string();
        message.body = entry.get("body", "").isString() ? entry["body"].asString() : std::string();
        message.html = entry.get("html", false).isBool() && entry["html"].asBool();
        messages.push_back(message);
    }
    return messages;
}

bool AppendToOutbox(const std::string& path, const ComposedMessage& message) {
    Json::Value list = ReadList(path);
    Json::Value entry(Json::objectValue);
    entry["kind"] = message.mail ? "mail" : "text";
    entry["recipients"] = Json::Value(Json::arrayValue);
    for (const std::string& to : message.recipients) entry["recipients"].append(to);
    if (message.mail) entry["subject"] = message.subject;
    entry["body"] = message.body;
    entry["html"] = message.html;
    list.append(entry);
    Json::StreamWriterBuilder builder;
    builder["emitUTF8"] = true;
    builder["indentation"] = "  ";
    return ovwebtools::WriteFileDurably(path, Json::writeString(builder, list) + "\n");
}

}  // namespace platform
