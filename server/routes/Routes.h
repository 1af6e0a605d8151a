#pragma once
// Every service's routes, one file each: its schema steps, its service routes
// and its control routes (the seeding of its data). An online issue adds its
// file here and lists it in SchemaSteps and AddRoutes.

#include <functional>
#include <string>
#include <string_view>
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
// `fallback`, when set, may answer the bytes of a name nothing is stored under.
SchemaStep ByteStoreSchema(int step, const std::string& table);
void AddByteStoreRoutes(Router& router, ServerContext& context, const std::string& table,
                        std::function<bool(const std::string& name, std::string& bytes)> fallback = nullptr);

// Stored blobs (Blobs.cpp), a byte store. Steps 100-199.
//   GET /blobs/{name}  (both listeners) the bytes (ServeBytes: Range, If-None-Match, HEAD)
// Control:
//   PUT /blobs/{name}  the body becomes the blob, served with the request's Content-Type
//   DELETE /blobs/{name}
std::vector<SchemaStep> BlobSchema();
void AddBlobRoutes(Router& router, ServerContext& context);

// Downloadable files (Files.cpp), a byte store at /files/{name}; a game's
// content file ("content-*.dat") never stored answers an empty pack list
// (4 zero bytes). Steps 200-299.
std::vector<SchemaStep> FileSchema();
void AddFileRoutes(Router& router, ServerContext& context);

// The authentication service (Auth.cpp, its account routes in AuthAccounts.cpp; its accounts,
// tokens and the token check of the other services' routes in Auth.h). Steps 2500-2599 and
// 2600-2699. SCOPE below: the scope the token ("access_token") must hold (401, 403 as
// CheckAccessToken answers); a route acts for the token's account.
//   POST /authorize  (https) form: client_id, username "TYPE:USER", password, grant_type=password,
//     scope (words joined by spaces), device_id, [for_username, for_credential_type],
//     [access_token_only=1] -> {"access_token","token_type","refresh_token","expires_in","scope"}, or
//     with access_token_only=1 the bare token as text; 401 for an unknown credential or a wrong
//     password (an unknown "iphone:..." credential gets its account, with this password); 400 for
//     another grant_type or a username that is not "TYPE:USER". A "facebook:", "gamecenter:" or
//     "weibo:" credential's password is a live token its simulated network issued to that user id
//     (Game Center's id also with "G:"), an "ovlive:" credential's the community user's password:
//     either gets its account at its first login, and a wrong or expired one gives 401. The token holds the
//     scopes asked that the credential may hold ("scope" names them), the others are left out: every
//     credential type the players' scopes (kPlayerScopes in Auth.cpp: "auth", "storage", "social", "message",
//     ...), and the operator's scopes ("storage_admin", "social_connection_override", "asset_upload",
//     "customer_care") only those seeded for the credential through the control interface
//   POST /authorize  (https) form: grant_type=refresh_token, refresh_token, [scope] -> the same JSON
//     for the account, credential and scopes of the token the refresh token came with ("scope" may
//     name fewer: 400 for one more; a seeded scope taken back since is left out); a refresh token
//     works once (401 after, and for an unknown one)
//   GET /{TYPE:USER}/authenticate?password=P&client_id=C  (https) -> 200 {} or 401 (the social and
//     community credentials checked as above)
//   POST /{TYPE:USER}  (https) form: password, [contact_address], [language] -> {} and a new account
//     holding the credential; 409 when it exists, 400 without password
//   POST /{TYPE:USER}/password  (https) -> {}, the reset request kept (no mail); 404 for an unknown one
//   POST /me/credentials/{TYPE:USER}  (https, auth_credentials) form: [password], [contact_address]
//     -> {}; 404 unless the account holds the credential, 400 with neither field
//   POST /users/me/credentials  (https, auth) form: credential "TYPE:USER", password, if_exists
//     ("fail" or empty, "merge") -> {}: a new credential joins the account with this password; one
//     held elsewhere needs its password (401), then "fail" gives 409 and "merge" moves it here (its
//     tokens end); 400 for another if_exists
//   POST /users/me/credentials/{TYPE:USER}/unlink  (https, auth) form: [credential] (the same) -> {};
//     the credential and its tokens go; 404 unless the account holds it, 409 for its last one
//   POST /me/permissions  (https, auth) form: username, credential_type (a type's name), scope -> {};
//     the account's grant of scope to "credential_type:username", replacing the earlier one
//   POST /devices/mydevice  (https, auth) form: [model], [carrier], [country], [language] -> {}; the
//     account's device, replacing the earlier one
//   POST /encrypt_token  (https, any scope) form: [nonce] -> 32 bytes: HMAC-SHA256 over the token, a
//     zero byte and the nonce under the data folder's key (made at its first use)
//   POST /games/mygame/alias  (https, auth) -> the account's alias as text (12 hex digits, made once)
//   GET /games/mygame/alias  (https, auth) -> the account's alias; 404 before one was made
//   GET /games/mygame/alias/{ALIAS}  (https, auth) -> the first credential by name of the account
//     the alias names; 404 for an unknown one
//   GET /users/me/approvals/{TYPE}/set?granted=True|False  (https, approval_grant) -> {}, kept per
//     account and type; 400 for another "granted"
//   POST /users/me/approvals/{TYPE}/request  (https, approval_mail) form: recipient -> {}, kept (no
//     mail); 400 without recipient
//   GET /users/me  (https, auth) -> {"credentials":["TYPE:USER",...]} of the account, by name
// Control:
//   PUT /accounts/{TYPE:USER} {"password":"..."}  makes the credential on a new account, or gives an
//     existing one this password -> {"account":N}
//   PUT /accounts/{TYPE:USER}/scopes {"scopes":[...]}  the operator's scopes the credential may hold
//     from now on, replacing the earlier ones (before the credential exists too, so a device's first
//     authorization gets them) -> {}; 400 for another scope
//   GET /password_resets -> {"requests":[{"credential","requested_ms"}]}, oldest first
std::vector<SchemaStep> AuthSchema();
void AddAuthRoutes(Router& router, ServerContext& context);

// The storage service's data objects (Storage.cpp). Steps 1100-1199. Every
// route wants a token with the scope "storage" (401, 403 as CheckAccessToken
// answers); OWNER is "me" or "TYPE:USER" (404 when no account holds it).
//   POST /data/{OWNER}/{KEY}  (https) form: access_token, [data], [visibility "private" | "public" |
//     "public_write"] -> {}; the bytes (at most 4 MiB, else 413) with an ETag (a hash of them); a new
//     key is "private" unless told; another account may write only a "public_write" key and not change
//     its visibility (403); "If-Match" naming another ETag, or a missing key, gives 412; 400 for an
//     empty key or an unknown visibility
//   GET /data/{OWNER}/{KEY}?access_token=T  (https) the bytes with their ETag (ServeBytes: 304 for
//     "If-None-Match", ranges); 404 for a missing key; 403 for another account's "private" key
//   POST /data/me/{KEY}/delete  (https) -> {}, 404 for a missing key ("/data/me/delete" is the empty
//     key's, so the key "delete" is not written under "me")
std::vector<SchemaStep> StorageSchema();
void AddStorageRoutes(Router& router, ServerContext& context);

// The storage service's profiles (Profiles.cpp). Steps 1200-1299. One JSON
// object per account with a visibility as for data (a new profile "private"
// unless told; another account writes only a "public_write" profile and never
// changes its visibility: 403; it reads any but a "private" one: 403).
// Scope "storage" unless said; OWNER as for data (404 when no account holds
// it); a missing profile answers 404.
//   POST /profiles/{OWNER}/myprofile[/{SELECTOR}]  (https) form: access_token, object (JSON text: an
//     object without a selector, any value with one), [visibility], [operation "merge"] -> {}; the
//     empty operation replaces the profile (or the member SELECTOR), "merge" merges the object's
//     members into it; a missing profile is made; 400 for another operation, an unknown visibility or
//     an object that does not read; 413 over 256 KiB
//   GET /profiles/{OWNER}/myprofile?access_token=T[&include_fields=A,B]  (https) the profile, only
//     the members named when include_fields is given;  GET .../myprofile/{SELECTOR} -> {SELECTOR:
//     value}, 404 without that member
//   POST /profiles/me/myprofile/delete  (https) -> {}
//   POST /profiles/me/myprofile/visibility  (https) form: visibility {"visibility": WORD} -> {};
//     GET -> {"visibility": WORD}; 400 for another document
//     (so "delete" and "visibility" are no selectors of "me")
//   GET /profiles?credentials=TYPE:USER,TYPE:USER[&include_fields=...]  (https) the profiles the
//     caller may read, in the order asked, each with "credential" set to the one asked; the others
//     are left out
//   POST /profiles/matchers/{NAME}  (https, "storage_admin") form: condition, a JSON object of
//     member names and the values they must equal -> {}; replaces one of that name; 400 for another
//     condition
//   GET /profiles/matchers/{NAME}/matches?access_token=T[&limit=N][&include_fields=...][&NAME=VALUE...]
//     (https) the other accounts' profiles that are not "private" and meet the condition, by account,
//     at most N (0: all); each further field narrows them: the member NAME must exist and, with a
//     value, read VALUE (a text as it is, another value as compact JSON); each item with "credential"
//     the account's first credential; 404 for an unknown matcher, 400 for a limit that is no count
//   POST /profiles/matcher/{NAME}/delete  (https, "storage_admin", "matcher" singular) -> {}, 404
//     for an unknown one
//   GET /profiles/matchers  (https, "storage_admin") [{"name","condition"}] by name
std::vector<SchemaStep> ProfileSchema();
void AddProfileRoutes(Router& router, ServerContext& context);

// The messaging service (Messaging.cpp). Steps 3500-3599. Every service
// route wants a token with the scope "message"; TRANSPORT is one of "c2dm",
// "apns", "inbox", "secured", "wns", "mpns", "gcm" (404 for another).
//   POST /users/me/endpoints/{TRANSPORT}  (https) form: access_token, endpoint -> {} (stored per
//     account and transport, replacing the earlier one; no push is ever sent); 400 without endpoint
//   POST /users/me/endpoints/{TRANSPORT}/delete  (https) -> {}, 404 when none is stored
//   POST /messages/{TRANSPORT}/{TYPE:USER}  (https) form: access_token, message (a JSON object:
//     "from_name", "reply_to", "body", "label" texts and "params" {NAME: text}; other members are
//     ignored), [replace_label], [delay seconds], [payload], [message_id] -> {}. "from" is the
//     sender's credential as its token gives it; an empty "reply_to" becomes it. A token holding
//     "customer_care" gives its messages the "from_name" "Customer care"; for any other, a
//     "from_name" that reads as it (its letters and digits after NFKC with case folded, through
//     ICU's confusables skeleton: look-alike letters of other scripts, full-width forms, marks and
//     spaces do not change it) gives 403. A send with a message_id (the client's own, up to 128
//     bytes) that its sender sent before is answered {} again and not stored again, also after
//     the message was fetched; under the same id with another message, transport, recipient,
//     delay or replace_label it gives 409. A non-empty replace_label becomes the
//     label; a labelled message replaces the recipient's unread one of that label; the delay holds
//     it back on the server's clock. 403 on "secured" (customer care credits money: control only),
//     404 for an unknown recipient, 413 for a body over 64 KiB, 400 for a message that does not read
//   GET /messages/{TRANSPORT}/me?access_token=T[&delete=1]  (https) the caller's messages due by
//     now, oldest first: [{"from","from_name","to","reply_to","body","label","id","date" (the
//     non-empty ones), then each parameter under its own name (one named like a text dropped)}];
//     they count as read from then on, and with delete=1 exactly these are removed
// Control:
//   POST /messages/{TRANSPORT}/{TYPE:USER} {"from","from_name","reply_to","body","label","params",
//     "delay"} -> {"id":N}: a message on any transport, "from" as given; on "secured" without
//     "from", the customer-care sender of --online-settings
std::vector<SchemaStep> MessagingSchema();
void AddMessagingRoutes(Router& router, ServerContext& context);

// The tracking service (Tracking.cpp), located as "ets". Steps 6700-6799.
//   POST /  (https) an upload package {"ogid","udid","pkg_id":"END | FILE_TIME","events":[...],...}
//     -> "200"; its events are kept under its ogid and udid unless END is not beyond the last package
//     kept for that ogid, udid and FILE_TIME (a duplicate: answered "200", nothing kept); 400 for a
//     body that is not such a package, 413 above 1 MiB
//   POST /get_last_sent_package_id.php  (https) {"ogid","udid",...} -> "200|END | FILE_TIME" of the
//     last package kept for them, "200|0 | 0" when none
// Control:
//   GET /tracking/events[?udid=U] -> {"events":[{"ogid","udid","file_time","end_offset","event"}]}
//     in the order they were kept
//   POST /tracking/hold_after_store {"times":N} -> the next N packages kept hold their answers
//     (until released, the client gone or the server stopped)
std::vector<SchemaStep> TrackingSchema();
void AddTrackingRoutes(Router& router, ServerContext& context);

// The redirect service's cross-promotion check (CrossPromo.cpp). Steps 7100-7199.
//   GET /redir/check_udid.php?game=CODE&udid=ID[&idfa=ID&idfv=ID]  (both listeners) "OK" when one of
//     the ids (or "*") has the game, else "NO"; 400 without game or udid
// Control:
//   PUT /crosspromo/{game} {"devices":[ID or "*",...]} replaces the devices that have the game
std::vector<SchemaStep> CrossPromoSchema();
void AddCrossPromoRoutes(Router& router, ServerContext& context);

// The redirect service's encrypted scripts (AdServer.cpp). Steps 7200-7299.
//   GET /redir/{SCRIPT}?data=D&enc=2, GET /redir/?data=D&enc=2  (both listeners) D is standard Base64
//     ("+" raw) of the query text enciphered (DES-ECB, PKCS#7) under the ad-server key of
//     --online-settings, a terminating zero byte allowed; the query is kept under the script and the
//     device its "udid" names, and the script's answer text (PUT below; "NONE" until then) is the
//     body; 400 for a data value that is not Base64, does not decrypt or holds no query (nothing
//     kept), 503 without a key
// Control:
//   GET /adserver/queries[?script=S][&device=D] -> {"queries":[{"seq","script","device","query",
//     "terminated","pairs":[[KEY,VALUE],...]}]}, oldest first ("terminated": the zero byte was sent)
//   PUT /adserver/answers {"entries":{SCRIPT:"text" or null}}  the scripts' answers
// The placement script "appleads.php" answers "appleads.php#freecash", "#interstitials" or "#cinema"
// when the query has that member "1", "#banner" otherwise, falling back to "appleads.php". The
// interstitial pages GET /redir/ads/PAGE and /redir/freecash/PAGE (kept as script "ads/PAGE",
// "freecash/PAGE") answer HTML made from their answer text {"title":T,"links":[[TEXT,HREF],...]}
// (a page with one "exit:" link until set; {"redirect":ADDRESS} answers 302 to it). Steps 7201: the simulated
// ad networks.
//   GET /simnet/ads/{TOKEN}/{PLACEMENT}?device=D -> what "TOKEN/PLACEMENT" was set to below
//     ({"outcome":"loaded","seconds":S,"currency":C,"amount":N,...}; {"outcome":"failed"} until
//     then) with "balance", the device's balance at that network (0 until set)
//   POST /simnet/ads/{TOKEN}/impressions {"device","placement"} keeps one impression -> {}
//   POST /simnet/ads/{TOKEN}/balance {"device","decrease":N} -> {"balance"} lowered by N
// Control:
//   PUT /simnet/ads/outcomes {"entries":{"TOKEN/PLACEMENT":"JSON text" or null}}
//   PUT /simnet/ads/balances {"balances":[{"token","device","balance"}]}  sets them
//   GET /simnet/ads/kept[?device=D] -> {"impressions":[{"token","placement","device"}],
//     "balances":[{"token","device","balance"}]}
std::vector<SchemaStep> AdServerSchema();
void AddAdServerRoutes(Router& router, ServerContext& context);

// The offer server (OfferServer.cpp). Steps 7300-7399. Form fields, nothing else read.
//   POST /ope/flurry/, POST /ope/tapjoy.php  (both listeners) form: action, game, user, ... ->
//     action "retrieveItems" (Flurry) or "retrieveitems" (Tapjoy): {"status":0,"items":[...]}, the
//     user's pending items as seeded; action "clearItems", items "ID:ID:..." -> {"status":0}, exactly
//     the listed ids of that game and user removed (an id not held removes nothing); 400 for
//     another action, or without game, user (or items)
// Control:
//   PUT /offers/{GAME}/{USER} {"items":[{"id":"DIGITS",...any members}]}  adds (or replaces by id)
//     pending items, answered as given -> {}; 400 for an item without a decimal "id" text
//   GET /offers/{GAME}/{USER} -> {"ids":[...]} still pending, in seed order
std::vector<SchemaStep> OfferServerSchema();
void AddOfferServerRoutes(Router& router, ServerContext& context);

// The feeds service (Feeds.cpp). Steps 1500-1599.
//   GET /feeds, GET /feeds/{YYYY}/{MM}/{DD}  (https) query: access_token (scope "feeds"), lang
//     (default "en"), offset, limit, ogi (accepted, not used: a feed is one document) -> the
//     document of that date and language, or without a date the latest one, as application/xml;
//     404 when there is none
//   GET /promos  (https) query: access_token (scope "promos"), client_id, credential, endpoint,
//     lang, limit -> the client's promotions as a JSON array in their seeded order, those with a
//     "lang" of another language left out, at most `limit` (0 or absent: all); 400 without client_id
// Control:
//   PUT /feeds/{YYYY}/{MM}/{DD}?lang=LANG  the body becomes that date's document in that language
//   PUT /promos/{client} {"promotions":[{...}, ...]}  replaces the client's promotions (objects, any members)
std::vector<SchemaStep> FeedSchema();
void AddFeedRoutes(Router& router, ServerContext& context);

// The assets service (Assets.cpp): assets and coupons. Steps 4500-4599.
//   GET /assets/{client}/{name}  (https, no token) the asset's bytes (ServeBytes: Range, If-None-Match,
//     HEAD); the client's own asset of that name, else the newest one any client shared; 404 for none
//   POST /assets/{client}/{name}  (https) form: access_token (scope "asset_upload"), data (absent:
//     empty), override=true (replaces), only_this_client=true (not shared) -> 200 {}; 409 when the
//     client has the asset and override is not "true"
//   GET /assets/{client}/{name}/metadata/hash -> {"hash": upper-case hex MD5 of the bytes};
//     .../metadata/size -> {"size": N}; another key 404
//   GET /assets/{client}/{name}/url -> https://HOST:HTTPS_PORT/assets/{client}/{name} (encoded) as
//     plain text, no line end
//   POST /coupons/{client}  (https) form: access_token (scope "asset_upload"), data, num (1-1000,
//     default 1), length (4-32, default 8), uses (1-1000000, default 1) -> the new codes (letters and
//     digits), each on a line of its own; 400 for a number out of range
//   GET /coupons/{client}/{code}  (https, no token) the coupon's data, one use taken; 404 when unknown
//     or used up
// Control:
//   PUT /assets/{client}/{name}  the body becomes the client's own asset, replacing any
std::vector<SchemaStep> AssetSchema();
void AddAssetRoutes(Router& router, ServerContext& context);

// The configuration service (Configs.cpp): the game configurations and the purchase content list.
// Steps 6500-6599.
//   GET /configs/users/me[/{SELECTOR}]  (https) query: access_token (scope "config"), profile_name,
//     clusters_space (accepted, not used: one chain serves every player), now ("YYYY-MM-DD HH:MM:SSZ",
//     UTC; absent or empty: the server clock) -> the configuration of the chain whose expiry is the
//     first after now (with a selector its member SELECTOR, 404 without it), with its ETag;
//     "If-None-Match" naming it gives 304; 404 when none is valid; 400 for another now
// The social-graph service (Social.cpp). Steps 4000-4099. Scope "social"
// unless said; CRED is "me" or "TYPE:USER" (404 when no account holds it);
// TYPE is "friend" or "neighbor"; lists take offset and limit (0: all).
//   GET /accounts/me/connections[/TYPE]  [{"credential","type"}];  GET .../TYPE/CRED -> {} or 404
//   POST /accounts/me/connections/TYPE  form: target_credential, required_approval -> {"request_id"} (a
//     pending "connection_approval" request to the target), or with "social_connection_override" held
//     and a required_approval given {} (connected at once)
//   POST /accounts/me/connections/TYPE/CRED/delete  -> {} (both ways), 404 when not connected
//   POST /accounts/me/connections/TYPE/import, /accounts/me/import[/KIND]  form: from_credential, secret
//     -> [{"credential","type"}] the declared friends of from_credential who have accounts, now connected
//     (as "friend" for the account import); 404 for an undeclared one, 401 for a wrong secret
//   GET /accounts/me/requests[/connection_approval][?status=S]  the requests to the caller, GET
//     /accounts/me/requests/sent[?request_type=T] those it sent: [{"id","type","connection","from","to",
//     "status" ("pending", "accepted", "rejected", "ignored", "cancelled")}]
//   POST /accounts/me/requests/{ID}/accept|reject|ignore  (the recipient; accept connects both) and
//     POST /accounts/me/requests/sent/{ID}/cancel  (the sender, any scope) -> {}; 404 unless pending
//   POST /accounts/me  form: name, language, country (empty ones kept) -> {};  POST
//     /accounts/me/status_line  form: status_line -> {};  GET /accounts/CRED -> {"credential","name",
//     "language","country","status_line"}
//   POST /groups  ("social_group") form: name, category, description, member_limit, group_id (absent:
//     "gN"), membership (absent: "open"), further fields -> the group {"id","name","category",
//     "description","member_limit","membership","owner","fields"}; the owner is its first member; 409
//     for a taken id;  POST /groups/{G}  ("social_group", the owner) changes what is given -> the group
//   GET /groups/{G};  GET /groups?category=&keywords= (in name or description) -> [group];  POST
//     /groups/{G}/delete  (the owner) -> {}
//   GET /groups/{G}/members -> [{"group_id","credential","fields"}];  GET .../members/CRED -> one, 404;
//     POST .../members  form: credential -> {} (409 for a member or a full group; 403 when a group that
//     is not "open" gets a member from another account than its owner);  POST
//     .../members/CRED  further fields -> {};  POST .../members/CRED/delete -> {} (the member or the owner)
//   POST /events  ("social_event") form: name, description, category, start_date, end_date, group_id,
//     further fields (a "status" among them; else "open") -> the event {"id" ("eN"),...,"status",
//     "fields","tournament":{"type","leaderboard"},"awards":[{"start_rank","end_rank","gifts"}]};
//     POST /events/{E}  ("social_event" or "social") -> the event;  GET /events/{E};  GET
//     /events?category=&status=&keywords= -> [event];  POST /events/{E}/delete -> {}
//   POST /events/{E}/tournament  form: type, leaderboard -> the event;  POST /events/{E}/awards  form:
//     start_rank (1 up), end_rank, gifts -> {};  POST /events/{E}/awards/{RANK}/delete  (any scope) -> {},
//     404 for none
//   POST /{accounts|groups|events|game_objects}/{ID}/wall  form: text, language -> {"id":"aN"} (ID is
//     CRED for accounts; a group or event must exist);  GET .../wall[?sort_type=votes][&language=L] ->
//     [{"id","author","text","language","votes","wall"}] newest (or most voted) first;  POST
//     .../wall/{aN}/vote  form: activity_type -> {}, 409 for a second vote of the account
//   GET /accounts/CRED/feed, GET /feed (the caller's)  the posts of the account and its connections,
//     newest first
//   POST /accounts/me/trophies  ("social_trophies") form: trophy_id -> {};  GET /accounts/CRED/trophies
//     -> [{"trophy_id"}]
// Control:
//   PUT /social/imports/{TYPE:USER} {"secret":"...","friends":["TYPE:USER",...]}  that network account's
//     friends for the imports (the secret kept as its SHA-256)
std::vector<SchemaStep> SocialSchema();
void AddSocialRoutes(Router& router, ServerContext& context);

// The configuration service's purchase content list (Configs.cpp). Steps 6500-6599.
//   GET /configs/users/me/iap?access_token=T  (https; any valid token, no scope) the content list of
//     the client the token was issued for, exactly as seeded, as application/json; 404 when none
// Control:
//   PUT /configs {"configs":[{"expiry":"YYYY-MM-DD HH:MM:SSZ" or "" or absent, ...}, ...]}  replaces
//     the chain (an empty or absent expiry: valid for ever, 2145938400)
//   PUT /configs/{client}/iap  the body (a JSON object with an "items" array, else 400) becomes the
//     client's content list, replacing any
std::vector<SchemaStep> ConfigSchema();
void AddConfigRoutes(Router& router, ServerContext& context);

// The e-commerce partner (Ecomm.cpp): POST (and GET) /partners/inapp_crm/
// with the form's "action" "pre_transaction", "end_transaction" or
// "check_limit"; the bootstrap answer names it as "crm_iap". Control: PUT
// /partners/limits {"credential","enabled","blocked","seconds"}, PUT
// /partners/faults {"cut_report": N}, GET /partners/reports -> {"accepted",
// "refused", "registrations"}.
std::vector<SchemaStep> EcommSchema();
void AddEcommRoutes(Router& router, ServerContext& context);

// The community service (Community.cpp, texts in Community.h; its functions in
// CommunityFunctions.h, CommunityAccounts.cpp and CommunityFunctions.cpp). Steps 1000-1099.
//   GET /ope/ServerConfig.php?b=TEXT  (both listeners) for the text "f|1|i|<id>|v|<version>|":
//     "f|1|r|s|" and the configuration's pairs, "VonderURL" (this server's
//     https://HOST:HTTPS_PORT/ope/community unless set), "type", "VonderPHPVerNo",
//     "latest", "min", then the others by key; 400 for another text
//   GET /ope/community?b=TEXT&v=V  (both listeners) the oldest script of the
//     text's function: its reply, after its delay, or no answer, or a closed
//     connection; without one, the community function of that id (accounts,
//     sessions, users, avatars, friends, scores, messages); 404 for another id
//   GET /community_avatars/{id}  (both listeners) an avatar's picture (a byte store)
//   Every text both routes take is kept, the "p" values of logins and registrations as "***".
// Control:
//   GET /community/config -> {"entries":{...}};  PUT /community/config {"entries":{KEY:"value" or null}}
//   POST /community/scripts {"function":N,"reply":"...","delay_ms":N,"no_answer":true,
//     "close":true,"times":N} -> {"id":N};  GET -> {"scripts":[{"id","function","times","used"}]};
//     DELETE /community/scripts
//   GET /community/requests -> {"requests":[{"seq","route" ("config" or "community"),
//     "function","text","v" (null when absent),"arrival_ms"}]};  DELETE /community/requests
//   POST /community/seed {"users":[{"name","password","email","country","first_name","last_name",
//     "female","birthday","reputation","trophies","avatar_id","image_time","state","language",
//     "current_game","blocked":[TEXT,TEXT]}],"friends":[[NAME,NAME]],"scores":[{"user",
//     "leaderboard","t","score"}],"avatars":[{"id","picture" (Base64)}]} -> the counts stored;
//     all or nothing
//   PUT, DELETE /community_avatars/{id}  an avatar's picture
std::vector<SchemaStep> CommunitySchema();
void AddCommunityRoutes(Router& router, ServerContext& context);

// The older community client's service (CommunityLegacy.cpp), on the plain
// listener: GET and POST /ope/ovlive with "b=" (a blob that does not decode:
// 400) keep the decoded line and answer the next scripted raw reply.
// Control: POST /community_legacy/raw {"pieces":[TEXT...],"pause_ms"} queues
// one (pieces written apart, then the connection closes); DELETE clears them.
// GET /community_legacy/requests -> {"requests":[LINE...]}; DELETE clears.
// Unscripted lines are answered by functions 65 (the data of "k" for the
// caller or the user numbered "un"; 64 when none), 66 ("k", "d"), 71 ("d":
// a double quote and Base64: the user's avatar), 85 (as the community
// function 85 awards) and 86 (the game's trophies: "|" entries of
// id^name^description^value^extra); "u" is a seeded uid (else 49); other
// numbers 501. Steps 1400-1499.
//   POST /community_legacy/seed {"uids":[{"uid","user"}],"trophies":[{"game","id","name",
//     "description","value","extra"}] (listed in order),"stored":[{"user","key","data"}]}
//   GET /community_legacy/user?name=NAME -> {"number","trophies":[ID...],"stored":{KEY:DATA},
//     "avatar_id","avatar" (Base64)}
std::vector<SchemaStep> CommunityLegacySchema();
void AddCommunityLegacyRoutes(Router& router, ServerContext& context);
// The older client's blob (lowest bits first) back to its bytes; false when
// it holds another character, has an impossible length or set filling bits.
bool DecodeLegacyBlob(std::string_view blob, std::string& bytes);
// True for 127.0.0.0/8, ::1 and IPv4-mapped 127.x peers (others get 403).
bool IsLoopbackPeer(const std::string& address);
// The community web-app server (CommunityWeb.cpp) under "/webapp/", the online
// settings' default web-app base. Steps 1300-1399.
//   GET /webapp/scripts/settings.php  (both listeners) the stored "Key: value" lines
//     ("Portrait: NO", "Landscape: YES" unless set)
//   GET /webapp/ovive3d/  (both listeners) the web app's page: the stored title, its globals as
//     script variables and its links; "username" of the query greeted
//   GET /webapp/scripts/unlock.php?data=D&enc=1  (both listeners) D decrypted with the community request
//     key (400 when it is not); the stored reply, "0" unless set
//   GET /webapp/scripts/checklogin.php  (both listeners) the stored reply, empty unless set
//   GET /communityweb_pictures/{name}  (both listeners) the banners' pictures (a byte store)
//   Every request is kept with its decoded query (unlock.php: the decrypted report first), a
//   "password" as "***".
// Control:
//   PUT /communityweb/settings, /communityweb/unlock, /communityweb/checklogin {"text":"..."};
//   PUT, DELETE /communityweb_pictures/{name};  PUT /communityweb/page {"title","globals":{NAME:TEXT},
//     "links":[{"text","href"}]};  GET /communityweb/requests -> {"requests":[{"seq","route"
//     ("settings" or "page"),"data","arrival_ms"}]};  DELETE /communityweb/requests
std::vector<SchemaStep> CommunityWebSchema();
void AddCommunityWebRoutes(Router& router, ServerContext& context);

// The simulated social networks' store (SimNet.cpp; its control routes in
// SimNet.h). Steps 5500-5599, and 5600-5699 for what the simulated VK adds.
std::vector<SchemaStep> SimNetSchema();
void AddSimNetRoutes(Router& router, ServerContext& context);

// The simulated Facebook (SimFacebook.cpp) over that store, HTTPS only. A
// session is named by "Authorization: Bearer TOKEN" or "access_token".
//   POST /simnet/facebook/session  form account, app_id, permissions (comma-separated): signs in as the
//     account (made on first sign-in, then a user of the application), grants them ->
//     {"access_token","user_id","app_id","permissions":[...]}
//   POST /simnet/facebook/session/permissions  form permissions, audience -> {"permissions":[...]}
//   GET|POST|DELETE /simnet/facebook/graph/PATH  the Graph paths: "?ids=..&fields=..", me (fields=picture),
//     an application's id (public), me/friends, me/permissions, feed and me/feed, me/photos,
//     me/NS:ACTION, ID/likes, ID/scores (an application's: the caller's and friends'), me/scores,
//     ID/achievements, me/achievements, APP/activities; changes need "publish_actions"; a change
//     answers the plain text true
//   GET /simnet/facebook/method/fql.query?query=FQL  the platform class's FQL forms only (any other text:
//     {"error_code":601,...})
//   POST /simnet/facebook/dialog/feed, /dialog/apprequests  -> {"url":"fbconnect://success?post_id=.."} or
//     {"url":"fbconnect://success?request=ID&to%5B0%5D=ID..."} (recipients must be friends)
//   GET /simnet/facebook/picture/{id}  the account's picture
void AddSimFacebookRoutes(Router& router, ServerContext& context);

// The simulated game kit (SimGameKit.cpp), network "gamecenter", HTTPS only,
// "Authorization: Bearer TOKEN"; errors {"error":{"code","description"}}.
// Steps 5700-5799.
//   POST /simnet/gamecenter/auth  form account -> {"token","player_id","alias"} (made on first sign-in)
//   GET  /simnet/gamecenter/friends -> {"ids":[...]}
//   GET  /simnet/gamecenter/players?ids=A,B -> {"players":[{"id","alias","is_friend"}]}
//   GET  /simnet/gamecenter/photo/{id}  the account's picture
//   GET|POST(form id, percent)|DELETE /simnet/gamecenter/achievements -> {"achievements":[{"id","percent"}]}
//   POST /simnet/gamecenter/achievements/challengeable  form id, players -> {"players":[...]}
//   POST /simnet/gamecenter/challenges  form kind (achievement|score), target, players, message, value
//   GET  /simnet/gamecenter/leaderboards -> {"leaderboards":[{"category","title","group"}]}
//   GET  /simnet/gamecenter/scores?category=C&scope=own|friends -> {"scores":[{"player","value","context"}]}
//   POST /simnet/gamecenter/scores  form category, value, context, default (1: the player's default)
//   GET|POST /simnet/gamecenter/matches -> {"matches":[{"id","participants","current"}]} | the new match
//   DELETE /simnet/gamecenter/matches/{id};  GET|POST .../{id}/data (POST the bytes, ?turn=save|end&next=ID)
// Control: POST /simnet/gamecenter/kit/seed {"achievements":[{"account","id","percent"}],
//   "leaderboards":[{"category","title","group"}], "scores":[{"category","account","value","context"}],
//   "matches":[{"participants":[...],"data"}]};  GET /simnet/gamecenter/kit/store (the same, with
//   "defaults":[{"account","category"}], "challenges" and each match's "id" and "data").
std::vector<SchemaStep> SimGameKitSchema();
void AddSimGameKitRoutes(Router& router, ServerContext& context);

// The simulated VK (Vk.cpp) over that store (network "vk"), HTTPS only. Method
// errors are {"error":{"error_code":N,"error_msg":"..."}} with status 200: 5
// for an unknown or expired token, 100 for a missing parameter, 113 for a uid
// that is not a number.
//   GET /vk/method/getProfiles?uids=ID,..&fields=F,..[&access_token=T]  -> {"response":[{"uid":N,
//     "first_name","last_name" (the name split at its first blank), and of the fields asked "sex" (1
//     female, 2 male, 0 not given), "bdate", "country" (the account's number, when not 0), "photo",
//     "photo_medium", "photo_big" (when the account has a picture)}]}, in the order asked, unknown
//     ids left out; no uids: the token's account. A token is not needed; one given must be live.
//   GET /vk/method/friends.get?access_token=T[&uid=ID][&fields=F,..][&count=N][&offset=N]  -> the
//     friends of ID (the caller's) in id order, as ids or, with fields, as profiles
//   GET /vk/method/friends.getAppUsers?access_token=T  -> the caller's friends using the application
//   GET /vk/method/wall.post?owner_id=ID&access_token=T[&message=M][&attachments=A]  -> {"response":
//     {"post_id":N}}, kept as a post "wall"; 214 unless ID is the caller or a friend
//   GET /vk/method/photos.getWallUploadServer?access_token=T  -> {"response":{"upload_url":
//     https://HOST:PORT/vk/upload/wall/ID,"mid":ID}}
//   POST /vk/upload/wall/{id}  a multipart form of one file part named "photo" ended by its closing
//     delimiter -> {"server":101,"photo":"[{\"upload\":N}]","hash":H}, kept as a post "upload"
//     ("bytes", "sha256"); 400 {"error":"..."} for any other body
//   GET /vk/method/photos.saveWallPhoto?server=&photo=&hash=&uid=&access_token=T  -> {"response":[{"pid":N,
//     "id":"photo<ID>_<N>","owner_id":ID}]}, kept as a post "wall_photo"; 121 for a hash not of that
//     photo and the caller
//   GET /vk/oauth/authorize?client_id=APP&scope=P,..&redirect_uri=https://HOST:PORT/vk/blank.html&
//     display=..&response_type=token  -> the sign-in page (HTML), or, when the network's browser is
//     signed in for APP (the seed's "sign_ins"), 302 to
//     REDIRECT#access_token=T&expires_in=86400&user_id=ID with that address also as the body: a new
//     token live 86400 s on the server's clock, the account a user of APP holding the scope's
//     permissions; 400 {"error","error_description"} for another client, response type or redirect
//   POST /vk/oauth/authorize  the sign-in page's form (client_id, scope, redirect_uri as above):
//     "email" (an account's handle; a new account on first sign-in) -> 302 to REDIRECT with its new token
//     as above; "cancel" -> 302 to REDIRECT#error=access_denied&error_reason=user_denied&...
//   GET /vk/oauth/logout?client_id=APP  signs the browser out of APP -> a short page
//   GET /vk/blank.html  the empty page the sign-in redirects to
//   GET /vk/photos/{id}/{50|100|200}  the account's picture (the addresses the profiles name)
void AddVkRoutes(Router& router, ServerContext& context);

// The simulated Twitter (SimTwitter.cpp) over that store (network "twitter"),
// HTTPS only; a session is "Authorization: Bearer TOKEN"; errors are
// {"errors":[{"code","message"}]} (401 code 89 for an unknown or revoked token).
//   POST /simnet/twitter/oauth/request_token  form consumer_key -> {"oauth_token"} (live 15 min)
//   POST /simnet/twitter/oauth/access_token  form consumer_key, oauth_token (a request token of that
//     key), account (a handle; made on first sign-in) -> {"oauth_token","user_id","screen_name"}
//   GET  /simnet/twitter/account/verify_credentials -> the caller as a user
//   GET  /simnet/twitter/users/lookup?screen_name=A,B | user_id=1,2 -> [{"id","screen_name","name",
//     "profile_image_url"}] (the address empty without a picture), unknown ones left out
//   GET  /simnet/twitter/friends/ids?screen_name=S&cursor=-1 -> {"ids":[N,...],"next_cursor":0,...}
//   POST /simnet/twitter/statuses/update  form status -> {"id","text","user"}, kept as a post "status"
//   GET  /simnet/twitter/pictures/{id}  the account's picture
// Control: POST /simnet/twitter/revoke {"account":ID} removes the account's tokens -> {"revoked":N}
void AddSimTwitterRoutes(Router& router, ServerContext& context);

// The simulated Sina Weibo and Renren (SimWeiboRenren.cpp) over that store, networks "sinaweibo"
// and "renren", HTTPS only, "Authorization: Bearer TOKEN"; errors {"error_code","error","error_msg"}
// (401 for a token unknown or expired on the server's clock, 400 for a request the route refuses).
//   POST /simnet/sinaweibo/oauth2/authorize  form client_id, account -> {"access_token","expires_in"
//     (30 days),"uid"}; the account made on first sign-in, a user of the application
//   GET /simnet/sinaweibo/2/friendships/friends/ids.json[?uid=&cursor=&count=]  -> {"ids":[N..],
//     "next_cursor","previous_cursor","total_number"}: friends of uid (the caller's) in id order from
//     index cursor (0), count of them (500, at most 5000)
//   GET /simnet/sinaweibo/2/friendships/friends.json?uid=&cursor=&count=  -> {"users":[user..], the
//     same cursors} (count 50, at most 200); a user is {"id":N,"idstr","screen_name","name","gender"
//     ("m","f","n"),"profile_image_url" (.../picture/ID/50),"avatar_large" (.../picture/ID/180)}
//   GET /simnet/sinaweibo/2/users/show.json?uid=ID  -> the user; 400 without uid or for an unknown one
//   POST /simnet/sinaweibo/2/statuses/upload.json  form status, pic (the picture's bytes) -> {"id",
//     "idstr","text","user"}, kept as a post "upload" {"status","pic_bytes"}
//   GET /simnet/{sinaweibo|renren}/picture/{id}/{size}  the account's picture
//   POST /simnet/renren/connect/login  form api_key, account, scope -> {"access_token","expires_in",
//     "user":{"id","name","head_url","tiny_url"}}
//   POST /simnet/renren/restserver.do  form method and its parameters: "friends.getFriends" (page
//     from 1, pageSize; 0: all) -> {"friend_list":[{"user_id":N,"user_name","head_url","tiny_url"}]};
//     "app.getFriendsInApp" (app_id) -> {"friends_in_apps_list":[{"user_id":N}]} (friends using the
//     application); "profile.getInfo" (uid) -> the user; "like.addUser" (gid_str) -> {"result":1};
//     "share.publishLink" (title, url, desc, thumb_url, comment, page_id) -> {"share_id"}, kept as a
//     post "share"; another method 400
//   POST /simnet/renren/dialog/share  form link, title, comment, thumb, desc -> {"share_id"}, kept as
//     a post "share_dialog"
void AddSimWeiboRenrenRoutes(Router& router, ServerContext& context);

// The simulated Kakao (SimKakao.cpp) over that store, network "kakao", HTTPS only, "Authorization:
// Bearer TOKEN" on the v1 paths; answers carry "status" (0 good), errors {"status" (-1 refused, -401
// token), "error_msg"} (401 for a token unknown or expired on the server's clock, 400 for a request
// the route refuses). An application seeded with the field "client_secret" checks the secret.
//   POST /simnet/kakao/oauth/authorize  form client_id, redirect_uri, account -> {"redirect":
//     redirect_uri + "?code=CODE"} (the code lives 10 minutes, once); the account made on first
//     sign-in, a user of the application
//   POST /simnet/kakao/oauth/token  form grant_type "authorization_code" (code) or "refresh_token"
//     (refresh_token), client_id, client_secret -> {"access_token" (12 hours),"refresh_token"
//     (30 days, replaced by each refresh),"expires_in"}
//   GET  /simnet/kakao/v1/user/me  -> {"status":0,"user_id","nickname","profile_image_url"
//     (.../picture/ID, "" without a picture)}
//   POST /simnet/kakao/v1/user/logout  -> {"status":0}; the token is forgotten
//   GET  /simnet/kakao/v1/friends  -> {"status":0,"friends_info":[friend..] (friends not using the
//     application),"app_friends_info":[friend..]}, a friend as the user above without "status"
//   POST /simnet/kakao/v1/story/post  form image (the picture's bytes), meta (a JSON array of
//     {"os","executeurl"}) -> {"status":0,"id"}, kept as a post "story" {"meta","image_bytes"}
//   POST /simnet/kakao/v1/messages/link  form receiver_id (a friend), message, execute_url ->
//     {"status":0,"id"}, kept as an application request with its one recipient
//   GET  /simnet/kakao/picture/{id}  the account's picture
void AddSimKakaoRoutes(Router& router, ServerContext& context);

// The device store's receipts (StoreReceipts.cpp). No schema steps.
// Control:
//   POST /store/receipt  the body is a receipt's bytes -> {"check":"valid"|"forged"|"unreadable"}, with
//     "transaction_id", "product_id", "quantity" and "date" unless unreadable (checked with the store key)
void AddStoreReceiptRoutes(Router& router, ServerContext& context);

}  // namespace larkserver
