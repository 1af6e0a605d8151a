#pragma once
// Bounded forms of the string library's pattern functions (find, match,
// gmatch and its older name gfind, gsub) and of rep for the script host. The patterns are Lua 5.1's;
// what differs is that every matching step is charged to the running
// script's budget, the matcher's recursion is bounded, and rep refuses a
// result beyond the host's limit instead of looping or allocating without
// end. A plain find is linear in the subject's length.

struct lua_State;

namespace tamsa {

// Replaces those six functions in the string library already open in
// `state`, whose allocator's user data must be its `ScriptHost`.
void OpenBoundedStrings(lua_State* state);

}  // namespace tamsa
