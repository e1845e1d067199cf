#!/usr/bin/env bash
# The cross-promotion against the stand-in (tools/standin), on "play" as an Android device run: the
# more-games button appears when the remote configuration allows it and fetches the list ahead
# (no icons), the panel fetches the icons one at a time from "/new_icons/" and shows the grid,
# a drag scrolls it, a tap on an icon goes through the parental gate to the app's store page (the
# address in `urls`, the event "crosspromo_v3" in `analytics`), the back key with the gate over
# the panel closes the gate alone, and the next one the panel. Screenshots of the button and the
# panel go to SHOTS_DIR.
set -euo pipefail
bin=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 - "$bin" "$out" "${SHOTS_DIR:-$out}" "$src/tools/standin/standin.py" <<'PY'
import json, os, subprocess, sys, urllib.request
from urllib.parse import urlsplit
bin, out, shots, standin = sys.argv[1:5]

srv = subprocess.Popen([sys.executable, standin, "--port", "0"], stdout=subprocess.PIPE, text=True)
base = srv.stdout.readline().split()[-1]  # "standin: http://127.0.0.1:PORT"
game = None

def fail(msg):
    print("FAIL:", msg)
    if game: game.p.kill()
    srv.kill()
    sys.exit(1)

def post(path, rule=None):
    data = json.dumps(rule or {}).encode()
    urllib.request.urlopen(urllib.request.Request(base + path, data=data, method="POST")).read()

class Game:
    def __init__(self, docs, *args):
        self.p = subprocess.Popen([bin, "--headless", "--seed", "4", "--screen", "1080x1920", "--docs", docs,
                                   "--server", base, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    def ask(self, cmd):
        if os.environ.get("TRACE"): print(">", cmd, file=sys.stderr, flush=True)
        self.p.stdin.write(cmd + "\n"); self.p.stdin.flush()
        line = self.p.stdout.readline()
        if not line: fail("the game ended at: " + cmd)
        return json.loads(line)
    def find(self, name, under=""):
        return [f for f in self.ask("find " + name) if under in f["path"]]
    def centre(self, name, under=""):
        f = self.find(name, under)
        if not f or not f[0]["bounds"]: fail("nothing named " + name)
        b = f[0]["bounds"]
        return (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
    def tap(self, name, under=""):
        x, y = self.centre(name, under)
        self.ask(f"tap {x} {y}")
    def paths(self):
        return [urlsplit(u).path for u in self.ask("requests")]

def pass_gate(g):
    q = g.find("question")
    if not q: fail("no parental gate")
    a, b = [int(t) for t in q[0]["text"].replace("=", "").split("+")]
    for digit in str(a + b):
        g.tap("button_" + digit); g.ask("wait 100")
    g.tap("continue"); g.ask("wait 1200")

# A list of 24 games over the fixture's four icons: six rows, more than one screen.
stems = ["pet_bakery", "tiny_dentist", "bubble_farm", "star_chef"]
games = [{"app_id": f"app{i}", "app_name": f"App {i}", "url_icon": f"{{{{HOST}}}}/cooking_games/icons/{stems[i % 4]}.png",
          "url_icon_hd": f"{{{{HOST}}}}/cooking_games/icons/{stems[i % 4]}-hd.png",
          "url_store": f"play.google.com/store/apps/details?id=com.kavuro.app{i}"} for i in range(24)]
post("/_standin/script", {"path": "/cooking_games/list.php", "body": json.dumps({"version": 3, "games": games})})

docs = out + "/docs"
game = g = Game(docs, "--target", "play", "--env", "device", "--platform", "Android", "--api", "30")
g.ask("wait 1500")
# The privacy banner keeps itself above every view; close it so the shots show the title and panel.
if g.find("close", "gdpr_notice"):
    g.tap("close", "gdpr_notice"); g.ask("wait 600")

# --- 1. the button, shown by the remote configuration, asked for the list ahead -------------------
b = g.find("crosspromo", "interface")
if not b or not b[0]["visible"]: fail(f"no visible more-games button: {b}")
sent = g.paths()
if "/cooking_games/list.php" not in sent: fail(f"no list prefetch: {sent}")
if any("icons" in p for p in sent): fail(f"icons fetched before a panel asked: {sent}")
g.ask(f"screenshot {shots}/crosspromo_button.png")

# --- 2. the panel: icons one at a time from /new_icons/, then the grid ----------------------------
g.tap("button", "interface/crosspromo")
g.ask("wait 2500")
if not g.find("crosspromo_panel"): fail("no panel")
sent = g.paths()
icons = [p for p in sent if "icons" in p]
want = [f"/cooking_games/new_icons/{s}-hd.png" for s in stems]
if icons != want: fail(f"icon downloads {icons}, wanted {want}")
if not g.find("icon_24", "icons_menu"): fail("no grid of 24")
top_before = g.find("icon_1", "icons_menu")[0]["bounds"][1]
g.ask(f"screenshot {shots}/crosspromo_panel.png")

# --- 3. a drag scrolls the grid and opens nothing -------------------------------------------------
x, y = g.centre("icon_9", "icons_menu")
g.ask(f"drag {x} {y} {x} {y - 200} 400")
g.ask("wait 300")
top_after = g.find("icon_1", "icons_menu")[0]["bounds"][1]
if not top_after < top_before - 100: fail(f"the grid did not scroll: {top_before} -> {top_after}")
if g.ask("urls"): fail("a drag opened a page")
g.ask(f"screenshot {shots}/crosspromo_scrolled.png")

# --- 4. a tap through the gate; the back key with the gate over the panel closes the gate alone ---
g.ask("analytics")
g.tap("icon_9", "icons_menu")
g.ask("wait 500")
if not g.find("question"): fail("the tap asked no parental gate")
g.ask(f"screenshot {shots}/crosspromo_gate.png")
if not g.ask("key back")["consumed"]: fail("the back key was not taken")
g.ask("wait 300")
if g.find("question"): fail("the back key left the gate open")
if not g.find("crosspromo_panel"): fail("the back key closed the panel under the gate too")
if g.ask("urls"): fail("a closed gate opened a page")
g.tap("icon_9", "icons_menu")
g.ask("wait 500")
pass_gate(g)
urls = g.ask("urls")
if urls != ["https://play.google.com/store/apps/details?id=com.kavuro.app8"]: fail(f"urls {urls}")
logged = g.ask("analytics")["logged"]
taps = [e for e in logged if e.get("category") == "crosspromo_v3"]
if len(taps) != 2 or any(e["action"] != {"app_name": "App 8"} or not e["sent"] for e in taps):
    fail(f"analytics {logged}")
if not g.find("crosspromo_panel"): fail("the panel closed after the store page")

# --- 5. the back key closes the panel; then the title's own back key does nothing -----------------
if not g.ask("key back")["consumed"]: fail("the back key was not taken by the panel")
g.ask("wait 400")
if g.find("crosspromo_panel"): fail("the back key left the panel open")
if g.ask("scene").get("scene") != "menu": fail("left the title")
g.ask("quit"); g.p.wait()

# --- 6. a day later: the list is asked for again, the new game gets its badges, shown once ------
games.append({"app_id": "app24", "app_name": "App 24", "url_icon": "{{HOST}}/cooking_games/icons/star_chef.png",
              "url_icon_hd": "{{HOST}}/cooking_games/icons/star_chef-hd.png", "url_store": "store.example/app24"})
post("/_standin/reset")
post("/_standin/script", {"path": "/cooking_games/list.php", "body": json.dumps({"version": 4, "games": games})})
game = g = Game(docs, "--target", "play", "--env", "device", "--platform", "Android", "--api", "30")
g.ask("clock 86400")
g.ask("wait 1500")
lists = [u for u in g.ask("requests") if "/cooking_games/list.php" in u]
if len(lists) != 1 or not lists[0].endswith("version=3"): fail(f"the day-old list was not asked again: {lists}")
if not g.find("exclamation", "interface/crosspromo"): fail("no badge on the button for the new game")
g.ask(f"screenshot {shots}/crosspromo_button_new.png")
g.tap("button", "interface/crosspromo")
g.ask("wait 1500")
badges = [f["path"] for f in g.find("icon_download_25", "icons_menu")]
if not badges: fail("no cell for the new game")
if g.find("exclamation", "interface/crosspromo"): fail("the grid left the button's badge")
x, y = g.centre("icon_25", "icons_menu")
g.ask(f"drag 160 400 160 100 400")
g.ask("wait 300")
g.ask(f"screenshot {shots}/crosspromo_panel_new.png")
tree = g.ask("tree icon_25")
if "new_big" not in json.dumps(tree): fail(f"the new game's cell has no new badge: {tree}")
g.ask("quit"); g.p.wait()
stored = json.load(open(docs + "/crosspromo_v3.json"))
if any(isinstance(v, dict) and v.get("new") for v in stored.values()): fail("the marks were not saved as cleared")
srv.kill()
print("crosspromo: ok")
PY
