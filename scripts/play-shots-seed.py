"""Seeds a larkserver for scripts/play-shots.sh's friends sessions: the
simulated Facebook holds alice, who signs in, and four friends of hers: bob,
who plays, and carol, dave and erin, who do not yet (the add-friends window
lists them). With "all-play" every friend plays already (the window has
nobody left to invite). With "collection" the configuration service also
serves the game's own initial configuration with the cottage's collections
dropping one of the Lucky Charms each time (a chance of 100 percent, the
collection 4101). With "busy" the simulated Facebook's sign-in answers 2 s
late, once: the game's connecting overlay shows over the wait (a headless
run's clock waits up to 5 s for an outstanding answer, so its frames stay
those of a prompt answer). With "community-pages" the community web app's
home page links to its friends, inbox and games pages, each holding a few
entries, and back to the town. With "gift" bob's gift of a Growth Potion
waits in alice's inbox as his game sends one (its reply address his
credential). PORTS is the server's ports line (a file); the control secret is read from the file it names and sent as the bearer token
only."""
import json
import secrets
import sys
import urllib.parse
import urllib.request

ports = json.load(open(sys.argv[1]))
everyone_plays = "all-play" in sys.argv[2:]
collection = "collection" in sys.argv[2:]
busy = "busy" in sys.argv[2:]
community_pages = "community-pages" in sys.argv[2:]
gift = "gift" in sys.argv[2:]
secret = open(ports["control_secret"]).read().strip()
accounts = [
    ("10000000000000011", "alice"),
    ("10000000000000012", "bob"),
    ("10000000000000013", "carol"),
    ("10000000000000014", "dave"),
    ("10000000000000015", "erin"),
]
new = {"carol", "dave", "erin"}
seed = {
    "accounts": [
        {"id": i, "handle": h, "name": h.capitalize(), "uses_app": everyone_plays or h not in new}
        for i, h in accounts
    ],
    "friendships": [[accounts[0][0], i] for i, _ in accounts[1:]],
}


def send(method, path, body, kind):
    request = urllib.request.Request(
        "http://127.0.0.1:%d%s" % (ports["control"], path),
        data=body,
        headers={"Content-Type": kind, "Authorization": "Bearer " + secret},
        method=method,
    )
    with urllib.request.urlopen(request, timeout=10) as answer:
        if answer.status != 200:
            sys.exit("larkserver refused %s: HTTP %d" % (path, answer.status))


send("POST", "/simnet/facebook/seed", json.dumps(seed).encode(), "application/json")

if collection:
    config = json.load(open("data/config/initialcrm.json"))
    cottages = [f for f in config["game"]["features"] if f.get("name") == "cottage"]
    if len(cottages) != 1:
        sys.exit("the initial configuration has no single cottage feature")
    cottages[0].setdefault("attributes", {})["collectible"] = {"chance": 100, "category": 4101}
    send("PUT", "/configs", json.dumps({"configs": [config]}).encode(), "application/json")

if busy:
    delay = {"method": "POST", "path": "/simnet/facebook/session", "times": 1, "delay_ms": 2000}
    send("POST", "/scripts", json.dumps(delay).encode(), "application/json")

if community_pages:
    home = "/webapp/ovive3d/"
    back = {"text": "Back to the community home", "href": home}
    page = {
        "title": "Orvelle LIVE!",
        "links": [
            {"text": "My friends (4)", "href": "/webapp/ovive/friends/"},
            {"text": "My inbox (2 new)", "href": "/webapp/ovive/messages/"},
            {"text": "More games", "href": "/webapp/ovive/games/"},
            {"text": "Back to the town", "href": "exit:"},
        ],
    }
    send("PUT", "/communityweb/page", json.dumps(page).encode(), "application/json")
    screens = [
        ("/ovive/friends/", "Friends", ["Bob, level 7 in Larkhollow", "Carol, level 3 in Larkhollow",
                                         "Dave, new to Orvelle LIVE!", "Erin, level 12 in Larkhollow"]),
        ("/ovive/messages/", "Inbox", ["Bob: Thanks for the pumpkins!", "Erin: Visit my new fountain"]),
        ("/ovive/games/", "Games", ["Larkhollow, playing now", "Larkhollow's frog pond, best 1,200 points"]),
    ]
    for path, title, entries in screens:
        links = [{"text": entry, "href": "/webapp" + path} for entry in entries] + [back]
        screen = {"path": path, "title": title, "links": links}
        send("PUT", "/communityweb/screen", json.dumps(screen).encode(), "application/json")
if gift:
    body = {"gifts": [{"name": "Growth Potion", "value": "1"}]}
    message = {
        "from": "facebook:" + accounts[1][0],
        "reply_to": "facebook:" + accounts[1][0],
        "from_name": "Bobton",
        "body": json.dumps(body),
        "params": {"type": "gift", "BMLV": "7"},
    }
    alice = urllib.parse.quote("facebook:" + accounts[0][0], safe="")
    # A message waits only for a known recipient: alice's credential is made
    # now (its password is never used: her sign-in proves it on the network).
    password = {"password": secrets.token_hex(16)}
    send("PUT", "/accounts/" + alice, json.dumps(password).encode(), "application/json")
    send("POST", "/messages/inbox/" + alice, json.dumps(message).encode(), "application/json")
