#pragma once
// larktool's "save" verb: save-block files (a record database holding one
// blob record, scrambled with the file mask) to and from JSON, the blob
// decoded by the block's record name. Records go by their schema field
// names, as in the entity verb.
//
// {"block": "gameplayer", "player": {"tag": "GPLA", "fields": {"Coins": 1450}},
//  "ownedExpansions": {"3": 1}, "secondIds": {}, "thirdIds": {},
//  "bannedFromSocial": false, "bannedFromGame": false}
// {"block": "inventorydata", "records": [{"tag": "INIT", "fields": {"ItemId": 4}}]}
// {"block": "petfooddata", "map": {"12": 3}}       (also trackingEventsData, friends)
// {"block": "unlockedToys", "ids": [4, 6]}
// {"block": "serverMessages", "handledIds": ["17"], "commands": {"text": {"kind": 0, "amount": 100}}}
// {"block": "whackawormdata", "roundsPlayed": 3}  (an integer record, not a blob)
// {"empty": true}                                    (a database without a record)
//
// A block kind is one row of a table (SaveVerb.cpp): the blocks of other
// subsystems add their row there.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace larktool {

// The block file a description gives; false with a message in `error`.
bool SaveBlockFromJson(const Json::Value& json, std::vector<uint8_t>& fileBytes, std::string& error);
// The description of a block file; false with a message in `error` when it
// is not a block of a known kind or its blob does not decode.
bool SaveBlockToJson(const std::vector<uint8_t>& fileBytes, Json::Value& json, std::string& error);

int RunSave(const std::vector<std::string>& args);
extern const char* const kSaveUsage;

}  // namespace larktool
