#pragma once
// The community component that sends online messages between community
// users (function 77) and keeps the lists message replies carry: items of
// replies 75 and 92, the 6-by-3 number table of 74, the whole text of 76
// and 93, the single number of 91. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

class OVWTMessage : public OVWTWebComponent {
public:
    static constexpr int kSendMessage = 77;
    // The kind that needs only a recipient, and the one never sent.
    static constexpr int kInvitationKind = 8;
    static constexpr int kRefusedKind = 1;
    static constexpr int kRefused = -100;
    // Items a reply may fill, whatever it announces.
    static constexpr int kMaxItems = 500;

    struct Item {
        std::int32_t numberA = 0;
        std::int32_t numberB = 0;
        std::array<std::string, 6> texts;  // A to F, 127 characters each
        bool flag = false;
    };
    enum ItemText { kTextA, kTextB, kTextC, kTextD, kTextE, kTextF };

    explicit OVWTMessage(const CommunityContext& context);

    // Kind 8 needs a recipient; any other kind a recipient, a subject and a
    // body, and kind 1 is never sent: refused with failure (77, -100) and 0.
    // Level -1 sends no "level"; the recipient goes as "un" (a user number)
    // or "n" (a name). Else what SendByGet returns.
    int SendOnlineMessage(const std::string& recipient, int kind, const std::string& subject,
                          const std::string& body, int level, bool recipientIsUserNumber);

    int OnUpdateSuccess(int functionId, std::string& payload) override;

    const std::vector<Item>& Items() const { return m_items; }
    const std::string& WholeReply() const { return m_wholeReply; }
    const std::array<std::array<std::int32_t, 3>, 6>& NumberTable() const { return m_numbers; }
    std::int32_t SingleNumber() const { return m_singleNumber; }

private:
    void ReadItems(const std::string& payload, bool withNumbers);

    std::vector<Item> m_items;
    std::string m_wholeReply;
    std::array<std::array<std::int32_t, 3>, 6> m_numbers{};
    std::int32_t m_singleNumber = 0;
};

}  // namespace sociallib
