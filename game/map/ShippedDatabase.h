// A record database shipped with the game's data (towns, the default world),
// opened by its bare name and unmasked as every stored record database is.
#pragma once

namespace tamsa {
class RecordDB;
}

namespace game {

// Replaces `db`'s records with the shipped database `name`; false, with `db`
// left empty, when it is missing, short or damaged.
bool LoadShippedDatabase(const char* name, tamsa::RecordDB& db);

}  // namespace game
