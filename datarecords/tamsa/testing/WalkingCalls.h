#pragma once
// Script library calls whose work in C grows with their input, for the
// script budget's test and its benchmark: each made into a loop stops with
// the budget's error.

#include <cstdint>

namespace tamsa_test {

// A library call whose work in C grows with its input: the input made
// first (globals, on a budget of its own), the call, and what one call walks
// of that input: elements (table slots, values pushed, arguments) and bytes.
struct WalkingCall {
    const char* setup;
    const char* call;
    std::uint64_t elements;
    std::uint64_t bytes;
};

inline constexpr std::uint64_t kMiB = 1 << 20;
// Each below runs for minutes unbounded on the default budget: few VM
// instructions, long work in C, and nothing allocated when the result is
// interned already.
inline constexpr WalkingCall kWalkingCalls[] = {
    // A sort makes about n log2 n comparisons.
    {"T = {} for i = 1, 10000 do T[i] = (i * 7919) % 100003 end", "table.sort(T)", 130000, 0},
    {"T = {} for i = 1, 100000 do T[i] = i end", "table.maxn(T)", 100000, 0},
    {"T = {} for i = 1, 100000 do T[i] = i end", "collectgarbage('collect')", 100000, 0},
    {"T = {} for i = 1, 100000 do T[i] = i end", "collectgarbage()", 100000, 0},
    {"T = {} for i = 1, 100000 do T[i] = i end", "table.insert(T, 1, 0)", 100000, 0},
    {"T = {} for i = 1, 100000 do T[i] = i end", "table.remove(T, 1)", 99000, 0},
    {"T = {} for i = 1, 7999 do T[i] = i end", "unpack(T)", 7999, 0},
    {"T = {} for i = 1, 7999 do T[i] = i end", "pcall(unpack, T, 1, 7999)", 7999, 0},
    {"T = {} for i = 1, 100000 do T[i] = 'x' end", "table.concat(T)", 100000, 100000},
    // The result made once first: from then on it is interned, and allocates nothing.
    {"S = string.rep('x', 2^19) T = {S, S, S, S} R = table.concat(T)", "table.concat(T)", 4, 2 * kMiB},
    // Each key visited, then a C function called with the key and the value
    // (one that returns nothing, so the walk goes on).
    {"T = {} for i = 1, 100000 do T[i] = i end", "table.foreach(T, math.randomseed)", 3 * 100000, 0},
    {"S = string.rep('a', 2^20)", "S:find('b', 1, true)", 0, kMiB},
    // A pattern search takes a step at each position, at least.
    {"P = string.rep('a', 2^16)", "P:find('[b]')", 1 << 16, 0},
    {"P = string.rep('a', 2^16)", "P:match('^(a*)$')", 1 << 16, 1 << 16},
    {"P = string.rep('a', 2^16)", "for w in P:gmatch('b') do end", 1 << 16, 0},
    {"P = string.rep('a', 2^16)", "for w in string.gfind(P, 'b') do end", 1 << 16, 0},
    {"P = string.rep('a', 2^16)", "P:gsub('a+', '%0')", 1 << 16, 1 << 16},
    // An anchored match, and the rest of the text copied as it is.
    {"S = string.rep('a', 2^20)", "S:gsub('^a', 'a')", 0, kMiB},
    {"", "string.rep('x', 2^20)", 0, kMiB},
    {"S = string.rep('a', 2^20)", "S:sub(1, -1)", 0, kMiB},
    {"S = string.rep('a', 2^20)", "string.format('%s', S)", 0, kMiB},
    {"S = string.rep('a', 2^20)", "S:byte(1, 7000)", 7000, 0},
    {"T = {} for i = 1, 7999 do T[i] = 97 end", "string.char(unpack(T))", 2 * 7999, 0},
    {"S = string.rep('a', 2^20)", "S:upper()", 0, kMiB},
    {"S = string.rep('A', 2^20)", "S:lower()", 0, kMiB},
    {"S = string.rep('a', 2^20)", "S:reverse()", 0, kMiB},
    {"S = string.rep(' ', 2^20) .. '1'", "tonumber(S)", 0, kMiB},
    {"S = '--' .. string.rep('x', 2^20)", "loadstring(S)", 0, kMiB},
    {"S = string.rep('a', 2^20)", "pcall(error, S)", 0, kMiB},
    {"S = string.rep('a', 2^20)", "pcall(assert, false, S)", 0, kMiB},
    // The values unpacked, then passed on by a vararg function to select.
    {"T = {} for i = 1, 7999 do T[i] = i end function Count(...) return select('#', ...) end",
     "Count(unpack(T))", 2 * 7999, 0},
};

// Clears the globals the setups make.
inline constexpr const char* kClearWalkingGlobals = "T, S, P, R, Count = nil";

}  // namespace tamsa_test
