/*
 * Runs Lua 5.1 pattern searches as a recursive backtracking matcher that counts its work against
 * the script's budget. The pattern functions check their Lua arguments, set up a MatchState in
 * their own frame and call Match at successive subject positions. Match and DoMatch then recurse
 * through the helpers for captures and repetitions, which return the end of the match, or null so
 * that the caller can try another way. Malformed patterns and a spent budget leave by a Lua error
 * instead. Work gathers in the state until Charge passes it on, while plain finds and rep charge
 * the host directly.
 */
#include "datarecords/tamsa/ScriptStrings.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

#include "datarecords/tamsa/ScriptHost.h"

// Everything here may leave through a Lua error (a longjmp), so no object with
// a destructor lives on these stack frames.

namespace tamsa {

namespace {

constexpr char kEscape = '%';
// Both markers are negative, so neither can be mistaken for a captured length, which may be zero.
constexpr std::ptrdiff_t kCaptureUnfinished = -1;
constexpr std::ptrdiff_t kCapturePosition = -2;
// Steps are charged to the host in batches of at most this many.
constexpr std::uint64_t kChargeBatch = 1024;

// Lives in the calling function's frame and is simply abandoned when an error is raised. Captures
// below level are in use, each with a length of zero or more or one of the negative markers.
struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    lua_State* L;
    ScriptHost* host;
    int level;
    // Match calls now nested. Each normal return takes its own away, so this is zero again between
    // tries and only level needs a reset there.
    int depth;
    int maxDepth;
    std::uint64_t pending;  // steps not charged yet
    std::uint64_t chargeAt;
    struct {
        const char* init;
        std::ptrdiff_t len;
    } capture[LUA_MAXCAPTURES];
};

// The allocator belongs to the global state, so a coroutine's lua_State leads to the same host as
// the main one.
ScriptHost* HostOf(lua_State* L) {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return static_cast<ScriptHost*>(ud);
}

// Works out the threshold afresh each time, since the budget has shrunk: with 5000 steps left it
// is 1024, with 10 left it is 11.
void Charge(MatchState* ms) {
    ms->host->ChargeSteps(ms->L, ms->pending);  // raises once the budget is spent
    ms->pending = 0;
    // One step past what is left, so the next charge stops the script.
    ms->chargeAt = std::min<std::uint64_t>(kChargeBatch, ms->host->GetStepsLeft() + 1);
}

inline void Step(MatchState* ms) {
    if (++ms->pending >= ms->chargeAt) Charge(ms);
}

// Bytes compared or copied, at the host's rate for bytes.
void StepBytes(MatchState* ms, std::size_t bytes) {
    // Rounds up, so a single byte costs a whole step and no bytes cost nothing.
    ms->pending += (bytes + ScriptHost::kBytesPerInstruction - 1) / ScriptHost::kBytesPerInstruction;
    if (ms->pending >= ms->chargeAt) Charge(ms);
}

// Keeps bare pointers into the Lua strings, so the caller must keep both strings reachable, on the
// stack or as upvalues, for as long as it matches.
void Prepare(MatchState* ms, lua_State* L, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    ms->L = L;
    ms->host = HostOf(L);
    ms->srcInit = s;
    ms->srcEnd = s + ls;
    ms->patEnd = p + lp;
    ms->level = 0;
    ms->depth = 0;
    ms->maxDepth = ms->host->GetSettings().maxPatternDepth;
    ms->pending = 0;
    ms->chargeAt = std::min<std::uint64_t>(kChargeBatch, ms->host->GetStepsLeft() + 1);
}

// Plain char may be signed, while the cctype functions need 0 to 255 and the ranges in sets
// compare by unsigned value.
inline int UChar(char c) {
    return static_cast<unsigned char>(c);
}

// Turns the digit after '%' into an index: '1' gives 0, and '0' gives -1, which is refused. A
// group still open has no length yet, so it can't be referred to either.
int CheckCapture(MatchState* ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].len == kCaptureUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// Searches from the newest capture down, so a ')' closes the innermost open group: in "((a)b)" the
// first ')' closes capture 1 and the second closes capture 0.
int CaptureToClose(MatchState* ms) {
    int level = ms->level;
    for (level--; level >= 0; level--) {
        if (ms->capture[level].len == kCaptureUnfinished) return level;
    }
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just after one single-character item, where a repetition sign may stand:
// the '+' in "%d+", the '*' in "[a-z]*".
const char* ClassEnd(MatchState* ms, const char* p) {
    switch (*p++) {
        case kEscape:
            if (p >= ms->patEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
            return p + 1;
        case '[':
            if (p < ms->patEnd && *p == '^') p++;
            do {  // look for the closing ']'
                // This runs before the first test for ']', so a ']' straight after '[' or '[^'
                // belongs to the set: "[]x]" holds ']' and 'x'.
                if (p >= ms->patEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
                if (*(p++) == kEscape && p < ms->patEnd) p++;  // skip escapes such as "%]"
            } while (p >= ms->patEnd || *p != ']');
            return p + 1;
        default:
            return p;
    }
}

// An upper-case class letter is tested as its lower-case form and the answer turned round. A
// character that is no class letter stands for itself, which is how "%." matches only a dot.
bool MatchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
        case 'a':
            res = std::isalpha(c) != 0;
            break;
        case 'c':
            res = std::iscntrl(c) != 0;
            break;
        case 'd':
            res = std::isdigit(c) != 0;
            break;
        case 'l':
            res = std::islower(c) != 0;
            break;
        case 'p':
            res = std::ispunct(c) != 0;
            break;
        case 's':
            res = std::isspace(c) != 0;
            break;
        case 'u':
            res = std::isupper(c) != 0;
            break;
        case 'w':
            res = std::isalnum(c) != 0;
            break;
        case 'x':
            res = std::isxdigit(c) != 0;
            break;
        case 'z':
            res = c == 0;
            break;
        default:
            return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// `p` is at the '[' and `ec` at the closing ']'.
bool MatchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    // With '^' the answers swap: finding a member returns false, and running out of members
    // returns true.
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (MatchClass(c, UChar(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            // Moves onto the upper bound, leaving the lower one two back. In "[a-]" no bound
            // follows before the ']', so the '-' there is an ordinary member.
            p += 2;
            if (UChar(*(p - 2)) <= c && c <= UChar(*p)) return sig;
        } else if (UChar(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
    // At the end of the subject nothing matches, not even '.', so callers may ask there without
    // reading past it.
    if (s >= ms->srcEnd) return false;
    const int c = UChar(*s);
    switch (*p) {
        case '.':
            return true;
        case kEscape:
            return MatchClass(c, UChar(*(p + 1)));
        case '[':
            return MatchBracketClass(c, p, ep - 1);
        default:
            return UChar(*p) == c;
    }
}

const char* Match(MatchState* ms, const char* s, const char* p);

// Here p is at the two delimiters that follow "%b". On "(a(b)c)" with "()" the depth goes 1, 2, 1,
// 0, and the result is the position after the last ')'.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
    if (p + 1 >= ms->patEnd) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms->srcEnd || *s != *p) return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms->srcEnd) {
        Step(ms);
        // The closing delimiter is tested first, so when both delimiters are the same character
        // the second one ends the match instead of nesting.
        if (*s == close) {
            if (--depth == 0) return s + 1;
        } else if (*s == open) {
            depth++;
        }
    }
    return nullptr;
}

// Takes the longest run first, then gives back one character at a time. For "%a*b" on "aab" the
// run is 3 long, the 'b' fails there, and it matches once the run is cut to 2.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (SingleMatch(ms, s + i, p, ep)) {
        Step(ms);
        i++;
    }
    // Keeps as many repetitions as the rest of the pattern allows.
    while (i >= 0) {
        const char* res = Match(ms, s + i, ep + 1);
        if (res != nullptr) return res;
        i--;
    }
    return nullptr;
}

// Tries the rest of the pattern before taking each further character, so the shortest run wins:
// "a-b" on "aab" fails at offsets 0 and 1 and matches at 2.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        const char* res = Match(ms, s, ep + 1);
        if (res != nullptr) return res;
        if (!SingleMatch(ms, s, p, ep)) return nullptr;
        s++;
    }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, std::ptrdiff_t what) {
    const int level = ms->level;
    if (level >= LUA_MAXCAPTURES) luaL_error(ms->L, "too many captures");
    ms->capture[level].init = s;
    ms->capture[level].len = what;
    ms->level = level + 1;
    const char* res = Match(ms, s, p);
    // Captures opened further in have already undone themselves, so dropping one level removes
    // exactly this one.
    if (res == nullptr) ms->level--;
    return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
    const int l = CaptureToClose(ms);
    ms->capture[l].len = s - ms->capture[l].init;
    const char* res = Match(ms, s, p);
    // Opens the group again so that backtracking can close it elsewhere. For "(a*)ab" on "aab" it
    // first closes with length 2, the rest fails, and it closes again with length 1.
    if (res == nullptr) ms->capture[l].len = kCaptureUnfinished;
    return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
    l = CheckCapture(ms, l);
    const std::size_t len = static_cast<std::size_t>(ms->capture[l].len);
    StepBytes(ms, len);
    // The remaining length is tested first, so memcmp never reads past the subject.
    if (static_cast<std::size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

// Returns the end of the match once the pattern is used up. Items without a repetition stay in
// this loop, so a long literal pattern adds no recursion depth.
const char* DoMatch(MatchState* ms, const char* s, const char* p) {
    for (;;) {
        Step(ms);
        if (p >= ms->patEnd) return s;
        switch (*p) {
            case '(':
                if (p + 1 < ms->patEnd && *(p + 1) == ')')
                    return StartCapture(ms, s, p + 2, kCapturePosition);
                return StartCapture(ms, s, p + 1, kCaptureUnfinished);
            case ')':
                return EndCapture(ms, s, p + 1);
            case '$':
                // A '$' is an anchor only as the last character of the pattern; elsewhere it falls
                // through and matches itself.
                if (p + 1 == ms->patEnd) return s == ms->srcEnd ? s : nullptr;
                break;
            case kEscape:
                if (p + 1 < ms->patEnd && *(p + 1) == 'b') {
                    s = MatchBalance(ms, s, p + 2);
                    if (s == nullptr) return nullptr;
                    // Steps over the whole item, '%', 'b' and both delimiters.
                    p += 4;
                    continue;
                }
                if (p + 1 < ms->patEnd && *(p + 1) == 'f') {
                    p += 2;
                    if (p >= ms->patEnd || *p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                    const char* ep = ClassEnd(ms, p);
                    // Both edges of the subject count as a zero byte, so "%f[%a]" matches before
                    // the 'c' of "cat" at the very start. srcInit stays at the start of the
                    // subject when a search moves on, so the byte before s is the real one.
                    const int previous = s == ms->srcInit ? 0 : UChar(*(s - 1));
                    const int current = s < ms->srcEnd ? UChar(*s) : 0;
                    if (MatchBracketClass(previous, p, ep - 1) || !MatchBracketClass(current, p, ep - 1))
                        return nullptr;
                    p = ep;
                    continue;
                }
                if (p + 1 < ms->patEnd && std::isdigit(UChar(*(p + 1)))) {
                    s = MatchCapture(ms, s, UChar(*(p + 1)));
                    if (s == nullptr) return nullptr;
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
        }
        // A single character class, perhaps with a repetition after it.
        const char* ep = ClassEnd(ms, p);
        // A pattern that ends here has no repetition; the zero byte stands for that and selects
        // the default case.
        const char repetition = ep < ms->patEnd ? *ep : '\0';
        const bool m = SingleMatch(ms, s, p, ep);
        switch (repetition) {
            case '?': {
                if (m) {
                    const char* res = Match(ms, s + 1, ep + 1);
                    if (res != nullptr) return res;
                }
                // Without the optional character, or when the rest failed after it, the rest is
                // tried from the same s in this loop.
                p = ep + 1;
                continue;
            }
            case '*':
                return MaxExpand(ms, s, p, ep);
            case '+':
                // The first character is already matched by m, so MaxExpand may add none.
                return m ? MaxExpand(ms, s + 1, p, ep) : nullptr;
            case '-':
                return MinExpand(ms, s, p, ep);
            default:
                if (!m) return nullptr;
                s++;
                p = ep;
                continue;
        }
    }
}

const char* Match(MatchState* ms, const char* s, const char* p) {
    // Bounds the native stack, since each nested group or repetition takes further frames. The
    // count is not restored on an error because the whole state is given up then.
    if (++ms->depth > ms->maxDepth) luaL_error(ms->L, "pattern too complex");
    const char* res = DoMatch(ms, s, p);
    ms->depth--;
    return res;
}

// Index 0 without any capture means the whole match from s to e, so "%1" in a replacement works
// for a pattern with no groups.
void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
    if (i >= ms->level) {
        if (i != 0) luaL_error(ms->L, "invalid capture index");
        // A pushed text is hashed and, when already interned, compared whole.
        StepBytes(ms, static_cast<std::size_t>(e - s));
        lua_pushlstring(ms->L, s, static_cast<std::size_t>(e - s));  // the whole match
        return;
    }
    const std::ptrdiff_t l = ms->capture[i].len;
    if (l == kCaptureUnfinished) luaL_error(ms->L, "unfinished capture");
    if (l == kCapturePosition) {
        // A position capture is returned as a 1-based offset into the whole subject, not as text.
        lua_pushinteger(ms->L, ms->capture[i].init - ms->srcInit + 1);
    } else {
        StepBytes(ms, static_cast<std::size_t>(l));
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<std::size_t>(l));
    }
}

int PushCaptures(MatchState* ms, const char* s, const char* e) {
    // A null s asks for explicit captures only. FindAux passes it for find, which has already
    // pushed the two positions.
    const int levels = (ms->level == 0 && s != nullptr) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
    return levels;
}

// Negative positions count from the end: with length 5, -1 becomes 5, and -7 falls before the
// start and becomes 0.
std::ptrdiff_t RelativePosition(lua_Integer pos, std::size_t len) {
    if (pos < 0) pos += static_cast<lua_Integer>(len) + 1;
    return pos >= 0 ? static_cast<std::ptrdiff_t>(pos) : 0;
}

bool HasSpecials(const char* p, std::size_t lp) {
    for (std::size_t i = 0; i < lp; ++i) {
        // strchr also finds the terminator of its own list, so a zero byte in the pattern has to
        // be ruled out separately.
        if (std::strchr("^$*+?.([%-", p[i]) != nullptr && p[i] != '\0') return true;
    }
    return false;
}

int FindAux(lua_State* L, bool find) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    std::ptrdiff_t init = RelativePosition(luaL_optinteger(L, 3, 1), ls) - 1;
    if (init < 0) {
        init = 0;
    } else if (static_cast<std::size_t>(init) > ls) {
        // A start beyond the end is moved to the end, where an empty match can still succeed.
        init = static_cast<std::ptrdiff_t>(ls);
    }
    if (find && (lua_toboolean(L, 4) || !HasSpecials(p, lp))) {
        // A plain search, linear in the subject's length: charged by the
        // bytes it passed and the needle's.
        const void* found = lp == 0 ? s + init : memmem(s + init, ls - static_cast<std::size_t>(init), p, lp);
        const char* stop = found != nullptr ? static_cast<const char*>(found) : s + ls;
        HostOf(L)->ChargeWork(L, 0, static_cast<std::size_t>(stop - (s + init)) + lp);
        if (found != nullptr) {
            const char* at = static_cast<const char*>(found);
            lua_pushinteger(L, at - s + 1);
            // The end is inclusive and 1-based, so an empty needle found at the start gives 1 and
            // 0.
            lua_pushinteger(L, static_cast<lua_Integer>(at - s + static_cast<std::ptrdiff_t>(lp)));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    MatchState ms;
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        p++;
        lp--;
    }
    Prepare(&ms, L, s, ls, p, lp);
    const char* s1 = s + init;
    // The test comes after the try, so the position at the end of the subject is tried too and an
    // empty match can be found there. An anchored pattern gets one try.
    do {
        ms.level = 0;
        const char* res = Match(&ms, s1, p);
        if (res != nullptr) {
            Charge(&ms);
            if (find) {
                lua_pushinteger(L, s1 - s + 1);
                lua_pushinteger(L, res - s);
                return PushCaptures(&ms, nullptr, nullptr) + 2;
            }
            return PushCaptures(&ms, s1, res);
        }
    } while (s1++ < ms.srcEnd && !anchor);
    // A failed search pays for its tries as well; the pending count would be lost with this frame.
    Charge(&ms);
    lua_pushnil(L);
    return 1;
}

int BoundedFind(lua_State* L) {
    return FindAux(L, true);
}

int BoundedMatch(lua_State* L) {
    return FindAux(L, false);
}

// One turn of the iterator. The upvalues hold the subject, the pattern and the zero-based offset
// to go on from. A '^' is not taken off here, so it matches itself.
int GmatchStep(lua_State* L) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
    const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
    MatchState ms;
    Prepare(&ms, L, s, ls, p, lp);
    for (const char* src = s + lua_tointeger(L, lua_upvalueindex(3)); src <= ms.srcEnd; src++) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr) {
            Charge(&ms);
            // For "x*" on "ab" the offset goes 0, 1, 2, 3; at 3 the start lies past the end, the
            // loop is skipped and no value is returned, which ends the script's for loop.
            lua_Integer next = e - s;
            if (e == src) next++;  // an empty match moves on by one at least
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(&ms, src, e);
        }
    }
    Charge(&ms);
    return 0;
}

int BoundedGmatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments, so the closure takes exactly the subject, the pattern and the offset.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchStep, 3);
    return 1;
}

void AddString(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    std::size_t l = 0;
    // Argument 3 is reached by its absolute index because the buffer may keep pieces on top of the
    // stack.
    const char* news = lua_tolstring(ms->L, 3, &l);
    for (std::size_t i = 0; i < l; i++) {
        Step(ms);
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
            continue;
        }
        i++;  // the escape
        if (i >= l) {
            luaL_addchar(b, kEscape);  // a lone '%' at the end stands for itself
        } else if (!std::isdigit(UChar(news[i]))) {
            luaL_addchar(b, news[i]);
        } else if (news[i] == '0') {
            StepBytes(ms, static_cast<std::size_t>(e - s));
            luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
        } else {
            // The digits '1' to '9' become capture indexes 0 to 8. The capture must be on top of
            // the stack, where luaL_addvalue takes it.
            PushOneCapture(ms, news[i] - '1', s, e);
            luaL_addvalue(b);
        }
    }
}

void AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
        case LUA_TNUMBER:
        case LUA_TSTRING:
            AddString(ms, b, s, e);
            return;
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = PushCaptures(ms, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            // The key is the first capture, or the whole match when the pattern has none.
            PushOneCapture(ms, 0, s, e);
            lua_gettable(L, 3);
            break;
        default:
            break;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false keeps the original text
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    // lua_objlen turns a number into a string in place, so this is the length of the text to be
    // added.
    StepBytes(ms, lua_objlen(L, -1));
    luaL_addvalue(b);
}

int BoundedGsub(lua_State* L) {
    std::size_t ls = 0;
    std::size_t lp = 0;
    const char* src = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    const int tr = lua_type(L, 3);
    // The default allows one replacement before each character and one at the end, the most an
    // empty pattern can make: "abc" with "" and "-" gives "-a-b-c-" and 4.
    const lua_Integer maxCount = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    const bool anchor = lp > 0 && *p == '^';
    if (anchor) {
        p++;
        lp--;
    }
    MatchState ms;
    Prepare(&ms, L, src, ls, p, lp);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    lua_Integer n = 0;
    while (n < maxCount) {
        ms.level = 0;
        const char* e = Match(&ms, src, p);
        if (e != nullptr) {
            n++;
            AddValue(&ms, &b, src, e);
            // A replacement function ran script code: charge what is pending
            // against what it left of the budget.
            if (tr == LUA_TFUNCTION || tr == LUA_TTABLE) Charge(&ms);
        }
        // A match that took text moves on to its end. After an empty match or none, one character
        // is copied, so the loop always advances or stops.
        if (e != nullptr && e > src) {
            src = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    // The rest is copied as it is (all of it after an anchored match).
    StepBytes(&ms, static_cast<std::size_t>(ms.srcEnd - src));
    Charge(&ms);
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

int BoundedRep(lua_State* L) {
    std::size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    const lua_Integer n = luaL_checkinteger(L, 2);
    // Settles negative counts before the unsigned cast below, and an empty string before the
    // division by its length.
    if (n <= 0 || l == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    const std::size_t maxBytes = HostOf(L)->GetSettings().maxRepBytes;
    // Dividing avoids a product that could overflow. With a limit of 10 bytes and a string of 3,
    // the quotient is 3, so a count of 4 is refused.
    if (static_cast<std::uint64_t>(n) > maxBytes / l)
        return luaL_error(L, "string.rep result longer than %d bytes", static_cast<int>(maxBytes));
    // Charged before it is built: an interned result allocates nothing.
    HostOf(L)->ChargeWork(L, 0, l * static_cast<std::size_t>(n));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (lua_Integer i = 0; i < n; i++) luaL_addlstring(&b, s, l);
    luaL_pushresult(&b);
    return 1;
}

}  // namespace

// Strings look up their methods in this same table, so calls such as s:find(p) reach the
// replacements too.
void OpenBoundedStrings(lua_State* state) {
    static const luaL_Reg kFunctions[] = {
        {"find", BoundedFind},
        {"match", BoundedMatch},
        {"gmatch", BoundedGmatch},
        // gfind: the older name of gmatch, still in the library.
        {"gfind", BoundedGmatch},
        {"gsub", BoundedGsub},
        {"rep", BoundedRep},
    };
    lua_getglobal(state, LUA_STRLIBNAME);
    for (const luaL_Reg& function : kFunctions) {
        lua_pushcfunction(state, function.func);
        // Takes the function off the stack, so the library table is on top again for the next
        // round.
        lua_setfield(state, -2, function.name);
    }
    lua_pop(state, 1);
}

}  // namespace tamsa
