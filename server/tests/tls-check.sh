#!/usr/bin/env bash
# The HTTPS listener as testssl.sh sees it: a larkserver started here on a
# fresh data folder (its own certificate, as a player's server has) is
# checked for its protocols, its certificate, the known vulnerabilities, and
# the cipher suites it offers with their order: exactly the suites below, in
# the server's order, so a suite added or reordered later fails the check.
# Fails on any finding worse than OK or informational, but for these two,
# which a loopback server cannot meet and which say nothing of its TLS:
#   cert_revocation  a private authority of one certificate has nothing to
#                    revoke, so it names no CRL or OCSP address
#   DNS_CAArecord    a loopback address has no DNS record
# and for the scanner's own warnings about its local OpenSSL, and its session
# resumption checks when its own client could not connect for them (a busy
# machine; resumption is a property, not a vulnerability). Any other warning
# is a check the scanner could not finish: a scan with warnings only is run
# once more, and a warning that stays fails too.
# Usage: tls-check.sh LARKSERVER
set -euo pipefail
server=$1
command -v testssl >/dev/null || { echo "tls-check: testssl is missing (scripts/install-deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$server" --data "$work/data" --port 0 --https-port 0 --control-port 0 >"$work/ports" 2>"$work/stderr" &
pid=$!
for _ in $(seq 600); do
  [ -s "$work/ports" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "tls-check: larkserver did not start" >&2; cat "$work/stderr" >&2; exit 1; }
  sleep 0.1
done
port=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["https"])' "$work/ports")
ca="$work/data/cert.pem"

# The scanner's exit code counts its findings in its own way: the JSON decides.
scan() {
  rm -f "$work/findings.json"
  testssl --quiet --color 0 --warnings off --add-ca "$ca" --protocols --server-defaults --vulnerable --cipher-per-proto \
    --server-preference \
    --jsonfile "$work/findings.json" "127.0.0.1:$port" >"$work/report.txt" 2>&1 || true
  python3 - "$work/findings.json" "$work/report.txt" <<'PY'
import json, sys
exempt = {"cert_revocation", "DNS_CAArecord"}
try:
    findings = json.load(open(sys.argv[1]))
except (OSError, ValueError) as error:
    print("tls-check: no findings from testssl (%s):\n%s" % (error, open(sys.argv[2]).read()))
    sys.exit(1)
bad, warnings = [], []
for f in findings:
    severity, ident, text = f.get("severity"), f.get("id"), f.get("finding", "")
    if severity in ("OK", "INFO") or ident in exempt:
        continue
    if severity == "WARN" and (ident == "engine_problem" or "local OpenSSL" in text):
        continue
    # Whether sessions resume is a property, not a vulnerability; on a busy
    # machine the scanner's own client sometimes fails to connect for it.
    if severity == "WARN" and ident.startswith("sessionresumption") and "connect problem" in text:
        continue
    (warnings if severity == "WARN" else bad).append("%s %s: %s" % (severity, ident, text))
# The suites offered per protocol (--cipher-per-proto), in the server's order
# (--server-preference); with the certificate made here (EC), only the ECDSA
# ones of the server's TLS 1.2 list can be offered.
suites = {
    "TLSv1_2": ["ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-ECDSA-CHACHA20-POLY1305"],
    "TLSv1_3": ["TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256", "TLS_AES_128_GCM_SHA256"],
}
by_id = {f.get("id"): f for f in findings}
if by_id.get("cipher_order", {}).get("finding") != "server":
    bad.append("cipher_order: the server sets no order of its own (%s)" % by_id.get("cipher_order"))
offered = {}
for f in findings:
    ident = f.get("id", "")
    if ident.startswith("cipher-"):
        fields = f.get("finding", "").split()
        # "TLS 1.2   xc02c   ECDHE-ECDSA-AES256-GCM-SHA384   ECDH 384 ..."
        protocol = "TLSv" + ident[len("cipher-tls"):].split("_x")[0] if ident.startswith("cipher-tls") else ident
        offered.setdefault(protocol, set()).add(fields[3] if len(fields) > 3 else f.get("finding", ""))
for protocol in sorted(set(offered) | set(suites)):
    want = suites.get(protocol, [])
    if offered.get(protocol, set()) != set(want):
        bad.append("suites of %s: offered %s, allowed %s" % (protocol, sorted(offered.get(protocol, [])), want))
    order = by_id.get("cipherorder_" + protocol, {}).get("finding", "").split()
    if want and order != want:
        bad.append("order of %s: %s, not %s" % (protocol, order, want))
checked = sum(1 for f in findings if f.get("severity") == "OK")
if checked < 20:
    print("tls-check: only %d checks passed; the scan did not run whole:\n%s" % (checked, open(sys.argv[2]).read()))
    sys.exit(1)
if bad or warnings:
    print("tls-check: findings worse than OK:\n  " + "\n  ".join(bad + warnings))
    sys.exit(1 if bad else 2)
print("tls-check: %d findings, %d of them OK, none worse" % (len(findings), checked))
PY
}

status=0
scan || status=$?
if [ "$status" -eq 2 ]; then
  echo "tls-check: the scan has warnings only; once more" >&2
  status=0
  scan || status=$?
fi

# The server stops cleanly on SIGTERM, its sanitizers silent.
kill -TERM "$pid"
stopped=0
wait "$pid" || stopped=$?
pid=
if [ "$stopped" -ne 0 ] || grep -q "Sanitizer\|runtime error:" "$work/stderr"; then
  echo "tls-check: larkserver ended with $stopped:" >&2
  cat "$work/stderr" >&2
  status=1
fi
exit "$status"
