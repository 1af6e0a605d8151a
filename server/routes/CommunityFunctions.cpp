// The community functions' dispatch, their schema, the helpers the two
// files share, and the functions of friends, scores, messages, trophies,
// presence, the device report and the wall.
#include "server/routes/CommunityFunctions.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace larkserver::community {

namespace {

// Rows a rank list answers at most, friends a friend list.
constexpr int64_t kMaxRankRows = 100;
constexpr int64_t kMaxFriendRecords = 500;

// An optional number: absent gives `fallback`; present must be a number.
bool OptionalNumber(const Call& call, const char* key, int64_t fallback, int64_t& value) {
    // Absence is not an error: `value` already holds the fallback, and the `||` skips the parse. A
    // key that is present with an empty text does fail, since ParseNumber wants at least one
    // digit.
    const std::string* text = call.Find(key);
    value = fallback;
    return text == nullptr || ParseNumber(*text, value);
}

// An absent key and a text that is no number both give false, so the callers answer kMalformed for
// either.
bool RequiredNumber(const Call& call, const char* key, int64_t& value) {
    const std::string* text = call.Find(key);
    return text != nullptr && ParseNumber(*text, value);
}

// Fields are told apart by position alone, so a picture that is left out still keeps its empty
// place between two "^". The record has no closing separator; FriendList adds the "|".
std::string FriendRecord(const Call& call, const User& user, bool withPicture) {
    // Number, name, country, three counts, a number, state, current game, a
    // number, language, picture, image change time, whether they play this game.
    return std::to_string(user.number) + "^" + user.name + "^" + user.country + "^0,0,0^0^" +
           std::to_string(user.state) + "^" + user.game + "^0^" + user.language.substr(0, 2) + "^" +
           (withPicture ? AvatarUrl(call, user.avatarId) : "") + "^" + user.imageTime + "^" +
           (user.game == call.game ? "1" : "0");
}

std::string AddFriend(Call& call) {
    User user, other;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // NamedUser sets this to tell its two failures apart: a name or number was given but matches
    // no user, or none was given at all.
    bool named = false;
    if (!NamedUser(call, other, named)) return Failure(call, named ? kNoSuchUser : kMalformed);
    if (other.id == user.id) return Failure(call, kMalformed);
    // Friendship is stored as two rows, so each side finds the other by its own id: ids 3 and 7
    // give (3, 7) and (7, 3). The table's primary key with OR IGNORE lets a repeated request
    // succeed without a second row.
    Exec(call.Store(), "INSERT OR IGNORE INTO community_friends(user, friend) VALUES (?1, ?2), (?2, ?1)",
         {user.id, other.id});
    return Success(call);
}

std::string FriendList(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    int64_t start = 0, count = 0, playing = 0, pictures = 0;
    if (!OptionalNumber(call, "s", 0, start) || !OptionalNumber(call, "c", 0, count) ||
        !OptionalNumber(call, "hp", 0, playing) || !OptionalNumber(call, "avt", 0, pictures) || start < 0)
        return Failure(call, kMalformed);
    // The list is gathered and filtered in full before the page is cut, so "s", "c" and the total
    // all count the filtered friends.
    std::vector<User> friends;
    for (const SqlRow& row :
         Query(call.Store(),
               "SELECT u.number FROM community_friends f JOIN community_users u ON u.id = f.friend"
               " WHERE f.user = ?1 ORDER BY u.name",
               {user.id})) {
        User other;
        // The query gives only the number; the full user is loaded here. With "hp" at 1, friends
        // whose current game is another one are dropped.
        if (FindUserByNumber(call.Store(), IntOf(row[0]), other) && (playing != 1 || other.game == call.game))
            friends.push_back(std::move(other));
    }
    const int64_t total = static_cast<int64_t>(friends.size());
    // A start past the end is pulled back to the total, which gives an empty page instead of a
    // negative count.
    const int64_t first = std::min(start, total);
    // A "c" of zero or less means no limit but the cap. With 10 friends, "s" 8 and "c" 5 this is
    // min(10, 13, 508) = 10, so two records follow. The sums cannot overflow, as ParseNumber takes
    // at most 18 digits.
    const int64_t last = std::min({total, count > 0 ? first + count : total, first + kMaxFriendRecords});
    // "l", the records in this answer, all friends of the list, then the records.
    std::string payload = "l|" + std::to_string(last - first) + "|" + std::to_string(total) + "|";
    for (int64_t i = first; i < last; ++i)
        payload += FriendRecord(call, friends[static_cast<std::size_t>(i)], pictures == 1) + "|";
    return Success(call, payload);
}

// One row of a board. The rank is not stored: it is the row's index in Board's result plus one, so
// that order must be kept.
struct Ranked {
    std::string name;
    std::string country;
    int64_t score = 0;
};

// The board of one leaderboard and score type, best first (ties by name).
std::vector<Ranked> Board(const Call& call, int64_t leaderboard, int64_t t) {
    std::vector<Ranked> board;
    for (const SqlRow& row :
         Query(call.Store(),
               "SELECT u.name, u.country, s.score FROM community_scores s JOIN community_users u"
               " ON u.id = s.user WHERE s.leaderboard = ?1 AND s.t = ?2"
               " ORDER BY s.score DESC, u.name",
               {leaderboard, t}))
        board.push_back({SqlText(row[0]), SqlText(row[1]), IntOf(row[2])});
    return board;
}

// The 1-based rank of `name`, 0 when it has no score.
int64_t RankOf(const std::vector<Ranked>& board, const std::string& name) {
    // Names identify a player here because community_users keeps them unique, and the scores'
    // primary key allows one row per user on a board.
    for (std::size_t i = 0; i < board.size(); ++i)
        if (board[i].name == name) return static_cast<int64_t>(i) + 1;
    return 0;
}

std::string UploadScore(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // Without "l" the score goes to leaderboard -1, the same default RankList reads.
    int64_t score = 0, t = 0, leaderboard = -1;
    if (!RequiredNumber(call, "s", score) || !RequiredNumber(call, "t", t) ||
        !OptionalNumber(call, "l", -1, leaderboard))
        return Failure(call, kMalformed);
    // The best score counts.
    Exec(call.Store(),
         "INSERT INTO community_scores(user, leaderboard, t, score) VALUES (?1, ?2, ?3, ?4)"
         " ON CONFLICT(user, leaderboard, t) DO UPDATE SET score = max(score, excluded.score)",
         {user.id, leaderboard, t, score});
    // Read after the write, so the board holds this player's row. The answer gives the stored
    // best, not the upload: with 500 stored, an upload of 300 answers 500 and its rank.
    const std::vector<Ranked> board = Board(call, leaderboard, t);
    const int64_t rank = RankOf(board, user.name);
    // Rank 0 means the row is not on the board, for instance when a statement failed; without this
    // return the index below would be out of range.
    if (rank == 0) return Failure(call, kMalformed);
    return Success(call, "s|" + std::to_string(board[static_cast<std::size_t>(rank - 1)].score) + "|r|" +
                             std::to_string(rank) + "|");
}

std::string RankList(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // "x" is the number of ranks to skip and "p" the last rank wanted, inclusive: 10 and 20 ask
    // for ranks 11 to 20.
    int64_t first = 0, end = 0, t = 0, extra = 0, leaderboard = -1;
    if (!RequiredNumber(call, "x", first) || !RequiredNumber(call, "p", end) ||
        !RequiredNumber(call, "t", t) || !OptionalNumber(call, "c", 0, extra) ||
        !OptionalNumber(call, "l", -1, leaderboard) || first < 0)
        return Failure(call, kMalformed);
    const std::vector<Ranked> board = Board(call, leaderboard, t);
    // Takes a 1-based rank that must lie on the board, as the index is not checked. RankOf's
    // result above 0 and the bounds of the loop below both ensure that.
    const auto row = [&](int64_t rank) {
        const Ranked& entry = board[static_cast<std::size_t>(rank - 1)];
        return std::to_string(rank) + "|" + entry.name + "|" + (extra != 0 ? entry.country + "|" : "") +
               std::to_string(entry.score) + "|";
    };
    // "y" and the player's own row when it has a score, else "n"; the extra column is the country.
    const int64_t own = RankOf(board, user.name);
    std::string payload = own > 0 ? "y|" + row(own) : "n|";
    // With "x" 0, "p" 500 and 250 scores this is min(500, 250, 100) = 100. When "x" lies past the
    // end, `last` is not above `first` and the loop adds nothing.
    const int64_t last = std::min({end, static_cast<int64_t>(board.size()), first + kMaxRankRows});
    for (int64_t rank = first + 1; rank <= last; ++rank) payload += row(rank);
    return Success(call, payload);
}

std::string SendMessage(Call& call) {
    User sender, recipient;
    if (!SessionUser(call, sender)) return Failure(call, kNotAllowed);
    int64_t kind = 0, level = -1;
    if (!RequiredNumber(call, "t", kind) || !OptionalNumber(call, "level", -1, level))
        return Failure(call, kMalformed);
    bool named = false;
    if (!NamedUser(call, recipient, named)) return Failure(call, named ? kNoSuchUser : kMalformed);
    Exec(call.Store(),
         "INSERT INTO community_messages(sender, recipient, kind, subject, body, level, sent_ms)"
         " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
         {sender.id, recipient.id, kind, call.Value("l"), call.Value("o"), level, call.NowMs()});
    return Success(call);
}

std::string AwardTrophies(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // A missing "t" arrives as an empty text, which AwardTrophyList refuses, so it needs no check
    // of its own.
    if (!AwardTrophyList(call.Store(), user.id, call.Value("t"))) return Failure(call, kMalformed);
    return Success(call);
}

std::string SetState(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    int64_t state = 0;
    // Only 2 and 3 can be set from here; the stored number is what FriendRecord shows to friends.
    if (!RequiredNumber(call, "a", state) || (state != 2 && state != 3)) return Failure(call, kMalformed);
    Exec(call.Store(), "UPDATE community_users SET state = ?1 WHERE id = ?2", {state, user.id});
    return Success(call);
}

std::string DeviceReport(Call& call) {
    const std::string edition = call.Value("s");
    // Needs no session. "u" must have a text but is not stored, while "d", "mac" and "l" only have
    // to be present and may be empty.
    if (call.Value("u").empty() || call.Find("d") == nullptr || call.Find("mac") == nullptr ||
        call.Find("l") == nullptr || (edition != "free" && edition != "full"))
        return Failure(call, kMalformed);
    Exec(call.Store(),
         "INSERT INTO community_devices(game, device, mac, edition, language) VALUES (?1, ?2, ?3, ?4, ?5)",
         {call.game, call.Value("d"), call.Value("mac"), edition, call.Value("l")});
    return Success(call);
}

std::string WallPost(Call& call) {
    User user;
    if (!SessionUser(call, user)) return Failure(call, kNotAllowed);
    // Value gives "" for an absent key, so this one test refuses both a missing and an empty
    // message.
    if (call.Value("m").empty()) return Failure(call, kMalformed);
    Exec(call.Store(), "INSERT INTO community_wall(user, message) VALUES (?1, ?2)",
         {user.id, call.Value("m")});
    return Success(call);
}

using Function = std::string (*)(Call&);

// Several numbers may share a function: 0 and 110 both upload a score, 12 and 111 both list ranks.
// A number without an entry gives nullptr, which AnswerFunction passes on as not handled.
Function FunctionOf(int id) {
    static const std::pair<int, Function> kFunctions[] = {
        {0, UploadScore},      {11, Register},        {12, RankList},         {15, Login},
        {16, KeepAlive},       {17, Logout},          {52, RetrievePassword}, {53, Country},
        {59, AddFriend},       {61, FriendList},      {70, Avatar},           {77, SendMessage},
        {81, UserInformation}, {83, PushInformation}, {85, AwardTrophies},    {97, SetState},
        {101, AvatarData},     {110, UploadScore},    {111, RankList},        {115, DeviceReport},
        {128, WallPost},
    };
    for (const auto& [number, function] : kFunctions)
        if (number == id) return function;
    return nullptr;
}

}  // namespace

// Tells an absent key from an empty value, which Value cannot. The pointer leads into `pairs` and
// is good only while that entry stays there.
const std::string* Call::Find(const char* key) const {
    const auto found = pairs.find(key);
    return found == pairs.end() ? nullptr : &found->second;
}

std::string Call::Value(const char* key) const {
    const std::string* value = Find(key);
    return value == nullptr ? std::string() : *value;
}

std::string Call::OwnBase() const {
    return "https://" + route.host + ":" + std::to_string(context.httpsPort);
}

// An empty payload still leaves the closing separator, as in "f|97|r|s|".
std::string Success(const Call& call, const std::string& payload) {
    return "f|" + std::to_string(call.function) + "|r|s|" + payload;
}

// The code is closed by "|" even without extra fields, as in "f|59|r|e|67|".
std::string Failure(const Call& call, int code, const std::string& extra) {
    return "f|" + std::to_string(call.function) + "|r|e|" + std::to_string(code) + "|" + extra;
}

std::vector<SqlRow> Query(DataStore& store, const std::string& sql, const std::vector<SqlValue>& params) {
    std::vector<SqlRow> rows;
    std::string error;
    // Rows read before a failure are dropped too, so a caller sees either the full result or none,
    // and cannot tell a failure from an empty result.
    if (!store.Run(sql, params, &rows, error)) rows.clear();
    return rows;
}

bool Exec(DataStore& store, const std::string& sql, const std::vector<SqlValue>& params) {
    std::string error;
    return store.Run(sql, params, nullptr, error);
}

// NULL, text and other non-integer values count as 0.
int64_t IntOf(const SqlValue& value) {
    return std::holds_alternative<int64_t>(value) ? std::get<int64_t>(value) : 0;
}

bool ParseNumber(const std::string& text, int64_t& value) {
    // Skips one leading sign, so `i` points at the first digit.
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    // Refuses "", a lone sign and more than 18 digits. Eighteen nines still fit in an int64_t, so
    // the sum below cannot overflow; leading zeros count towards the 18.
    if (i == text.size() || text.size() - i > 18) return false;
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

bool IsPlainText(const std::string& text) {
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control bytes;
        // the cast keeps UTF-8 text allowed.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '|' || c == '^' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool IsUserName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameLength && IsPlainText(name) &&
           name.find(',') == std::string::npos;
}

bool AwardTrophyList(DataStore& store, int64_t userId, const std::string& list) {
    std::vector<int64_t> ids;
    // The `<=` gives an empty list or a trailing comma one last, empty item, which fails to parse.
    // For "3,7" the starts are 0 and 2, then 4 ends the loop.
    for (std::size_t start = 0; start <= list.size();) {
        // Without a further comma, find gives npos and the minimum turns it into the end of the
        // list.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        int64_t id = 0;
        if (!ParseNumber(list.substr(start, comma - start), id)) return false;
        ids.push_back(id);
        start = comma + 1;
    }
    // Runs only once the whole list has parsed, which keeps a bad item from leaving some trophies
    // awarded. Repeated numbers and trophies already held are ignored.
    for (const int64_t id : ids)
        Exec(store, "INSERT OR IGNORE INTO community_trophies(user, trophy) VALUES (?1, ?2)", {userId, id});
    return true;
}

// The functions lean on these keys: UploadScore's ON CONFLICT needs exactly (user, leaderboard,
// t), and INSERT OR IGNORE needs the pair keys of friends and trophies. Sessions are keyed by
// user, so a user has at most one.
std::vector<SchemaStep> FunctionSchema() {
    return {
        {1003, "community users",
         "CREATE TABLE community_users(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, number INTEGER NOT "
         "NULL UNIQUE, password TEXT NOT NULL, email TEXT NOT NULL,"
         " country TEXT NOT NULL, first_name TEXT NOT NULL, last_name TEXT NOT NULL, birthday TEXT NOT NULL,"
         " avatar_id TEXT NOT NULL, image_time TEXT NOT NULL, language TEXT NOT NULL, game TEXT NOT NULL,"
         " female INTEGER NOT NULL, reputation INTEGER NOT NULL, trophies INTEGER NOT NULL, state INTEGER NOT"
         " NULL, blocked INTEGER NOT NULL, blocked_text1 TEXT NOT NULL, blocked_text2 TEXT NOT NULL);"},
        {1004, "community sessions",
         "CREATE TABLE community_sessions(user INTEGER PRIMARY KEY, t INTEGER NOT NULL, sid TEXT NOT NULL,"
         " token TEXT NOT NULL, last_ms INTEGER NOT NULL);"},
        {1005, "community friends",
         "CREATE TABLE community_friends(user INTEGER NOT NULL, friend INTEGER NOT NULL, PRIMARY KEY(user, "
         "friend));"},
        {1006, "community scores",
         "CREATE TABLE community_scores(user INTEGER NOT NULL, leaderboard INTEGER NOT NULL, t INTEGER NOT "
         "NULL,"
         " score INTEGER NOT NULL, PRIMARY KEY(user, leaderboard, t));"},
        {1007, "community messages",
         "CREATE TABLE community_messages(id INTEGER PRIMARY KEY, sender INTEGER NOT NULL, recipient INTEGER "
         "NOT"
         " NULL, kind INTEGER NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL, level INTEGER NOT NULL,"
         " sent_ms INTEGER NOT NULL);"},
        {1008, "community trophies",
         "CREATE TABLE community_trophies(user INTEGER NOT NULL, trophy INTEGER NOT NULL, PRIMARY KEY(user,"
         " trophy));"},
        {1009, "community wall",
         "CREATE TABLE community_wall(id INTEGER PRIMARY KEY, user INTEGER NOT NULL, message TEXT NOT "
         "NULL);"},
        {1010, "community devices",
         "CREATE TABLE community_devices(id INTEGER PRIMARY KEY, game TEXT NOT NULL, device TEXT NOT NULL,"
         " mac TEXT NOT NULL, edition TEXT NOT NULL, language TEXT NOT NULL);"},
        ByteStoreSchema(1011, kAvatarStore),
    };
}

bool AnswerFunction(ServerContext& context, const RouteRequest& request,
                    const std::vector<std::string>& fields, Answer& answer) {
    Call call{context, request, 0, {}, {}};
    // The caller must give at least two fields, the second a number that fits an int, as stoi
    // throws otherwise.
    call.function = std::stoi(fields[1]);
    const Function function = FunctionOf(call.function);
    // Comes before the check of the request's shape, so a function that is not in the table leaves
    // `answer` untouched even when its text is malformed.
    if (function == nullptr) return false;
    std::string reply;
    if (fields.size() < 4 || fields[2] != "i") {
        reply = Failure(call, kMalformed);
    } else {
        call.game = fields[3];
        // Pairs start after the game: fields 4 and 5 of a function 97 request could be "a" and
        // "2". A last key without a value is dropped.
        for (std::size_t i = 4; i + 1 < fields.size(); i += 2) call.pairs.emplace(fields[i], fields[i + 1]);
        std::string error;
        const bool ran = context.store.Transaction(
            [&](std::string&) {
                // A Failure reply also returns true: a refusal is an ordinary answer, not a failed
                // transaction.
                reply = function(call);
                return true;
            },
            error);
        // Only trouble in the store ends here; the reply is discarded, and true tells the caller
        // that the request has been answered.
        if (!ran) {
            answer.Text(500, error);
            return true;
        }
    }
    // Refusals go out with status 200 as well; the client learns of them from the "e" and the code
    // in the text.
    answer.Text(200, reply);
    return true;
}

}  // namespace larkserver::community
