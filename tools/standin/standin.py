#!/usr/bin/env python3
"""A stand-in for the maker's servers, on loopback, for tests and desktop runs.

Serves every endpoint the services and the ad library ask for from the fixture files beside this
script, with "{{HOST}}" in them replaced by the stand-in's own host and port:

  /c/kavuro_rc.php              remote configuration       fixtures/kavuro_rc.json
  /get_gdpr_config.php          privacy notice (and pings) fixtures/gdpr_config.json
  /cooking_games/list.php       cross-promotion list       fixtures/list.json
  /cooking_games/banners.php    house banner data          fixtures/banners.json
  /ads/get_settings_v3.php      ad settings document       fixtures/settings_v3.json
  /kavuro_xp.php                house ads: creative (fixtures/xp_creative.json, or with
                                --creative NAME tests/fixtures/house_ads/creatives/NAME.json),
                                template (tpl=NAME: tests/fixtures/house_ads/templates/NAME.json,
                                "fullscreen": fixtures/xp_template.json), statistics (cn=...) and
                                referrer (ref=ref) pings
  .../creatives/NAME.png        the house-ad pictures of tests/fixtures/house_ads/images
  /cooking_games/new_icons/NAME  the cross-promotion's icons: fixtures/new_icons/NAME when there
                                is one (the four games of list.json), else as below
  /cooking_games/banners/NAME   the house banner's pictures: fixtures/banners/NAME when there is
                                one (banners.json's "kavuro_banner", both orientations, 1x and
                                -hd), else as below
  any other path ending ".png"  a small PNG picture (icons, banners, house-ad assets)

The house-ad fixtures of tests/fixtures/house_ads name their pictures at "xp.kavuro.com"; the
stand-in serves them with its own host in its place.
  /privacy-policy.shtml, /eu-policy.shtml   a small page

Every request line is logged verbatim, in arrival order (--log FILE, and GET /_standin/requests
as JSON with the parsed query and the deciphered values). The enciphered values of the house ads
(aaid, asku) are deciphered with the openssl command, under each advertising id the stand-in
knows (the all-zero id, --adid ones, and any deciphered aaid), the way the game enciphers them.

Scripting, per path (first matching rule wins; --script FILE holds a JSON list of rules, and
POST /_standin/script adds one, POST /_standin/reset drops them all):
  {"path": "/kavuro_xp.php",       the path the rule is for (no query)
   "query": {"tpl": "fullscreen"},  optional: pairs the query must hold
   "status": 404,                   the status (200 by default)
   "body": "...",                   the body as it stands, or
   "preset": "invalid"|"hostile"|"empty"|"big",  a ready-made one
   "content_type": "text/html",     the Content-Type (by default JSON, or image/png for .png)
   "location": "/elsewhere",        a Location header (for a 3xx)
   "headers": {"X-A": "b"},         more headers
   "delay_ms": 500,                 a delay in the game's virtual time (X-Standin-Delay-Ms)
   "drop": true,                    close the connection without an answer
   "short": true,                   announce more body than is sent, then close
   "times": 1,                      apply this many times, then drop the rule
   "creative": "rating"}            the house-ad creative of that name as the body

Hostile mode (--hostile SEED, --hostile-rate R: the share of replies mangled, 0.6 by default):
a seeded random source mangles the replies of every endpoint one way each, as a hostile server
would: cut or invalid JSON, values of the wrong type or hostile names and addresses in place of
the fixture's, deep nesting, a body over the game's 8 MiB cap, a large one under it, odd
statuses and content types, pictures that are not or claim to be huge, flipped bytes, a dropped
connection, a body cut short, and slow replies (a virtual delay, some past the game's time-out,
and now and then a real one of up to a second). Scripted rules still win; the control paths are
never mangled. Each logged request says how it was mangled ("hostile").

Python's standard library only. Binds 127.0.0.1; --port 0 takes a free port. The first line on
standard output is "standin: http://127.0.0.1:PORT" once it listens.
"""

import argparse
import json
import os
import random
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
HOUSE_ADS = os.path.join(HERE, "..", "..", "tests", "fixtures", "house_ads")
ZERO_ID = "00000000-0000-0000-0000-000000000000"
DELAY_HEADER = "X-Standin-Delay-Ms"

ICONS = "/cooking_games/new_icons/"  # where the game fetches cross-promotion icons from
BANNERS = "/cooking_games/banners/"  # where the game fetches the house banner's pictures from

FIXTURES = {
    "/c/kavuro_rc.php": "kavuro_rc.json",
    "/get_gdpr_config.php": "gdpr_config.json",
    "/cooking_games/list.php": "list.json",
    "/cooking_games/banners.php": "banners.json",
    "/ads/get_settings_v3.php": "settings_v3.json",
}


def png(width=4, height=4, rgba=(240, 180, 40, 255)):
    """A small valid PNG picture."""
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgba) * width
    raw = row * height
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def hostile_body():
    """JSON that is valid but meant to hurt: names that leave folders, huge texts, odd types."""
    return json.dumps({
        "success": True, "request_id": "\u0000\u202e../../x", "t": "A" * 100000 + "\\n" * 5000,
        "ttc": -1e308, "y": "NaN", "n": [1], "rd": {"1": 1}, "mg": None,
        "version": "9" * 400, "games": [{"app_id": "../../etc", "url_icon": "{{HOST}}/../../../etc/passwd",
                                          "url_store": "javascript:alert(1)"}] * 50,
        "name": "../../session", "url": "file:///etc/passwd",
        "assets": {"template": "../../session.dat", "tpl_version": "x",
                   "assets": {"a": "{{HOST}}/xp/../../session.dat", "b": "", "c": 7},
                   "url": "javascript:alert(1)", "sku": "\u0000"},
        "s": {"play": "not a list"}, "h": ["new_patient"], "a": "mivoria",
    })


HOSTILE_TEXTS = [
    "../../session.dat", "../../../../etc/passwd", "/etc/passwd", "..", ".", "",
    "xpcache/../../lib_ads_settings.json", "crosspromo_icons/../session.dat", "a/b/c.png", "..\\..\\x.png",
    "na\u0000me.png", "%2e%2e%2fsession.dat", "\u202egnp.exe", "\udcff\udcfe", "javascript:alert(1)",
    "file:///etc/passwd", "data:text/html,<script>x</script>", "http://8.8.8.8/x.png",
    "https://evil.example.com/x.png", "{{HOST}}/../../x.png", "{{HOST}}/cooking_games/icons/../../../x.png",
    "127.0.0.1:1/x.png", "intent://scan/#Intent;scheme=zxing;end", "market://details?id=x", "A" * 5000,
    "/" * 300, "CON", "a.png.", " ", "\n", "NaN", "1e308", "-1", "0", "null", "true", "{}", "[]",
]

CAP = 8 << 20  # the game's cap on a reply's body (net_max_body_bytes)


class Hostile:
    """Seeded mangling of replies: (status, content type, body, headers) in, the same out, or a
    way to break the connection ("drop", "short")."""

    def __init__(self, seed, rate):
        self.rng = random.Random(seed)
        self.rate = rate

    def any_value(self, depth):
        r = self.rng
        k = r.randrange(9)
        if k == 0:
            return None
        if k == 1:
            return r.random() < 0.5
        if k == 2:
            return r.choice([0, -1, 1, 1e308, -1e308, 0.5, 4096, 1e9, 2147483648])
        if k <= 5:
            return r.choice(HOSTILE_TEXTS)
        if k == 6:
            return [self.any_value(depth + 1) for _ in range(r.randrange(4))] if depth < 4 else []
        return {r.choice(HOSTILE_TEXTS): self.any_value(depth + 1) for _ in range(r.randrange(4))} if depth < 4 else {}

    def mangle_value(self, v, depth=0):
        r = self.rng
        if isinstance(v, dict):
            return {k: (self.any_value(depth + 1) if r.random() < 0.25 else self.mangle_value(x, depth + 1))
                    for k, x in v.items()}
        if isinstance(v, list):
            out = [self.any_value(depth + 1) if r.random() < 0.25 else self.mangle_value(x, depth + 1) for x in v]
            if out and r.random() < 0.1:
                out += [out[0]] * 200
            return out
        return self.any_value(depth) if r.random() < 0.3 else v

    def __call__(self, path, status, ctype, body):
        """(way, status, ctype, body, extra headers); way None when the reply is left alone."""
        r = self.rng
        extra = {}
        if r.random() >= self.rate:
            return None, status, ctype, body, extra
        ways = ["cut", "invalid", "mangled", "mangled", "mangled", "deep", "huge", "large", "status", "type",
                "drop", "short", "slow", "bad_picture", "flipped"]
        way = r.choice(ways)
        if way == "cut":
            body = body[:r.randrange(len(body) + 1)]
        elif way == "invalid":
            body = r.choice([b"", b"{", b"[", b"nul", b'{"success": tru', b"<html>502 Bad Gateway</html>",
                             b"\xff\xfe", b'{"a":1,}', b"[1,2,]", b"1", b'"text"', b"null", b"true", b"[]", b"{}"])
        elif way == "mangled":
            try:
                doc = json.loads(body.decode("utf-8"))
                body = json.dumps(self.mangle_value(doc)).encode("utf-8", "surrogatepass")
            except (ValueError, UnicodeDecodeError):
                body = r.choice(HOSTILE_TEXTS).encode("utf-8", "surrogatepass")
        elif way == "deep":
            n = 1 + r.randrange(5000)
            body = b"[" * n + b"]" * n
        elif way == "huge":
            body = b" " * (CAP + 1 + r.randrange(1000))
        elif way == "large":
            try:
                doc = json.loads(body.decode("utf-8"))
                if not isinstance(doc, dict):
                    raise ValueError
                doc["pad"] = "x" * r.randrange(1 << 20)
                body = json.dumps(doc).encode()
            except (ValueError, UnicodeDecodeError):
                body += b"x" * r.randrange(1 << 20)
        elif way == "status":
            status = r.choice([204, 301, 302, 304, 400, 403, 404, 418, 500, 502, 503])
            if status in (204, 304):
                body = b""  # no body may follow these
        elif way == "type":
            ctype = r.choice(["", "text/html", "image/png", "image/png; charset=binary", "IMAGE/PNG",
                              "application/json", "image/jpeg"])
        elif way == "slow":
            extra[DELAY_HEADER] = str(r.randrange(20000))
            if r.random() < 0.2:
                extra["_sleep"] = r.random()  # slept by the handler, outside the lock
        elif way == "bad_picture":
            if body.startswith(b"\x89PNG") and len(body) > 24 and r.random() < 0.5:
                body = body[:16] + b"\x7f\xff\xff\xff\x7f\xff\xff\xff" + body[24:]
            elif path.endswith(".png"):
                body = bytes(r.randrange(256) if r.random() < 0.05 else c for c in body)
            else:
                body = b"\x89PNG\r\n\x1a\n"
        elif way == "flipped":
            body = bytes(r.randrange(256) if r.random() < 0.02 else c for c in body)
        return way, status, ctype, body, extra


PRESETS = {
    "invalid": lambda: '{"success": tru',
    "hostile": hostile_body,
    "empty": lambda: "",
    "big": lambda: json.dumps({"success": True, "pad": "x" * (9 << 20)}),
}


def decipher(value, key):
    """The plain text of an enciphered value, or None (the same rule as the game's)."""
    try:
        out = subprocess.run(
            ["openssl", "enc", "-d", "-aes-256-cbc", "-md", "sha256", "-nosalt", "-pass", "pass:" + key, "-A", "-a"],
            input=(value + "\n").encode(), capture_output=True, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return None
    if out.returncode != 0:
        return None
    try:
        return out.stdout.decode("utf-8")
    except UnicodeDecodeError:
        return None


def plain_name(name):
    """A fixture name that names a file of one folder, or None."""
    ok = name and all(c.isalnum() or c in "_-" for c in name)
    return name if ok else None


class State:
    def __init__(self, host, log_path, rules, adids, creative=None, hostile=None):
        self.host = host
        self.hostile = hostile
        self.creative = creative
        self.lock = threading.Lock()
        self.log_path = log_path
        self.requests = []
        self.rules = list(rules)
        self.adids = [ZERO_ID] + list(adids)

    def log(self, line, path, query, hostile=None):
        deciphered = {}
        for key in ("aaid", "asku"):
            if key in query:
                for adid in list(self.adids):
                    plain = decipher(query[key], adid)
                    if plain is not None:
                        deciphered[key] = plain
                        if key == "aaid" and plain not in self.adids:
                            self.adids.append(plain)
                        break
        with self.lock:
            entry = {"line": line, "path": path, "query": query, "deciphered": deciphered}
            if hostile:
                entry["hostile"] = hostile
            self.requests.append(entry)
            if self.log_path:
                with open(self.log_path, "a", encoding="utf-8", errors="replace") as f:
                    f.write(line + "\n")

    def match(self, path, query):
        with self.lock:
            for rule in self.rules:
                if rule.get("path") != path:
                    continue
                want = rule.get("query") or {}
                if any(query.get(k) != str(v) for k, v in want.items()):
                    continue
                if "times" in rule:
                    rule["times"] -= 1
                    if rule["times"] <= 0:
                        self.rules.remove(rule)
                return dict(rule)
        return None

    def fill(self, text):
        return text.replace("{{HOST}}", self.host)

    def fixture(self, name):
        with open(os.path.join(HERE, "fixtures", name), encoding="utf-8") as f:
            return self.fill(f.read())

    def house_ad(self, kind, name):
        """A creative or template of tests/fixtures/house_ads, at this host; None when missing."""
        name = plain_name(name)
        path = os.path.join(HOUSE_ADS, kind, (name or "") + ".json")
        if not name or not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8") as f:
            text = f.read().replace("xp.kavuro.com", self.host)
        if kind == "templates":
            text = '{"success": true, "template": ' + text + "}"
        return text

    def creative_body(self, name=None):
        name = name or self.creative
        if name:
            body = self.house_ad("creatives", name)
            if body is not None:
                return body
        return self.fixture("xp_creative.json")


def default_answer(state, path, query):
    """(status, content type, body bytes) of an unscripted request."""
    if path in FIXTURES:
        return 200, "application/json", state.fixture(FIXTURES[path]).encode()
    if path == "/kavuro_xp.php":
        if query.get("ref") == "ref" or "cn" in query:
            return 200, "application/json", b'{"success": true}'
        if "tpl" in query:
            if query["tpl"] == "fullscreen":
                return 200, "application/json", state.fixture("xp_template.json").encode()
            body = state.house_ad("templates", query["tpl"])
            if body is None:
                return 200, "application/json", b'{"success": false, "info": "no such template"}'
            return 200, "application/json", body.encode()
        return 200, "application/json", state.creative_body().encode()
    if path.endswith(".png") and path.rsplit("/", 2)[-2:-1] == ["creatives"]:
        name = plain_name(path.rsplit("/", 1)[-1][:-len(".png")])
        picture = os.path.join(HOUSE_ADS, "images", (name or "") + ".png")
        if name and os.path.isfile(picture):
            with open(picture, "rb") as f:
                return 200, "image/png", f.read()
    for prefix, folder in ((ICONS, "new_icons"), (BANNERS, "banners")):
        if path.startswith(prefix):
            name = path[len(prefix):]
            picture = os.path.join(HERE, "fixtures", folder, name)
            if name and "/" not in name and not name.startswith(".") and os.path.isfile(picture):
                with open(picture, "rb") as f:
                    return 200, "image/png", f.read()
    if path.endswith(".png"):
        return 200, "image/png", png()
    if path.endswith(".shtml"):
        return 200, "text/html", b"<html><body>Mivoria stand-in page</body></html>"
    return 404, "application/json", b'{"success": false, "info": "no such path"}'


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "standin"

    def log_message(self, *args):  # the request log is ours
        pass

    def send_all(self, status, ctype, body, extra=None, announce=None):
        self.send_response(status)
        if ctype:
            self.send_header("Content-Type", ctype)
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body) if announce is None else announce))
        self.end_headers()
        try:
            self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True  # the game hung up (a body over its cap, a cancel)

    def control(self, path):
        state = self.server.state
        if self.command == "GET" and path == "/_standin/requests":
            with state.lock:
                body = json.dumps(state.requests).encode()
            return self.send_all(200, "application/json", body)
        if self.command == "POST" and path in ("/_standin/script", "/_standin/reset"):
            length = int(self.headers.get("Content-Length") or 0)
            data = self.rfile.read(length) if length else b""
            with state.lock:
                if path == "/_standin/reset":
                    state.rules = []
                else:
                    try:
                        rule = json.loads(data.decode() or "null")
                    except ValueError:
                        rule = None
                    if not isinstance(rule, dict):
                        return self.send_all(400, "application/json", b'{"error": "a rule is a JSON object"}')
                    state.rules.append(rule)
            return self.send_all(200, "application/json", b'{"ok": true}')
        return self.send_all(404, "application/json", b'{"error": "no such control"}')

    def handle_request(self):
        parts = urlsplit(self.path)
        path = parts.path
        if path.startswith("/_standin/"):
            return self.control(path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        state = self.server.state
        rule = state.match(path, query)
        way, extra = None, {}
        status, ctype, body = default_answer(state, path, query)
        if state.hostile and not rule:
            with state.lock:
                way, status, ctype, body, extra = state.hostile(path, status, ctype, body)
            body = state.fill(body.decode("utf-8", "surrogateescape")).encode("utf-8", "surrogateescape")
            time.sleep(extra.pop("_sleep", 0))
        state.log(self.requestline, path, query, way)
        if way == "drop":
            rule = {"drop": True}
        elif way == "short":
            self.close_connection = True
            return self.send_all(status, ctype, body, extra, announce=len(body) + 100)
        if rule and rule.get("drop"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if rule:
            status = int(rule.get("status", 200))
            if "preset" in rule:
                body = state.fill(PRESETS.get(rule["preset"], PRESETS["empty"])()).encode()
            if "body" in rule:
                body = state.fill(str(rule["body"])).encode()
            if "creative" in rule:
                body = state.creative_body(str(rule["creative"])).encode()
            if status == 304 or (300 <= status < 400 and "body" not in rule):
                body = b""
            ctype = rule.get("content_type", ctype)
            if "location" in rule:
                extra["Location"] = state.fill(str(rule["location"]))
            for k, v in (rule.get("headers") or {}).items():
                extra[str(k)] = state.fill(str(v))
            if rule.get("delay_ms"):
                extra[DELAY_HEADER] = str(int(rule["delay_ms"]))
            if rule.get("short"):
                self.close_connection = True
                return self.send_all(status, ctype, body, extra, announce=len(body) + 100)
        if status == 304:
            ctype = None
        self.send_all(status, ctype, body, extra)

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    ap.add_argument("--log", help="file that gets every request line")
    ap.add_argument("--script", help="JSON file with a list of rules")
    ap.add_argument("--adid", action="append", default=[], help="an advertising id to decipher with")
    ap.add_argument("--creative", help="the house-ad creative of tests/fixtures/house_ads/creatives to serve")
    ap.add_argument("--hostile", type=int, metavar="SEED", help="mangle replies as a hostile server would")
    ap.add_argument("--hostile-rate", type=float, default=0.6, help="the share of replies mangled (hostile mode)")
    a = ap.parse_args()
    rules = []
    if a.script:
        with open(a.script, encoding="utf-8") as f:
            rules = json.load(f)
        if not isinstance(rules, list):
            sys.exit("standin: the script is a JSON list of rules")
    server = ThreadingHTTPServer(("127.0.0.1", a.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    hostile = Hostile(a.hostile, a.hostile_rate) if a.hostile is not None else None
    server.state = State("127.0.0.1:%d" % port, a.log, rules, a.adid, a.creative, hostile)
    print("standin: http://127.0.0.1:%d" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
