"""Seeds a larkserver for scripts/play-shots.sh's friends session: the
simulated Facebook holds alice, who signs in, and two friends of hers: bob,
who plays, and carol, who does not yet (the add-friends window lists her). PORTS is the server's ports line (a file); the control
secret is read from the file it names and sent as the bearer token only."""
import json
import sys
import urllib.request

ports = json.load(open(sys.argv[1]))
secret = open(ports["control_secret"]).read().strip()
accounts = [("10000000000000011", "alice"), ("10000000000000012", "bob"), ("10000000000000013", "carol")]
seed = {
    "accounts": [{"id": i, "handle": h, "name": h.capitalize(), "uses_app": h != "carol"} for i, h in accounts],
    "friendships": [[accounts[0][0], accounts[1][0]], [accounts[0][0], accounts[2][0]]],
}
request = urllib.request.Request(
    "http://127.0.0.1:%d/simnet/facebook/seed" % ports["control"],
    data=json.dumps(seed).encode(),
    headers={"Content-Type": "application/json", "Authorization": "Bearer " + secret},
    method="POST",
)
with urllib.request.urlopen(request, timeout=10) as answer:
    if answer.status != 200:
        sys.exit("larkserver refused the seed: HTTP %d" % answer.status)
