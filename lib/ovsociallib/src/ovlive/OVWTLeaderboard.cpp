/*
 * Sends scores and rank requests as GET requests and turns the replies into a list that is read
 * row by row. OnUpdateSuccess parses a reply into the members first and then tells the client,
 * whose handler reads them back through the getters. m_extraColumn ties the two halves together:
 * it is set when a rank request is sent and decides how its reply is split, so that reply has to
 * be read before a request with another setting goes out.
 */
#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"

#include <algorithm>

#include "lib/ovsociallib/src/ovlive/PayloadFields.h"
#include "lib/ovsociallib/src/vonder/Vonder.h"

namespace sociallib {

OVWTLeaderboard::OVWTLeaderboard(const CommunityContext& context) : OVWTWebComponent(context) {
    Init();
}

int OVWTLeaderboard::sendHighscore(int score, int leaderboard, int t, bool firstForm) {
    const int function = firstForm ? kUploadScore : kUploadScoreNew;
    RequestText text(function, m_gameId);
    text.Add("u", GetUserName());
    if (leaderboard >= 0) text.Add("l", leaderboard);
    text.Add("t", t).Add("s", score);
    vonder_log("OVWTUser::sendHighscore before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(function, this, text, 1);
}

int OVWTLeaderboard::sendRankGet(int leaderboard, int x, int p, int t, int c, bool firstForm) {
    const int function = firstForm ? kGetRankings : kGetRankingsNew;
    RequestText text(function, m_gameId);
    text.Add("u", GetUserName()).Add("p", p).Add("t", t).Add("x", x).Add("c", c);
    if (leaderboard >= 0) text.Add("l", leaderboard);
    // Remembered here because the parser takes the row layout from this member, not from the
    // reply.
    m_extraColumn = c != 0;
    vonder_log("OVWTUser::sendRankGet before String2Blob -> buffer = %s\n", text.ForLog().c_str());
    return SendByGet(function, this, text, 1);
}

int OVWTLeaderboard::sendRankRows(int leaderboard, int firstRow, int rowCount, int t, int extra) {
    // A first row of 20 with 10 rows asks for x 20 and p 30; a first row of -5 is moved to 0
    // before the sum, giving 0 and 10.
    const int start = std::max(firstRow, 0);
    return sendRankGet(leaderboard, start, start + rowCount, t, extra, false);
}

// m_extraColumn is left alone on purpose of order: ReadRankList calls this first and then splits
// the payload by it.
void OVWTLeaderboard::Forget() {
    m_rows.clear();
    m_hasRows = false;
    m_rowCount = kNone;
    m_playerRank = kNone;
    m_playerScore = kNone;
}

void OVWTLeaderboard::ReadRankList(const std::string& payload) {
    Forget();
    const PayloadFields fields(payload);
    const std::string head = fields.Text(0, kShortFieldBuffer);
    int first = 0;
    int headSize = 0;
    // Head "y" puts the player's own entry before the rows: rank in field 1, score in field 3, or
    // extra text in 3 and score in 4 with the extra column. With a negative rank the entry has the
    // short form in both cases. Head "n" has no entry, so the rows start at field 1.
    if (head == "y") {
        const std::int32_t rank = fields.Number(1);
        if (rank >= 0) {
            m_playerRank = rank;
            if (m_extraColumn) m_playerExtra = fields.Text(3, PayloadFields::kAnyLength);
            m_playerScore = fields.Number(m_extraColumn ? 4 : 3);
            first = m_extraColumn ? 5 : 4;
            headSize = m_extraColumn ? 4 : 3;
        } else {
            first = 4;
            headSize = 3;
        }
    } else if (head == "n") {
        first = 1;
    } else {
        return;
    }
    const int rowSize = m_extraColumn ? 4 : 3;
    // Each row accounts for rowSize separators: head "y" without the extra column and 9 separators
    // gives (9 - 3) / 3 = 2 rows. The division drops an incomplete row.
    m_rowCount = (fields.Separators() - headSize) / rowSize;
    // A short payload can make the count negative, which must not reach the conversion to size_t
    // below. m_hasRows stays false, so getRowCount then answers -1, not 0.
    if (m_rowCount < 1) return;
    m_rows.resize(static_cast<std::size_t>(m_rowCount));
    m_hasRows = true;
    for (int i = 0; i < m_rowCount; ++i) {
        Row& row = m_rows[static_cast<std::size_t>(i)];
        int at = first + i * rowSize;
        row.rank = fields.Number(at++);
        row.name = fields.Text(at++, PayloadFields::kAnyLength);
        if (m_extraColumn) row.extra = fields.Text(at++, PayloadFields::kAnyLength);
        row.score = fields.Number(at);
    }
}

void OVWTLeaderboard::ReadPlainList(const std::string& payload) {
    Forget();
    const PayloadFields fields(payload);
    // Without a head, three separators make a row: six give two rows, five only one.
    m_rowCount = fields.Separators() / 3;
    if (m_rowCount < 1) return;
    m_rows.resize(static_cast<std::size_t>(m_rowCount));
    m_hasRows = true;
    for (int i = 0; i < m_rowCount; ++i) {
        Row& row = m_rows[static_cast<std::size_t>(i)];
        row.rank = fields.Number(3 * i);
        row.name = fields.Text(3 * i + 1, PayloadFields::kAnyLength);
        row.score = fields.Number(3 * i + 2);
    }
}

int OVWTLeaderboard::OnUpdateSuccess(int functionId, std::string& payload) {
    switch (functionId) {
        case kUploadScore:
        case kUploadScoreNew:
            m_playerRank = PayloadFields(payload).Number(3);
            break;
        case kGetRankings:
        case kGetRankingsNew:
            ReadRankList(payload);
            break;
        case kRankingsAroundPlayer:
        case kRankingsNoHead:
            ReadPlainList(payload);
            break;
        default:
            break;
    }
    // Called after the parsing, since the client's handler reads the rows from this component
    // during the call.
    Client().OnRequestSuccess(functionId, std::string());
    return 1;
}

const OVWTLeaderboard::Row* OVWTLeaderboard::RowAt(int row) const {
    // While m_hasRows is set, m_rowCount equals the size of m_rows, so this test bounds the
    // access. The pointer is good only until the next list is read.
    if (!m_hasRows || row < 0 || row >= m_rowCount) return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

int OVWTLeaderboard::getRowCount() const {
    return m_hasRows ? m_rowCount : -1;
}

const char* OVWTLeaderboard::getRowName(int row) const {
    const Row* found = RowAt(row);
    return found == nullptr ? nullptr : found->name.c_str();
}

const char* OVWTLeaderboard::getRowExtra(int row) const {
    const Row* found = RowAt(row);
    return found == nullptr || !m_extraColumn ? nullptr : found->extra.c_str();
}

std::int32_t OVWTLeaderboard::getRowRank(int row) const {
    const Row* found = RowAt(row);
    return found == nullptr ? -1 : found->rank;
}

std::int32_t OVWTLeaderboard::getRowScore(int row) const {
    const Row* found = RowAt(row);
    return found == nullptr ? kNone : found->score;
}

}  // namespace sociallib
