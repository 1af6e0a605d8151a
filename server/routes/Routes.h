#pragma once
// Every service's routes, one file each: its schema steps, its service routes
// and its control routes (the seeding of its data). An online issue adds its
// file here and lists it in SchemaSteps and AddRoutes.

#include <string>
#include <vector>

#include "server/core/DataStore.h"
#include "server/core/ServerContext.h"

namespace larkserver {

// A control route's {"entries":{KEY:"value" or null}} applied to `table`
// (columns "key" and `valueColumn`) in one transaction: a text sets its
// key, null removes it. 400 for another body (naming `valueName`), 500
// when the store fails, else 200 {}.
void PutKeyedEntries(DataStore& store, const RouteRequest& request, const std::string& table,
                     const std::string& valueColumn, const std::string& valueName, Answer& answer);

// The schema steps of every routes file, numbered apart from each other.
std::vector<SchemaStep> SchemaSteps();
void AddRoutes(Router& router, ServerContext& context);

// Bootstrap and locator (Locator.cpp). Steps 1-99 are theirs.
//   GET /config/{client}  (both listeners) {"quorrel":"https://HOST:HTTPS_PORT"} and the members set below
//   GET /locate?service=KEY, GET /locate/KEY  "HOST:PORT" as plain text, no line end; 404 for an unknown key
// Control:
//   GET /bootstrap -> {"members":{...}};  PUT /bootstrap {"members":{...}} replaces them
//   GET /locator -> {"keys":[...],"moved":{KEY:"HOST:PORT"}}
//   PUT /locator {"entries":{KEY:"HOST:PORT" or null}} moves keys (a new key becomes known;
//     null moves one back);  DELETE /locator moves every key back
std::vector<SchemaStep> LocatorSchema();
void AddLocatorRoutes(Router& router, ServerContext& context);

// A named byte store over its own table (Blobs.cpp): the schema step that
// makes the table, and its routes:
//   GET /{table}/{name}  (both listeners) the bytes (ServeBytes: Range, If-None-Match, HEAD)
// Control:
//   PUT /{table}/{name}  the body becomes the stored bytes, served with the request's Content-Type
//   DELETE /{table}/{name}
SchemaStep ByteStoreSchema(int step, const std::string& table);
void AddByteStoreRoutes(Router& router, ServerContext& context, const std::string& table);

// Stored blobs (Blobs.cpp), a byte store. Steps 100-199.
//   GET /blobs/{name}  (both listeners) the bytes (ServeBytes: Range, If-None-Match, HEAD)
// Control:
//   PUT /blobs/{name}  the body becomes the blob, served with the request's Content-Type
//   DELETE /blobs/{name}
std::vector<SchemaStep> BlobSchema();
void AddBlobRoutes(Router& router, ServerContext& context);

// Downloadable files (Files.cpp), a byte store at /files/{name}. Steps 200-299.
std::vector<SchemaStep> FileSchema();
void AddFileRoutes(Router& router, ServerContext& context);

// The authentication service (Auth.cpp; its accounts, tokens and the token
// check of the other services' routes in Auth.h). Steps 2500-2599.
//   POST /authorize  (https) form: client_id, username "TYPE:USER", password, grant_type=password,
//     scope (words joined by spaces), device_id, [for_username, for_credential_type],
//     [access_token_only=1] -> {"access_token","token_type","refresh_token","expires_in"}, or with
//     access_token_only=1 the bare token as text; 401 for an unknown credential or a wrong password
//     (an unknown "iphone:..." credential gets its account, with this password); 400 for another
//     grant_type or a username that is not "TYPE:USER"
//   GET /{TYPE:USER}/authenticate?password=P&client_id=C  (https) -> 200 {} or 401
// Control:
//   PUT /accounts/{TYPE:USER} {"password":"..."}  makes the credential on a new account, or gives an
//     existing one this password -> {"account":N}
std::vector<SchemaStep> AuthSchema();
void AddAuthRoutes(Router& router, ServerContext& context);

// The community service (Community.cpp, texts in Community.h). Steps 1000-1099.
//   GET /ope/ServerConfig.php?b=TEXT  (both listeners) for the text "f|1|i|<id>|v|<version>|":
//     "f|1|r|s|" and the configuration's pairs, "VonderURL" (this server's
//     https://HOST:HTTPS_PORT/ope/community unless set), "type", "VonderPHPVerNo",
//     "latest", "min", then the others by key; 400 for another text
//   GET /ope/community?b=TEXT&v=V  (both listeners) the oldest script of the
//     text's function: its reply, after its delay, or no answer, or a closed
//     connection; 404 without one
//   Every text both routes take is kept, its "p" values as "***".
// Control:
//   GET /community/config -> {"entries":{...}};  PUT /community/config {"entries":{KEY:"value" or null}}
//   POST /community/scripts {"function":N,"reply":"...","delay_ms":N,"no_answer":true,
//     "close":true,"times":N} -> {"id":N};  GET -> {"scripts":[{"id","function","times","used"}]};
//     DELETE /community/scripts
//   GET /community/requests -> {"requests":[{"seq","route" ("config" or "community"),
//     "function","text","v" (null when absent),"arrival_ms"}]};  DELETE /community/requests
std::vector<SchemaStep> CommunitySchema();
void AddCommunityRoutes(Router& router, ServerContext& context);

// The device store's receipts (StoreReceipts.cpp). No schema steps.
// Control:
//   POST /store/receipt  the body is a receipt's bytes -> {"check":"valid"|"forged"|"unreadable"}, with
//     "transaction_id", "product_id", "quantity" and "date" unless unreadable (checked with the store key)
void AddStoreReceiptRoutes(Router& router, ServerContext& context);

}  // namespace larkserver
