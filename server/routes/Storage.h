#pragma once
// What the storage service's data routes (Storage.cpp) and profile routes
// (Profiles.cpp) share: the visibilities and the owner of a path.

#include <cstdint>
#include <string>

#include "server/core/Router.h"
#include "server/core/ServerContext.h"
#include "server/routes/Auth.h"

namespace larkserver {

// "private" (the owner's alone), "public" (readable by any account) or
// "public_write" (also writable by any account).
bool IsVisibility(const std::string& text);

// The account of a path's owner, "me" (the caller's) or "TYPE:USER"; 0 (404
// answered) when no account holds that credential; -1 when the data failed
// (500 answered).
int64_t OwnerAccount(ServerContext& context, const std::string& owner, const TokenOwner& caller,
                     Answer& answer);

}  // namespace larkserver
