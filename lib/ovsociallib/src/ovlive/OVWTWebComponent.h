#pragma once
// The base of every community request component: it holds what each request
// text carries (address, version, game identifier, user name), queues a text
// as an encoded GET with the request manager, and is the observer of the
// answer. A reply is "|"-separated: "f" or "g", the function id, "r", then
// "s" (the success hook gets the rest) or "e" (the error hook). "606" is a
// cancelled request; an empty reply (no answer came) goes to the client's
// OnNetworkError, an HTTP error status to its OnServerError, and an answer
// of any other shape, or a field longer than its reader's buffer, to its
// OnRequestFailure as an unreadable reply. Logs never show a query: it may
// carry a password.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/ovsociallib/src/ovlive/Community.h"
#include "lib/ovsociallib/src/ovlive/OVWTManager.h"
#include "lib/ovsociallib/src/ovlive/RequestText.h"

namespace sociallib {

class OVWTWebComponent : public OVWTObserver {
public:
    // What the client hears when a request text was refused (a value holding
    // "|" or a control character, or a text or query too long to send).
    static constexpr int kRequestTextRefused = -101;
    // The readers' buffers: a field fills at most one byte less.
    static constexpr std::size_t kFieldBuffer = 4096;
    static constexpr std::size_t kShortFieldBuffer = 256;

    explicit OVWTWebComponent(const CommunityContext& context);
    ~OVWTWebComponent() override;
    OVWTWebComponent(const OVWTWebComponent&) = delete;
    OVWTWebComponent& operator=(const OVWTWebComponent&) = delete;

    // The manager's answer: a reply when `success`, else the HTTP status's
    // digits (or nothing when no answer came).
    void OnUpdateResponse(int functionId, std::string& reply, bool success) override;
    // The hooks get the reply's own function id and the payload after the
    // four status fields. The base's success does nothing (0); its error
    // reports the next field as the code (1).
    virtual int OnUpdateSuccess(int functionId, std::string& payload);
    virtual int OnUpdateError(int functionId, std::string& payload);
    // Address, version and game identifier from the server configuration;
    // every derived constructor calls it at its end.
    virtual void Init();

    void SetUserName(const std::string& name) { m_userName = name; }
    bool HasUserName() const { return m_userName.has_value(); }
    const std::string& GetUserName() const;
    void SetGameId(std::int32_t id) { m_gameId = id; }
    std::int32_t GetGameId() const { return m_gameId; }
    const std::string& GetUrl() const { return m_url; }
    const std::string& GetVersion() const { return m_version; }

    // Queues `text` by GET to the address: with encode 1 the query is "b="
    // and the encoded text, then "&v=" and the version; else the text. 1 when
    // queued; 0 when refused: a refused text reports kRequestTextRefused to
    // the client, a busy manager or a request the manager refuses reports a
    // network error.
    int SendByGet(int functionId, OVWTWebComponent* observer, const RequestText& text, int encode);

protected:
    // The reply check of request `functionId`'s answer; `className` names the
    // component in its log lines.
    void RouteReply(int functionId, std::string& reply, bool success, const char* className);
    // Called by the check once a reply's status field was read, before its
    // hook runs (whatever the status).
    virtual void OnReplyStatusRead(int /*replyFunctionId*/) {}
    // Cuts the first "|"-field off `reply` into `field`. False when the field
    // did not fit `capacity` bytes (its terminator included).
    static bool NextReplyField(std::string& reply, std::string& field, std::size_t capacity = kFieldBuffer);
    // The next field's decimal value (0 without digits); false when the field
    // did not fit the short buffer.
    static bool NextReplyFieldInt(std::string& reply, std::int32_t& value);
    // An error payload's code (its next field); a code too long for the
    // short buffer is a malformed reply: the client hears an unreadable
    // reply of `functionId` (false).
    bool ReadErrorCode(int functionId, std::string& payload, std::int32_t& code);
    // Whether the next field is `text`; false when it did not fit the short buffer.
    static bool ReplyFieldEquals(std::string& reply, const char* text, bool& equal);

    ICommunityClient& Client() { return m_context.client; }
    CommunityConfig& Config() { return m_context.config; }
    const CommunityConfig& Config() const { return m_context.config; }
    OVWTManager& Manager() { return m_context.manager; }
    const CommunitySettings& Settings() const { return m_context.settings; }

    std::string m_url;
    std::string m_version;
    std::int32_t m_gameId = 0;

private:
    CommunityContext m_context;
    std::optional<std::string> m_userName;
};

// The decimal value of a text as the request texts write numbers: leading
// blanks, a sign, digits up to the first other character; 0 without digits,
// held to the 32-bit range.
std::int32_t DecimalValue(const std::string& text);

}  // namespace sociallib
