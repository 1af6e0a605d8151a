// libFuzzer target: the leaderboard component's success and error hooks
// over arbitrary payloads, with and without the extra column: one outcome
// each, the rows within what the payload holds, every reader safe on and
// around the list.

#include "lib/ovsociallib/src/fuzz/CommunityFuzz.h"
#include "lib/ovsociallib/src/ovlive/OVWTLeaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    community_fuzz::Input input;
    if (!community_fuzz::ReadInput(data, size, {0, 12, 13, 110, 111, 112}, input)) return 0;
    community_fuzz::Setup setup;
    sociallib::OVWTLeaderboard board(setup.context);
    if ((data[2] & 2) != 0) {
        board.sendRankGet(-1, 0, 10, 1, 1, false);  // asks for the extra column; refused, no address
        setup.client.outcomes = 0;
    }
    community_fuzz::Feed(board, setup, input);
    const int rows = board.getRowCount();
    if (rows > static_cast<int>(input.payload.size()) / 3 + 1) __builtin_trap();
    for (int row = -1; row <= rows; ++row) {
        const bool inside = row >= 0 && row < rows;
        if ((board.getRowName(row) != nullptr) != inside) __builtin_trap();
        board.getRowExtra(row);
        board.getRowRank(row);
        board.getRowScore(row);
    }
    return 0;
}
