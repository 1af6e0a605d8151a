#!/usr/bin/env bash
# Builds the libFuzzer targets of every reader of outside content with clang
# in build-fuzz/ (the g++ test build is not involved), seeds each corpus with
# files larktool makes from the descriptions in scripts/fuzz-seeds/, and runs
# the targets one after the other. Crashes are kept as build-fuzz/artifacts/
# TARGET-crash-*; the log of each run is build-fuzz/logs/TARGET.log.
#
# Usage: scripts/fuzz.sh [--each] [--jobs N] [SECONDS] [TARGET...]
#   SECONDS   time shared equally by the targets run (default 300); with
#             --each, the time of every target
#   TARGET    any name of the table BINARY below, where each target's
#             reader is said (default: all of them)
#   --jobs N  libFuzzer jobs per target (default 1)
# The build uses LARK_FUZZ_BUILD_JOBS parallel jobs (default 3). Exits 1 when
# a target found a crash or ran no input, 2 when there is no target to run.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz.sh needs clang and libFuzzer: scripts/install-deps.sh (clang libclang-rt-14-dev)" >&2
  exit 1
fi

EACH=0
JOBS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --each) EACH=1; shift ;;
    --jobs) JOBS=$2; shift 2 ;;
    *) break ;;
  esac
done
RUN_SECONDS=${1:-300}
shift || true

# target name, binary under build-fuzz/, larktool verb that makes its seed
declare -A BINARY=(
  # The engine's and the game's file formats and the sound decoders.
  [stream]=master_libs/Kesto/fuzz/kesto_stream_fuzz
  [sprite]=master_libs/Kesto/fuzz/kesto_sprite_fuzz
  [animation]=master_libs/Kesto/fuzz/kesto_animation_fuzz
  [model]=master_libs/Kesto/fuzz/kesto_modelfile_fuzz
  [pvr]=renderer/fuzz/renderer_pvr_fuzz
  [recorddb]=datarecords/tamsa/fuzz/tamsa_recorddb_fuzz
  [scene]=datarecords/tamsa/fuzz/tamsa_scene_fuzz
  [entity]=datarecords/entities/entity_record_fuzzer
  [packlist]=game/online/fuzz/game_packlist_fuzz
  [questfeed]=game/quests/fuzz/game_questfeed_fuzz
  [layout]=game/gui/format/fuzz/game_layout_fuzz
  [tilemap]=game/map/format/fuzz/game_tilemap_fuzz
  [groundmap]=game/map/fuzz/game_groundmap_fuzz
  [wav]=lib/aurik/src/fuzz/aurik_wav_fuzz
  [vorbis]=lib/aurik/src/fuzz/aurik_vorbis_fuzz
  [musepack]=lib/aurik/src/fuzz/aurik_musepack_fuzz
  # The web tools' readers.
  [headers]=webtools/fuzz/ovwebtools_headers_fuzz
  [json]=webtools/fuzz/ovwebtools_json_fuzz
  [base64]=webtools/fuzz/ovwebtools_base64_fuzz
  [urldecode]=webtools/fuzz/ovwebtools_urldecode_fuzz
  [xxtea]=webtools/fuzz/ovwebtools_xxtea_fuzz
  # The file download's slot choice.
  [vonderslot]=webtools/fuzz/ovwebtools_vonderslot_fuzz
  # The online client: its bootstrap and locate answers, items, dates, the
  # enciphered identity texts and property-list data, an authorization
  # answer, the scopes a token is asked for, a fetch of messages read as
  # message records, the assets service's hash, size and coupon batch
  # answers, the cached profile text and the profile's field filter,
  # account records with the distinct-accounts and conflicts reports over
  # them, the marketing actions' configuration, action-data file and popup
  # list, the configuration cache's index and a configuration's sections,
  # and the social graph's answers in both styles.
  [bootstrap]=lib/zephra/source/fuzz/zephra_bootstrap_fuzz
  [locate]=lib/zephra/source/fuzz/zephra_locate_fuzz
  [messages]=lib/zephra/source/fuzz/zephra_messages_fuzz
  [httpdate]=lib/zephra/source/fuzz/zephra_httpdate_fuzz
  [storedtext]=lib/zephra/source/fuzz/zephra_storedtext_fuzz
  [propertylist]=lib/zephra/source/fuzz/zephra_propertylist_fuzz
  [authanswer]=lib/zephra/source/fuzz/zephra_authanswer_fuzz
  [scopemerge]=lib/zephra/source/fuzz/zephra_scopemerge_fuzz
  [messageitems]=lib/zephra/source/fuzz/zephra_messageitems_fuzz
  [assethash]=lib/zephra/source/fuzz/zephra_assethash_fuzz
  [assetsize]=lib/zephra/source/fuzz/zephra_assetsize_fuzz
  [couponcodes]=lib/zephra/source/fuzz/zephra_couponcodes_fuzz
  [profiletext]=lib/zephra/source/fuzz/zephra_profiletext_fuzz
  [profilefilter]=lib/zephra/source/fuzz/zephra_profilefilter_fuzz
  [accountrecords]=lib/zephra/source/fuzz/zephra_accountrecords_fuzz
  [crmactions]=lib/zephra/source/fuzz/zephra_crmactions_fuzz
  [crmactiondata]=lib/zephra/source/fuzz/zephra_crmactiondata_fuzz
  [crmpopuplist]=lib/zephra/source/fuzz/zephra_crmpopuplist_fuzz
  [configtable]=lib/zephra/source/fuzz/zephra_configtable_fuzz
  [configsections]=lib/zephra/source/fuzz/zephra_configsections_fuzz
  [socialanswer]=lib/zephra/source/fuzz/zephra_socialanswer_fuzz
  # The tracking client's state files, event records and event configuration.
  [timedata]=lib/ovot/src/fuzz/ovot_timedata_fuzz
  [sessioninfo]=lib/ovot/src/fuzz/ovot_sessioninfo_fuzz
  [markers]=lib/ovot/src/fuzz/ovot_markers_fuzz
  [records]=lib/ovot/src/fuzz/ovot_records_fuzz
  [eventparams]=lib/ovot/src/fuzz/ovot_eventparams_fuzz
  # larkserver's query and form decoder, its script reader and its community request texts.
  [serverquery]=server/fuzz/larkserver_query_fuzz
  [serverscript]=server/fuzz/larkserver_script_fuzz
  [servercommunitytext]=server/fuzz/larkserver_communitytext_fuzz
  # The purchase library's records, rule sets and store items, its partner
  # services' bootstrap, locate and asset metadata answers, the e-commerce
  # partner's replies; the offline catalogue's sealed file and reader; the
  # simulated device store's product table and state
  # file.
  [iaprecords]=iap/fuzz/iap_records_fuzz
  [iapruleset]=iap/fuzz/iap_ruleset_fuzz
  [iapstoreitems]=iap/fuzz/iap_storeitems_fuzz
  [iapconfirm]=iap/fuzz/iap_confirmation_fuzz
  [iapbootstrap]=iap/fuzz/iap_bootstrap_fuzz
  [iaplocate]=iap/fuzz/iap_locate_fuzz
  [iapmetadata]=iap/fuzz/iap_metadata_fuzz
  [iapecomm]=iap/fuzz/iap_ecommreply_fuzz
  [envelope]=iap/oi/fuzz/iap_oi_envelope_fuzz
  [offlinecatalogue]=iap/oi/fuzz/iap_oi_catalogue_fuzz
  [storeproducts]=platform/devicestore/fuzz/lark_platform_storeproducts_fuzz
  [storestate]=platform/devicestore/fuzz/lark_platform_storestate_fuzz
  # The social library's configuration, request parameters, the community
  # configuration's reply and the community settings files.
  [snsconfig]=lib/ovsociallib/src/fuzz/ovsociallib_snsconfig_fuzz
  [paramstream]=lib/ovsociallib/src/fuzz/ovsociallib_paramstream_fuzz
  [communityreply]=lib/ovsociallib/src/fuzz/ovsociallib_configreply_fuzz
  [oconfbar]=lib/ovsociallib/src/fuzz/ovsociallib_oconf_fuzz
  [serverconfigsav]=lib/ovsociallib/src/fuzz/ovsociallib_savedconfig_fuzz
  # The Facebook replies' nine parsers and a web dialog's result query.
  [facebookreplies]=lib/ovsociallib/src/fuzz/ovsociallib_facebookreplies_fuzz
  [dialogquery]=lib/ovsociallib/src/fuzz/ovsociallib_dialogquery_fuzz
  # The Game Center token from a key store text and from a match's data.
  [gamecentertoken]=lib/ovsociallib/src/fuzz/ovsociallib_gamecentertoken_fuzz
  # The VK components' answer routing, profile, friends and wall photo parsers,
  # and the login screen's redirect-address reader.
  [vkreplies]=lib/ovsociallib/src/fuzz/ovsociallib_vkreplies_fuzz
  # The Twitter friend ids' and user information's readers (byte 0 picks,
  # see TwitterRepliesFuzz.cpp), and the address book's "contacts.json".
  [twitterreplies]=lib/ovsociallib/src/fuzz/ovsociallib_twitterreplies_fuzz
  [contacts]=lib/ovsociallib/src/fuzz/ovsociallib_contacts_fuzz
  # The Sina Weibo and Renren answer handlers.
  [weiborenrenreplies]=lib/ovsociallib/src/fuzz/ovsociallib_weiborenrenreplies_fuzz
  # The community service's news: the small XML reader and the RSS reader;
  # the reply hooks of its login, leaderboard, message, user and friend-list
  # components.
  [xml]=lib/ovsociallib/src/fuzz/ovsociallib_xml_fuzz
  [rss]=lib/ovsociallib/src/fuzz/ovsociallib_rss_fuzz
  [communitylogin]=lib/ovsociallib/src/fuzz/ovsociallib_loginreply_fuzz
  [communityleaderboard]=lib/ovsociallib/src/fuzz/ovsociallib_leaderboardreply_fuzz
  [communitymessage]=lib/ovsociallib/src/fuzz/ovsociallib_messagereply_fuzz
  [communityuser]=lib/ovsociallib/src/fuzz/ovsociallib_userreply_fuzz
  [communityfriend]=lib/ovsociallib/src/fuzz/ovsociallib_friendreply_fuzz
  # The community client's reply chain: a reply through a component into the
  # client while a request of each kind is active.
  [communityclient]=lib/ovsociallib/src/fuzz/ovsociallib_clientreply_fuzz
)
# The player save blocks, one target each, seeded from save-blocks.json.
SAVE_BLOCKS=(gameplayer collectiondata inventorydata petfooddata achievementdata giftdata friends
  trackingeventsdata unlockedtoys questdata externalquestdata)
for b in "${SAVE_BLOCKS[@]}"; do BINARY[$b]=game/player/fuzz/game_block_${b}_fuzz; done
mapfile -t ALL < <(printf '%s\n' "${!BINARY[@]}" | sort)
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=("${ALL[@]}"); fi
if [ ${#TARGETS[@]} -eq 0 ]; then
  echo "fuzz.sh: no target to run" >&2
  exit 2
fi
for t in "${TARGETS[@]}"; do
  if [ -z "${BINARY[$t]:-}" ]; then
    echo "fuzz.sh: unknown target '$t' (targets: ${ALL[*]})" >&2
    exit 2
  fi
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DLARK_FUZZ=ON -DLARK_BUILD_TESTS=OFF >/dev/null
build_targets=(larktool aurik_test_sounds)
for t in "${TARGETS[@]}"; do build_targets+=("$(basename "${BINARY[$t]}")"); done
cmake --build build-fuzz -j "${LARK_FUZZ_BUILD_JOBS:-3}" --target "${build_targets[@]}"

larktool=$PWD/build-fuzz/tools/larktool/larktool
seeds=$PWD/build-fuzz/seeds
mkdir -p "$seeds" build-fuzz/logs build-fuzz/artifacts

# The first corpus of a target: files larktool writes from the readable seeds.
seed() {
  local target=$1 corpus=$2
  local src=scripts/fuzz-seeds
  case "$target" in
    stream)
      mkdir -p "$seeds/src/Sub"
      printf 'hello stored entry\n' > "$seeds/src/a.txt"
      for i in $(seq 1 40); do echo "row $i of a table that packs well"; done > "$seeds/src/Sub/Table.CSV"
      printf '\x5d\x00\x00' > "$seeds/src/three"
      ( cd "$seeds" &&
        "$larktool" lib create "$corpus/stored.lib" src/a.txt src/Sub/Table.CSV src/three &&
        "$larktool" lib create "$corpus/packed.lib" --lzma src/a.txt src/Sub/Table.CSV &&
        "$larktool" lzma pack src/Sub/Table.CSV "$corpus/table.lzma" ) ;;
    sprite) "$larktool" sprite build "$src/sprite.json" "$corpus/seed.bsprite" ;;
    animation) "$larktool" anim build "$src/anim.json" "$corpus/seed.anim" ;;
    model) "$larktool" model build "$src/model.json" "$corpus/seed.model" ;;
    pvr)
      # A 4 x 4 picture as a binary PPM, which the tool's image reader takes.
      { printf 'P6\n4 4\n255\n'; for i in $(seq 1 16); do printf '\x10\x80\xf0'; done; } > "$seeds/seed.ppm"
      cp "$src/pvr.json" "$seeds/pvr.json"
      "$larktool" pvr build "$seeds/pvr.json" "$corpus/seed.pvr" ;;
    recorddb) "$larktool" db build "$src/db.json" "$corpus/seed.db" --plain ;;
    scene) "$larktool" tamsa build "$src/tamsa.json" "$corpus/seed.tamsa" ;;
    entity) "$larktool" entity build "$src/entity.json" "$corpus/seed.records" ;;
    packlist) "$larktool" packs build "$src/packs.json" "$corpus/seed.dat" ;;
    questfeed) cp "$src"/questfeed.xml "$src"/questfile.xml "$corpus/" ;;
    layout) "$larktool" layout build "$src/layout.json" "$corpus/seed.layers" ;;
    tilemap)
      "$larktool" tilemap build "$src/tilemap.json" "$corpus/seed.tlmap" &&
        "$larktool" tilemap build "$src/tilemask.json" "$corpus/seed.bin" ;;
    groundmap) "$larktool" tilemap build "$src/tilemap.json" "$corpus/seed.tlmap" ;;
    # The sound decoders start from the tests' generated tone in their format,
    # and from headers with impossible format fields: a WAVE file of no
    # channels and block size 0 (and one with rate 0 too), a Vorbis tone whose
    # identification header says no channels.
    wav)
      cp build-fuzz/lib/aurik/src/testsounds/tone.wav "$corpus/"
      printf 'RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00\x40\x1f\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00data\x04\x00\x00\x00\x01\x02\x03\x04' \
        > "$corpus/no-channels.wav"
      printf 'RIFF\x28\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x10\x00data\x04\x00\x00\x00\x01\x02\x03\x04' \
        > "$corpus/no-rate.wav" ;;
    vorbis)
      cp build-fuzz/lib/aurik/src/testsounds/tone.ogg "$corpus/"
      # The channel count is byte 39: after the 28-byte page header, the packet type, "vorbis" and the version.
      { head -c 39 build-fuzz/lib/aurik/src/testsounds/tone.ogg; printf '\x00';
        tail -c +41 build-fuzz/lib/aurik/src/testsounds/tone.ogg; } > "$corpus/no-channels.ogg" ;;
    musepack) cp build-fuzz/lib/aurik/src/testsounds/tone.mpc "$corpus/" ;;
    # Answer heads as libcurl hands them over, one line each.
    headers) cp "$src"/headers-*.txt "$corpus/" ;;
    # The web tools' decoders start from readable texts.
    json) cp "$src/webtools-answer.json" "$corpus/" ;;
    base64) cp "$src/webtools-base64.txt" "$corpus/" ;;
    urldecode) cp "$src/webtools-url.txt" "$corpus/" ;;
    xxtea)
      # A key of 16 bytes, then the 16-byte text the vectors encipher.
      printf '0123456789abcdef%s' 'sixteen byte txt' > "$corpus/seed.bin" ;;
    # Outcomes: a 206 with its headers, a 301 with Location, a cut after 7 bytes.
    vonderslot)
      printf '\x00\x00\xce\x01\x00\x04Content-Range: bytes 0-3/10\nETag: "e"' > "$corpus/partial.bin"
      printf '\x00\x01\x2d\x00\x00\x00\x00\x00Location: https://127.0.0.1/next' > "$corpus/redirect.bin"
      printf '\x06\x00\xc8\x02\x00\x00\x00\x07' > "$corpus/cut.bin" ;;
    # The online client's answers: a bootstrap answer, a located address,
    # items, a date.
    bootstrap) printf '{"quorrel":"https://127.0.0.1:8443","auth":"127.0.0.1:8443" /* kept */}' > "$corpus/seed.json" ;;
    locate) printf '127.0.0.1:8443' > "$corpus/seed.txt" ;;
    messages) printf '[{"id":1,"text":"a"},{"id":2,"list":[1,2.5,null,true]}]' > "$corpus/seed.json" ;;
    httpdate) printf 'Sun, 06 Nov 1994 08:49:37 GMT' > "$corpus/seed.txt" ;;
    # Texts of a user name's 16 bytes and a password's 8.
    storedtext)
      printf 'c2l4dGVlbiBieXRlcyBvaw==' > "$corpus/seed16.txt"
      printf 'YWJjZCAgICA=' > "$corpus/seed8.txt" ;;
    propertylist) printf '<00112233 44556677 8899aabb ccddeeff>' > "$corpus/seed.txt" ;;
    # The password grant's answer; a record's active and expired scopes, then the scopes asked.
    authanswer) printf '{"access_token":"0a1b","token_type":"bearer","refresh_token":"2c3d","expires_in":28800,"approvals":{"mail":true}}' > "$corpus/seed.json" ;;
    scopemerge) printf 'social storage\nauth_credential\nstorage  feeds auth_credential' > "$corpus/seed.txt" ;;
    # A fetch of a gift and a customer-care message, one parameter named like a text.
    messageitems) printf '[{"from":"iphone:ABEi","from_name":"Mossy","to":"facebook:1234","reply_to":"iphone:ABEi","body":"{\\n   \\"gifts\\" : []\\n}\\n","id":"1","date":"Sun, 06 Nov 1994 08:49:37 GMT","type":"gift","BMLV":"7"},{"from":"customercare","body":"b","label":"L","to":7,"n":null}]' > "$corpus/seed.json" ;;
    # The assets service's answers as larkserver writes them.
    assethash) printf '{"hash":"0123456789ABCDEF0123456789ABCDEF"}' > "$corpus/seed.json" ;;
    assetsize) printf '{"size":65536}' > "$corpus/seed.json" ;;
    couponcodes) printf 'K7QX2M9A\nZP4HW8RT\r\nAB-12\n' > "$corpus/seed.txt" ;;
    # Cached profile texts under the default key ({"total_playtime":0} and a
    # fuller one) and a profile's JSON text.
    profiletext)
      printf 'ywlWJXB7/0GpvaaXCdqy2D2PvqKzMPbPYEAEVw==' > "$corpus/created.txt"
      printf '0O1nG1geWnnjHsfo4BMhIOaGwaUm+BySvmuGBaLMvnxV1C9ZFFzgxY6hbXI9SepgIET/l/tClbsra8Uax3k52cjU/2cGz4/35QV7tx8xI1UzhZ6BkmDUK49+UkxongT/v6ky53DB7ofG8k1ZB0t8VWWaxDq6+NY2wFcOGFAnaGhugAYk60H/oIgtnXsY23RBddoJug==' > "$corpus/fuller.txt"
      printf '{"level":5,"_seen":"x","country":7,"pet":[1,2.5,null,true]}' > "$corpus/profile.json" ;;
    # A merge of each kind of member against the default profile.
    profilefilter) printf '{"level":5,"_seen":"x","pet":1,"country":7,"inventory":[],"devices":{},"xp":3e9,"language":true,"":1}' > "$corpus/seed.json" ;;
    # Logged-in credentials, then the records fetched: texts, objects, one incomplete.
    accountrecords)
      printf 'facebook:1 iphone:ABEi google:cy\n{"credentials":["facebook:1",{"type":"iphone","username":"ABEi"}]}\n{"credentials":[{"type":"google","username":"cy"},{"x":1},"facebook:2"]}' > "$corpus/seed.txt" ;;
    # A configuration with each kind of action, limits and conditions; the
    # two files as the manager writes them.
    crmactions) printf '{"tags":["spring",1,"vip"],"pointcut_actions":[{"id":"p","type":"popup","frequency":1.0,"popup_id":"sale","limit":[{"max":2,"interval":60}],"pointcuts":[{"name":"level_up","conditions":["level > 5","vip == true"]},{"name":"launch"}]},{"id":"t","type":"ad_non_game_popups","frequency":0.5,"tags":["a",true],"pointcuts":[{"name":"pause"}]},{"id":"n","type":"ad_3rd_party","frequency":1.0,"tags":["x"],"pointcuts":[{"name":"pause"}]},{"id":"g","type":"give_object","frequency":1.0,"item":"gem","quantity":3,"pointcuts":[{"name":"enter_section","conditions":["section == social"]}]},{"id":"u","type":"launch_url","frequency":1.0,"url":"https://127.0.0.1/x","pointcuts":[{"name":"pause"}]},{"id":"s","type":"launch_store","frequency":1.0,"pointcuts":[{"name":"pause"}]},{"id":"l","type":"log_event","frequency":1.0,"limit":[{"max":-1,"interval":-1}],"pointcuts":[{"name":"pause"}]}],"level":6,"vip":true,"section":"social","first_time":false,"resumed":true}' > "$corpus/seed.json" ;;
    crmactiondata) printf '{\n\t"data" : \n\t[\n\t\t{\n\t\t\t"id" : "a",\n\t\t\t"impressions" : [ 1700000000, 1.9, "x" ]\n\t\t},\n\t\t{ "impressions" : [ 5 ] } // every action\n\t],\n\t"tags" : "spring, vip"\n}\n' > "$corpus/seed.json" ;;
    crmpopuplist) printf 'sale\ntags_winter-vip\n\nlast' > "$corpus/seed.txt" ;;
    # A group list (byte 9: operation 4020) and a wall as larkserver writes them.
    socialanswer)
      printf '\x09[{"id":"g1","name":"Knights","member_limit":20,"fields":{"motto":"we ride"}}]' > "$corpus/groups.bin"
      printf '\x11[{"id":"a1","author":"facebook:42","text":"hi","votes":1}]' > "$corpus/wall.bin" ;;
    # The state files in their own sizes: 28 and 16, 12, 21 and 9 bytes.
    timedata)
      printf '\x10\x27\0\0\0\0\0\0\x80\x96\x98\x00\x05\0\0\0\0\0\0\0\x10\x27\0\0\0\0\0\0' > "$corpus/seed28.bin"
      printf '\x10\x27\0\0\x80\x96\x98\x00\x05\0\0\0\x10\x27\0\0' > "$corpus/seed16.bin" ;;
    sessioninfo) printf '\x03\0\0\0\x10\x27\0\0\0\0\0\0' > "$corpus/seed.bin" ;;
    markers)
      printf '\x07\0\0\0\x01\xe8\x03\0\0\x20\0\0\0\x20\0\0\0\x20\0\0\0' > "$corpus/seed21.bin"
      printf '\x07\0\0\0\x01\xe8\x03\0\0' > "$corpus/seed9.bin" ;;
    # Two event records (a plain event and a batched one with its count),
    # framed with their sizes and checksums; a configuration with a comment.
    records)
      python3 - "$corpus/seed.dat" <<'PY'
import struct, sys, zlib
def varint(n):
    n &= (1 << 64) - 1
    out = bytearray()
    while True:
        out.append((n & 0x7F) | (0x80 if n > 0x7F else 0))
        n >>= 7
        if not n:
            return bytes(out)
def field(number, kind, payload):
    return varint(number << 3 | kind) + (varint(len(payload)) + payload if kind == 2 else payload)
def event(type_, token, params):
    body = field(1, 0, varint(type_)) + field(2, 0, varint(token)) + field(3, 0, varint(1700000000))
    body += field(4, 0, varint(0)) + field(5, 0, varint(2)) + field(6, 0, varint(60)) + field(7, 2, b"1.0.0")
    for p in params:
        body += field(8, 2, p)
    return body + field(9, 0, varint(1)) + field(10, 0, varint(1))
def record(message):
    return struct.pack("<iI", len(message), zlib.crc32(message)) + message
plain = event(7, 1, [field(1, 2, b"z"), field(2, 0, varint(-1))])
batched = event(9, 2, [field(2, 0, varint(5)), field(2, 0, varint(1)), field(2, 0, varint(11))])
open(sys.argv[1], "wb").write(record(plain) + record(batched))
PY
      ;;
    eventparams)
      printf '{"events": {/* kept */ "7": {"name": "plain", "params": [{"p": "zeta"}, {"p": "alpha"}]}, "9": {"name": "batched", "batch_size": 5, "prio": 1, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]}, "3": {"name": "off", "dis": true, "params": []}}}' > "$corpus/seed.json" ;;
    # A form body as a client sends it, and a script as a test writes it.
    serverquery) printf 'a=1&b=x%%20y+z&c&token=s%%00&=v' > "$corpus/seed.form" ;;
    serverscript) printf '{"listener":"https","method":"GET","path":"/locate*","match":{"service":"auth"},"times":2,"status":503,"headers":{"Retry-After":"1"},"body":"busy","delay_ms":5,"cut_after":3}' > "$corpus/seed.json" ;;
    # The purchase records: the first byte picks the record (0 billing method,
    # 2 transaction, 5 catalogue item, 6 transaction with its item).
    iaprecords)
      printf '\x00{"type":"ios","name":"apple","currency":"EUR","currency_symbol":"\xe2\x82\xac","price":0.99,"display_price":"0,99 \xe2\x82\xac","content_id":"x"}' > "$corpus/method.json"
      printf '\x02{"payment_state":1,"transaction_state":1,"process_count":2,"timestamp":"1700000000","receipt":"r"}' > "$corpus/transaction.json"
      printf '\x06{"transaction_state":1,"item":{"item":"gems","name":"G","description":"d","quantity":1,"icon":"g.png","billing_methods":[{"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1"}]}}' > "$corpus/bought.json" ;;
    iapruleset) printf '{"name":"store","rules":[{"name":"buy","actions":[{"service":"device","request":"buy"},{"service":"partner","request":"check"}]}]}' > "$corpus/seed.json" ;;
    iapstoreitems) printf '{"promotion":{"end_date":"2026-12-31","description":"w"},"items":[{"entry_id":"e","item":"gems","name":"G","description":"d","quantity":120,"replaced_quantity":100,"icon":"g.png","hidden":false,"billing_methods":[{"type":"ios","name":"a","currency":"USD","currency_symbol":"$","price":1,"display_price":"$1","replaced_price":2,"replaced_display_price":"$2"}]}]}' > "$corpus/seed.json" ;;
    # A plain confirmation (first byte even) and a partner one (odd).
    iapconfirm)
      printf '\x00{"version":1,"items":[{"id":"a","price_promo":{"USD":2}},{"id":"x"},{"id":"b","billing_methods":[{"t":1}]}]}' > "$corpus/plain.json"
      printf '\x01{"prices":[{"item":"g","billing_methods":[{"type":"ios","name":"ios","currency":"USD","currency_symbol":"$","price":0.99,"display_price":"$0.99","content_id":"a","replaced_content_id":"b","replaced_price":5,"replaced_display_price":"$5"}]}]}' > "$corpus/partner.json" ;;
    # The partner answers after their status byte (0: 200): a bootstrap
    # answer, a located address; a metadata answer as larkserver writes it.
    iapbootstrap) printf '\x00{"quorrel":"https://127.0.0.1:20443","asset":"127.0.0.1:20443"}' > "$corpus/seed.json" ;;
    iaplocate) printf '\x01127.0.0.1:20443' > "$corpus/seed.txt" ;;
    iapmetadata) printf '{"hash":"0123456789ABCDEF0123456789ABCDEF"}' > "$corpus/seed.json" ;;
    # Status byte, kind byte, then the body: an acceptance, error details.
    iapecomm)
      printf '\x00\x00{"status":"1"}' > "$corpus/accepted.json"
      printf '\x04\x01{"code":12,"code_str":"receipt_used","message":"m","next_transaction_time":"t","seconds_before_next_transaction":5}' > "$corpus/details.json" ;;
    # The simulated store's product table, and its state as records (one a
    # line, fields split by tabs: what the target reads when the bytes are
    # no state file).
    storeproducts) printf '{"products":[{"id":"gems_100","title":"100 gems","description":"A bag","price":0.99,"currency_code":"USD","currency_symbol":"$","locale":"en_US","formatted_price":"$0.99"},{"id":"castle","price":4.99,"non_consumable":true}]}' > "$corpus/seed.json" ;;
    storestate) printf 'transaction\t1001\t1\t1\tgems_100\t2\t1367431449\t{"date":1367431449}\t0\t\ntransaction\t1002\t2\t1\tcastle\t1\t1367431449\t\t2\tCancelled\npurchase\tcastle\t1' > "$corpus/seed.txt" ;;
    # The shipped social configuration, and a FRIENDS request's parameters.
    snsconfig)
      printf '{"snsConfig":{"iPhone":{"Test":{},"VK":{"appID":"v"},"Twitter":{"apiKey":""}},"Android":{"GameAPI":{}}}}' \
        > "$corpus/seed.json" ;;
    paramstream) printf '\x02\0\0\0\x03\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\0\0\x02\0id' > "$corpus/seed.bin" ;;
    # The community service: a configuration answer after its head byte
    # (0 success, 1 error, 2 error 101), the shipped settings, a saved
    # configuration, an encoded request text.
    communityreply)
      printf '\x00VonderURL|https://127.0.0.1:20443/ope/community|type|1|VonderPHPVerNo|1|latest|1.0.0a|configured|1|' > "$corpus/success.txt"
      printf '\x02latest|2.0.0|min|1.5.0|' > "$corpus/old.txt" ;;
    oconfbar) printf 'OGI:41527\r\nGameVer: 1.0.0a\nCAFilePath:\n' > "$corpus/seed.txt" ;;
    serverconfigsav)
      printf 'GameVer: 1.0.0a\r\nOGI: 41527\r\nDate: 126-182\r\ntype: 1\r\nlatest: 1.0.0a\r\nVonderURL: https://127.0.0.1:20443/ope/community\r\nVonderPHPVerNo: 1\r\n' > "$corpus/seed.txt" ;;
    # The Facebook replies: an FQL row list, a Graph data list, an object
    # keyed by id, the wrapped plain true; a dialog's result query.
    facebookreplies)
      printf '[{"uid":12345678901234567,"name":"Ann","sex":"female","profile_update_time":1700000000,"pic":{"data":{"url":"https://p/1"}}}]' > "$corpus/rows.json"
      printf '{"data":[{"score":120,"user":{"name":"Bob","id":"2"},"application":{"name":"L","id":"7"}},{"id":"9","from":{"id":"1","name":"A"},"publish_time":"t","application":{"id":"7","name":"L"},"data":{"achievement":{"id":"a","url":"u","type":"game.achievement","title":"T"}},"likes":{"count":1},"comments":{"count":0}}]}' > "$corpus/data.json"
      printf '{"1":{"id":"1","name":"Ann","picture":{"data":{"url":"https://p/1"}}},"picture":"https://p/x"}' > "$corpus/ids.json"
      printf '{"FACEBOOK_NON_JSON_RESULT":true}' > "$corpus/true.json" ;;
    # The VK answers: byte 0 picks the call (0 name, 1 avatar, 2 user names,
    # 3 user data, 5 login, 6 logout, 7 all friends, 8 friends playing, 9 not
    # playing, 10 friends data), byte 1 the flags (see VkRepliesFuzz.cpp).
    vkreplies)
      printf '\x03\x03{"response":[{"uid":11,"first_name":"Ann","last_name":"Lee","sex":1,"photo":"https://p/1"},{"uid":"x"}]}' > "$corpus/data.json"
      printf '\x01\x09{"response":[{"uid":11,"photo_medium":"https://p/m"}]}' > "$corpus/avatar.json"
      printf '\x02\x01{"error":{"error_code":5,"error_msg":"Terror"}}' > "$corpus/error.json"
      printf '\x05\x00https://h/vk/blank.html#access_token=a&expires_in=1&user_id=11' > "$corpus/login.txt"
      printf '\x08\x05{"response":[12,23,123,"x"]}' > "$corpus/friends.json"
      printf '\x0a\x01{"response":[{"uid":12,"first_name":"Dee"},{"uid":12}]}' > "$corpus/friendsdata.json"
      printf '\x0b\x01{"response":[{"pid":3,"id":"photo11_3"}]}' > "$corpus/savedphoto.json"
      printf '\x0c\x01{"response":{"upload_url":"https://h/vk/upload/wall/11"}}' > "$corpus/uploadaddress.json"
      printf '\x0d\x01{"server":101,"photo":"[{\\"upload\\":1}]","hash":"ab"}' > "$corpus/uploadanswer.json"
      printf '\x0e\x00https://h/vk/blank.html#expires_in=86400&user_id=11&access_token=a' > "$corpus/redirect.txt" ;;
    twitterreplies)
      printf '\x00{"ids":[22,"23",12345678901234567],"next_cursor":0}' > "$corpus/ids.json"
      printf '\x01[{"id":"21","name":"Ann Lee","profile_image_url":"https://h/p/21"},{"id":22},7]' > "$corpus/users.json" ;;
    contacts)
      printf '{"people":[{"first_name":"Anna","emails":["a@x","b"],"phones":["(12) 3-45 6"]},{"last_name":"Lee"},null]}' > "$corpus/contacts.json" ;;
    # The Sina Weibo and Renren answers: byte 0 the network and request type,
    # byte 1 the flags (see WeiboRenrenRepliesFuzz.cpp).
    weiborenrenreplies)
      printf '\x02\x04{"ids":[1,2,"x",1.5]}' > "$corpus/weibofriends.json"
      printf '\x04\x05{"users":[{"idstr":"5","name":"A","gender":"f","profile_image_url":"https://p/1"}]}' > "$corpus/weibodata.json"
      printf '\x0c\x02{"avatar_large":"https://p/2","profile_image_url":7}' > "$corpus/weiboavatar.json"
      printf '\x03\x00{"friend_list":[{"id":12},{"user_id":"34"},5,{"user_id":12345678901234567}]}' > "$corpus/renrenfriends.json"
      printf '\x07\x01{"user_id":12,"user_name":"Bo","head_url":"https://p/3"}' > "$corpus/renrenuser.json"
      printf '\x01\x08{"error_code":2,"error_msg":"nope"}' > "$corpus/failure.json" ;;
    dialogquery) printf 'request=123&to%%5B0%%5D=5&to%%5B1%%5D=7&x=a%%20b' > "$corpus/seed.txt" ;;
    gamecentertoken)
      printf 'OrvelleMatchSocial = G:1_00ff' > "$corpus/marked.txt"
      printf 'x OrvelleMatchSocial = ' > "$corpus/inside.txt" ;;
    # The community's news feeds, and its components' replies: byte 0 picks
    # the function (the component's list, see CommunityFuzz.h), byte 2 the
    # hook (even success, odd error; the leaderboard's bit 2 asks for the
    # extra column).
    xml|rss)
      printf '<?xml version="1.0"?><!-- news --><rss a="1" b=\x27x\x27><channel><title>Town</title><link>https://n/</link><item><id>1</id><title>Fair</title><fileSize> 20 </fileSize></item><item/></channel></rss>' > "$corpus/seed.xml" ;;
    communitylogin)
      printf '\x01\x00\x00u|ann|t|5|un|77|n|Ann|tk|tok|tke|2|sid|s1|' > "$corpus/login.txt"
      printf '\x01\x00\x01206|Banned|Until May|' > "$corpus/blocked.txt"
      printf '\x04\x00\x00host|2195|env|7|a|b|c|' > "$corpus/push.txt"
      printf '\x05\x00\x001^2^x|3^4^y' > "$corpus/triples.txt" ;;
    communityleaderboard)
      printf '\x04\x00\x00y|3|me|900|1|ann|1200|2|bob|1100|3|me|900|' > "$corpus/ranks.txt"
      printf '\x04\x00\x02y|3|me|gold|900|1|ann|silver|1200|' > "$corpus/extra.txt"
      printf '\x02\x00\x001|ann|1200|2|bob|1100|' > "$corpus/plain.txt" ;;
    communitymessage)
      printf '\x01\x00\x00h|2|z|5^6^ta^tc^tb^tf^1|7^8^a2^c2^b2^f2^0|' > "$corpus/items.txt"
      printf '\x00\x00\x00x^1^2^3|x^4^5^6|' > "$corpus/table.txt" ;;
    communityuser)
      printf '\x03\x00\x00n|ann|un|77|u|ann|e|a@b|s|1|c|DE|d|av1|t|1700|r|42|fn|Ann|ln|Lee|g|1|b|1990|x|0|tt|12|' > "$corpus/info.txt"
      printf '\x02\x00\x00n|bob|d|av2|t|1800|url|https://a/2|' > "$corpus/avatar.txt"
      printf '\x05\x00\x00<rss><channel><title>N</title><item><id>1</id></item></channel></rss>' > "$corpus/news.txt" ;;
    communityfriend)
      printf '\x01\x00\x00l|3|0|101^ann^DE^1,2,3^0^2^7^0^en^https://p/ann^1700^1||102^bob^FR^1,2,3^0^3^9^0^fr^^1800^2|' > "$corpus/friends.txt" ;;
    # The community client: byte 0 the request type, byte 1 the component and
    # function, byte 2 the flags, byte 3 the request's integer (see
    # ClientReplyFuzz.cpp): a friend list, a user's record, avatar data, a
    # login, leaderboard rows, a configuration.
    communityclient)
      printf '\x02\x12\x02\x00l|2|2|1^bob^FR^0,0,0^0^2^7^0^fr^^1800^1|2^cat^IT^0,0,0^0^0^9^0^^^^0|' > "$corpus/friends.txt"
      printf '\x04\x09\x06\x00n|user|d|av1|t|1700|url|https://a/1|' > "$corpus/record.txt"
      printf '\x07\x0e\x02\x00PaGk=|' > "$corpus/avatar.txt"
      printf '\x09\x02\x02\x00u|ann|t|5|un|77|n|Ann|' > "$corpus/login.txt"
      printf '\x0f\x1a\x02\x00y|1|ann|1500|1|ann|1500|2|cat|1200|' > "$corpus/rows.txt"
      printf '\x00\x00\x00\x00VonderURL|https://127.0.0.1:20443/ope/community|type|1|VonderPHPVerNo|1|' > "$corpus/config.txt" ;;
    # The configuration cache's index and a configuration; the shipped
    # configuration sealed, and its text as the catalogue's member.
    configtable)
      printf '1893456000;config1893456000;"e1";2145938400;config2145938400;;' > "$corpus/table.txt"
      printf '2030-01-01 00:00:00Z' > "$corpus/expiry.txt" ;;
    configsections)
      cp data/config/initialcrm.json "$corpus/initialcrm.json"
      printf '{"expiry":"2030-01-01 00:00:00Z","iap":{"en":{"prices":[]}},"offline_store":{"prices":[]}}' > "$corpus/small.json" ;;
    envelope)
      "$larktool" envelope seal data/config/initialcrm.json "$corpus/initialcrm.dat" ;;
    offlinecatalogue)
      python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["offline_store"]))' \
        data/config/initialcrm.json > "$corpus/catalogue.json" ;;
    servercommunitytext)
      printf 'cnNCyb6Vq4JDoS3VsnNCk0ZBm46V0' > "$corpus/config.txt"
      printf 'cnNCrmNQyHJCr8pDyL7VXvcRy17VpLsOoL6Ty1' > "$corpus/login.txt" ;;
    *)
      # A save block: its description in save-blocks.json, by record name.
      python3 - "$src/save-blocks.json" "$target" "$seeds/$target.json" <<'PY'
import json, sys
blocks = json.load(open(sys.argv[1]))
block = next(b for b in blocks if b["block"].lower() == sys.argv[2])
json.dump(block, open(sys.argv[3], "w"))
PY
      "$larktool" save build "$seeds/$target.json" "$corpus/seed.block" ;;
  esac
}

if [ "$EACH" -eq 1 ]; then
  share=$RUN_SECONDS
else
  share=$(( RUN_SECONDS / ${#TARGETS[@]} ))
  if [ "$share" -lt 1 ]; then share=1; fi
fi
parallel=()
# With several jobs libFuzzer writes one fuzz-N.log per job into the working folder.
if [ "$JOBS" -gt 1 ]; then parallel=(-jobs="$JOBS" -workers="$JOBS"); fi

failed=0
summary=()
for t in "${TARGETS[@]}"; do
  corpus=$PWD/build-fuzz/corpus/$t
  mkdir -p "$corpus"
  seed "$t" "$corpus"
  echo "fuzzing $t for ${share}s with ${JOBS} job(s)"
  log=build-fuzz/logs/$t.log
  set +e
  ( cd build-fuzz &&
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "${BINARY[$t]}" "corpus/$t" -max_total_time="$share" -max_len=65536 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="artifacts/$t-" "${parallel[@]}" ) > "$log" 2>&1
  code=$?
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ "$code" -eq 0 ] && [ "${runs:-0}" -eq 0 ]; then
    # A target that executed nothing tested nothing.
    result="FAILED (no input ran, see $log)"
    failed=1
  elif [ "$code" -eq 0 ]; then
    result=clean
  else
    result="FAILED (exit $code, see $log)"
    failed=1
  fi
  summary+=("$(printf '%-10s %6ss %12s runs  %s' "$t" "$share" "${runs:-?}" "$result")")
done

echo
echo "target       time         runs  result"
printf '%s\n' "${summary[@]}"
exit "$failed"
