#pragma once
// One message of the messaging service as a request carries it: eight texts
// and a map of text parameters. A plain, copyable record; the messaging
// service gives it its wire form.

#include <map>
#include <string>

namespace zephra {

struct PlinketBaseMessage {
    std::string senderCredential;  // "type:user" of the sender
    std::string senderName;        // the sender's display name
    std::string recipient;
    std::string replyTo;
    std::string body;
    std::string label;
    std::string messageId;
    std::string date;
    std::map<std::string, std::string> parameters;
};

}  // namespace zephra
