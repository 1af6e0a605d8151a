#pragma once
// The device's mail and text-message composers, simulated: a sheet that the
// presenter hook shows with the composed message and whose answer is the
// user's (sent, saved as a draft, cancelled, failed). A sent message is
// appended to the outbox file, a JSON array of {"kind":"mail"|"text",
// "recipients":[...],"subject","body","html"}, written whole to a temporary
// file and renamed over the old one. The composers talk to no network. While
// a composer object is installed the device can send mail and text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ComposeResult { kCancelled, kSaved, kSent, kFailed };

struct ComposedMessage {
    bool mail = true;  // false: a text message
    std::vector<std::string> recipients;
    std::string subject;  // mail only
    std::string body;
    bool html = false;
};

class MessageComposer {
public:
    using Presenter = std::function<ComposeResult(const ComposedMessage& message)>;
    struct Settings {
        // Shows the sheet; unset: there is no view to present it on.
        Presenter presenter;
        // The outbox file; empty: sent messages are not kept.
        std::string outboxPath;
    };

    explicit MessageComposer(Settings settings) : m_settings(std::move(settings)) {}

    bool CanPresent() const { return static_cast<bool>(m_settings.presenter); }
    // The user's answer; none without a presenter. A sent message the outbox
    // cannot keep is still sent (the outbox is the device's record only).
    std::optional<ComposeResult> Present(const ComposedMessage& message) const;

private:
    Settings m_settings;
};

// The messages the outbox file holds, oldest first; empty when it holds none or does not parse.
std::vector<ComposedMessage> ReadOutbox(const std::string& path);
// Appends one message; false when the file could not be written.
bool AppendToOutbox(const std::string& path, const ComposedMessage& message);

}  // namespace platform
