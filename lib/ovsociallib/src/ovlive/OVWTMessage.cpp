/*
 * Sends a message to another player and unpacks the replies of the message functions into members.
 * SendOnlineMessage checks its arguments and queues the text; OnUpdateSuccess chooses by function
 * id how a reply is read, and ReadItems serves the list replies 75 and 92, which share m_items, so
 * the later one replaces the earlier. The client is told last and gets an empty string, so it has
 * to fetch the values from this component.
 */
#include "lib/ovsociallib/src/ovlive/OVWTMessage.h"

#include "lib/ovsociallib/src/ovlive/PayloadFields.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

namespace {

// The first limit applies to a whole item before it is split at '^', the second to one text in it.
constexpr std::size_t kItemBuffer = 256;
constexpr std::size_t kItemTextBuffer = 128;

}  // namespace

OVWTMessage::OVWTMessage(const CommunityContext& context) : OVWTWebComponent(context) {
    Init();
}

int OVWTMessage::SendOnlineMessage(const std::string& recipient, int kind, const std::string& subject,
                                   const std::string& body, int level, bool recipientIsUserNumber) {
    // An invitation needs only a recipient. Other kinds need recipient, subject and body, and
    // kRefusedKind is turned down even when all three are given.
    const bool complete = kind == kInvitationKind ? !recipient.empty()
                                                  : !recipient.empty() && !subject.empty() && !body.empty() &&
                                                        kind != kRefusedKind;
    if (!complete) {
        Client().OnRequestFailure(kSendMessage, kRefused);
        return 0;
    }
    RequestText text(kSendMessage, m_gameId);
    if (HasUserName()) text.Add("u", GetUserName());
    // The same recipient goes under "un" or "n", depending on what the caller says it is.
    text.Add("t", kind).Add("l", subject).Add("o", body).Add(recipientIsUserNumber ? "un" : "n", recipient);
    // -1 stands for no level; 0 is a level and is sent.
    if (level != -1) text.Add("level", level);
    vonder_log("[SendOnlineMessage] %s\n", text.ForLog().c_str());
    return SendByGet(kSendMessage, this, text, 1);
}

void OVWTMessage::ReadItems(const std::string& payload, bool withNumbers) {
    const PayloadFields fields(payload);
    // The count announced in field 1 is not used alone, because it sizes m_items and drives the
    // loop: it is bounded by the fields present from 3 on, where the items start, and by
    // kMaxItems.
    const int count = BoundedCount(fields.Number(1), fields.PresentFrom(3), kMaxItems);
    // Starting from fresh items drops the earlier list and leaves what a layout does not carry at
    // its default: texts D and E for reply 75, texts B and C for reply 92.
    m_items.assign(static_cast<std::size_t>(count), Item{});
    for (int i = 0; i < count; ++i) {
        const PayloadFields parts(fields.Text(i + 3, kItemBuffer), '^');
        Item& item = m_items[static_cast<std::size_t>(i)];
        if (withNumbers) {
            // Reply 75: A, B, then texts A, C, B, F, then the flag.
            item.numberA = parts.Number(0);
            item.numberB = parts.Number(1);
            item.texts[kTextA] = parts.Text(2, kItemTextBuffer);
            item.texts[kTextC] = parts.Text(3, kItemTextBuffer);
            item.texts[kTextB] = parts.Text(4, kItemTextBuffer);
            item.texts[kTextF] = parts.Text(5, kItemTextBuffer);
            item.flag = parts.Number(6) != 0;
        } else {
            // Reply 92: A, then texts A, D, E, F.
            item.numberA = parts.Number(0);
            item.texts[kTextA] = parts.Text(1, kItemTextBuffer);
            item.texts[kTextD] = parts.Text(2, kItemTextBuffer);
            item.texts[kTextE] = parts.Text(3, kItemTextBuffer);
            item.texts[kTextF] = parts.Text(4, kItemTextBuffer);
        }
    }
}

int OVWTMessage::OnUpdateSuccess(int functionId, std::string& payload) {
    switch (functionId) {
        case 74: {
            const PayloadFields fields(payload);
            // Six rows with three numbers each; part 0 of a row is skipped, so "9^4^5^6" stores 4,
            // 5 and 6.
            for (int row = 0; row < 6; ++row) {
                const PayloadFields parts(fields.Text(row, PayloadFields::kAnyLength), '^');
                for (int column = 0; column < 3; ++column)
                    m_numbers[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                        parts.Number(column + 1);
            }
            break;
        }
        case 75:
            ReadItems(payload, true);
            break;
        case 92:
            ReadItems(payload, false);
            break;
        case 76:
        case 93:
            m_wholeReply = PayloadFields(payload).Whole();
            break;
        case 91:
            m_singleNumber = PayloadFields(payload).Number(0);
            break;
        default:
            break;
    }
    Client().OnRequestSuccess(functionId, std::string());
    return 1;
}

}  // namespace sociallib
