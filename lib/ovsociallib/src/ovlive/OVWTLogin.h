#pragma once
// The community component that registers an account (function 11), logs the
// player in (15), keeps the session alive (16, every 90 s once logged in,
// on the library's monotonic clock), logs out (17) and asks for the push
// information (83); it keeps what those replies carry. The login and
// registration texts carry the password in their "p" pair; their log lines
// show it as "***". A logout asked for while a request is in flight waits
// for the next keep-alive answer. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

class OVWTLogin : public OVWTWebComponent {
public:
    static constexpr int kRegister = 11;
    static constexpr int kLogin = 15;
    static constexpr int kKeepAlive = 16;
    static constexpr int kLogout = 17;
    static constexpr int kPushInformation = 83;
    // A keep-alive goes out once this much more has passed since the last.
    static constexpr std::int64_t kKeepAliveMs = 90000;
    // Refusals: a missing registration piece, an empty user or password,
    // a login reply without "u" or "t".
    static constexpr int kMissingPiece = -100;
    static constexpr int kNoUser = 46;
    static constexpr int kNoPassword = 47;
    static constexpr int kIncompleteLogin = 40;

    // The push-information reply's seven fields, in order.
    struct PushInformation {
        std::string text1;  // 31 characters
        std::int32_t number1 = 0;
        std::string text2;  // 31 characters
        std::int32_t number2 = 0;
        std::string text3, text4, text5;  // 255 characters each
    };
    // One item of reply 95.
    struct Triple {
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::string text;  // 255 characters
    };

    explicit OVWTLogin(const CommunityContext& context);

    // Each returns what SendByGet returns (1 queued, 0 refused).
    // Refused with failure (11, -100) when user, password, email or country
    // is null; device and mac are sent when not null.
    int sendRegister(const char* user, const char* password, const char* email, const char* country, int ef,
                     const char* mac, int o, const char* device, int ovlive);
    // Refused with failure (15, 46) for an empty user, (15, 47) for an empty
    // password. The language sent is kept.
    int SendLogin(const std::string& user, const std::string& password, const std::string& mac, int o,
                  const std::string& device, const std::string& language, int ovlive, const std::string& sid);
    int SendKeepAlive();
    // At once when the manager is idle (or a logout already waits);
    // otherwise postponed (0) until the next keep-alive answer.
    int SendLogout();
    int SendGetAPNSInfo(int t);
    // Once per frame: a keep-alive when logged in and more than 90,000 ms
    // passed since the last one.
    virtual void KeepAliveTick();

    void OnUpdateResponse(int functionId, std::string& reply, bool success) override;
    int OnUpdateSuccess(int functionId, std::string& payload) override;
    int OnUpdateError(int functionId, std::string& payload) override;

    bool isLoggedIn() const { return m_loggedIn; }
    bool IsLogoutPostponed() const { return m_logoutPostponed; }
    std::int32_t GetSessionT() const { return m_sessionT; }
    std::int64_t GetLastKeepAliveMs() const { return m_lastKeepAliveMs; }
    const std::string& GetUserNumber() const { return m_userNumber; }  // "un"
    const std::string& GetN() const { return m_n; }
    const std::string& GetLanguage() const { return m_language; }
    const std::string& GetGct() const { return m_gct; }
    const std::string& GetToken() const { return m_token; }        // "tk"
    std::int32_t GetTokenExpiry() const { return m_tokenExpiry; }  // "tke" times 60
    const std::string& GetSid() const { return m_sid; }
    const std::string& GetSuggestedName() const { return m_suggestedName; }
    const std::string& GetErrorText1() const { return m_errorText1; }
    const std::string& GetErrorText2() const { return m_errorText2; }
    const PushInformation& GetPushInformation() const { return m_push; }
    const std::vector<Triple>& GetTriples() const { return m_triples; }
    std::int64_t GetWideValue() const { return m_wideValue; }

protected:
    void OnReplyStatusRead(int replyFunctionId) override;

private:
    int Send(int functionId, const RequestText& text);
    bool ReadLogin(const std::string& payload);

    std::int32_t m_sessionT = 0;
    bool m_loggedIn = false;
    std::int64_t m_lastKeepAliveMs = 0;
    PushInformation m_push;
    std::vector<Triple> m_triples;
    std::string m_n;
    std::string m_userNumber;
    std::string m_language;
    std::string m_gct;
    std::string m_suggestedName;
    std::string m_token;
    std::int32_t m_tokenExpiry = 0;
    std::string m_sid;
    std::string m_errorText1;
    std::string m_errorText2;
    std::int64_t m_wideValue = 0;
    bool m_logoutPostponed = false;
};

}  // namespace sociallib
