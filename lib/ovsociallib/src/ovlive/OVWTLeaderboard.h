#pragma once
// The community component that uploads scores (function 110, or 0 in the
// first form) and asks for rank lists (111, or 12), and keeps the last list:
// the player's rank, score and extra text, and one row (rank, name, extra
// text, score) per line of the list. Replies 13 and 112 are lists without a
// head. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovsociallib/src/ovlive/OVWTWebComponent.h"

namespace sociallib {

class OVWTLeaderboard : public OVWTWebComponent {
public:
    static constexpr int kUploadScore = 0;
    static constexpr int kGetRankings = 12;
    static constexpr int kRankingsAroundPlayer = 13;
    static constexpr int kUploadScoreNew = 110;
    static constexpr int kGetRankingsNew = 111;
    static constexpr int kRankingsNoHead = 112;
    // What the player's rank and score, and the row count, read while there is none.
    static constexpr std::int32_t kNone = -666666;

    explicit OVWTLeaderboard(const CommunityContext& context);

    // Each returns what SendByGet returns (1 queued, 0 refused). A
    // leaderboard below 0 sends no "l".
    int sendHighscore(int score, int leaderboard, int t, bool firstForm);
    // Rows x to p; `c` asks for the extra column.
    int sendRankGet(int leaderboard, int x, int p, int t, int c, bool firstForm);
    // `rowCount` rows from `firstRow` (0 when negative), second form: what
    // the community client asks.
    int sendRankRows(int leaderboard, int firstRow, int rowCount, int t, int extra);

    int OnUpdateSuccess(int functionId, std::string& payload) override;

    // Readers, rows from 0; a position outside the list gives the fallback.
    int getRowCount() const;                  // -1 while no list is kept
    const char* getRowName(int row) const;    // null
    const char* getRowExtra(int row) const;   // null, also without the extra column
    std::int32_t getRowRank(int row) const;   // -1
    std::int32_t getRowScore(int row) const;  // kNone
    std::int32_t getPlayerRank() const { return m_playerRank; }
    std::int32_t getPlayerScore() const { return m_playerScore; }
    const std::string& getPlayerExtra() const { return m_playerExtra; }
    bool HasExtraColumn() const { return m_extraColumn; }

private:
    struct Row {
        std::int32_t rank = 0;
        std::string name;
        std::string extra;
        std::int32_t score = 0;
    };
    void Forget();
    void ReadRankList(const std::string& payload);
    void ReadPlainList(const std::string& payload);
    const Row* RowAt(int row) const;

    std::int32_t m_rowCount = kNone;
    bool m_hasRows = false;
    std::vector<Row> m_rows;
    std::int32_t m_playerRank = kNone;
    std::int32_t m_playerScore = kNone;
    std::string m_playerExtra;
    bool m_extraColumn = false;
};

}  // namespace sociallib
