"""The sixteen pets: kind measures shared by the pets of a kind, and each pet's own look.

Layer boxes: every pet file is a window of the character plane (neck at 0, 0). A part is
(width, height, position x, position y, anchor pixel x, anchor pixel y); its window starts at
(position - anchor pixel).
"""

KINDS = ("cat", "dog", "monkey", "rabbit")
KIND_NUMBER = {"cat": 1, "dog": 2, "monkey": 3, "rabbit": 4}

# The head differs per kind; the monkey's side ears and the rabbit's long ears need more room.
HEAD = {
    "cat": (195, 173, 0, 0, 92, 168),
    "dog": (195, 173, 0, 0, 92, 168),
    "monkey": (215, 173, 0, 0, 107, 168),
    "rabbit": (215, 250, 0, 0, 107, 245),
}

# Every other part has the same box for every pet, so the symptom spots stay on the fur.
PARTS = {
    "body": (142, 165, -2, 55, 71, 82.5),
    "tail": (70, 93, 0, 94, 55, 10),
    "paw-left": (84, 85, -13, -7, 79, 5),
    "paw-right": (80, 86, 15, -6, 6, 6),
    "eyebrow": (54, 13, 0, -105, 27, 6.5),
    "hi5-1": (65, 45, -56, 10, 32.5, 22.5),
    "hi5-2": (85, 80, -87, -18, 42.5, 40),
}

# Where the infected-ear prop stands (head group) and the size of the kind's ear masks.
EAR_POINTS = {
    "cat": ((-67, -123), (78, -110)),
    "dog": ((-46, -126), (46.5, -126.5)),
    "monkey": ((-88, -69), (88.5, -68.75)),
    "rabbit": ((-83, -125.5), (84, -125.5)),
}
EAR_MASK = {"cat": (56, 84), "dog": (48, 48), "monkey": (56, 64), "rabbit": (92, 80)}

EYES = ((-36, -71), (36, -71))
MOUTH = (0, -50)


def box(part):
    w, h, px, py, ax, ay = part
    return (px - ax, py - ay, w, h)


# Each pet's look. fur: main coat; light: muzzle, chest and belly; dark: markings; ear: inner ear;
# nose; brow; pattern: the markings drawn; extra: a worn or grown detail that tells pets apart.
PETS = {
    "cat": [
        dict(fur="#f5a54a", light="#fff0d8", dark="#d4712a", ear="#f7a9b4", nose="#ef8598",
             pattern="tabby", extra=None),
        dict(fur="#a3afbf", light="#f7f8fb", dark="#7d8a9c", ear="#f3b3c0", nose="#e88fa3",
             pattern="blaze", extra="socks"),
        dict(fur="#474b57", light="#fbfbfb", dark="#30333c", ear="#f2a7b6", nose="#f08ba0",
             pattern="tuxedo", extra="socks"),
        dict(fur="#fff5e8", light="#ffffff", dark="#4d3b34", ear="#f7b0bd", nose="#f28fa2",
             pattern="calico", extra=None, patch="#f0a050"),
    ],
    "dog": [
        dict(fur="#d98d48", light="#fff8ee", dark="#6b4128", ear="#e9b58f", nose="#3b2620",
             pattern="beagle", extra="collar", collar="#3d8fe0"),
        dict(fur="#fbfbfb", light="#ffffff", dark="#2f3036", ear="#f2c1c6", nose="#2f2a2a",
             pattern="spots", extra="collar", collar="#e2413f"),
        dict(fur="#f0bf5e", light="#fff1cc", dark="#d99b3c", ear="#f6cfa2", nose="#4a2c22",
             pattern="plain", extra="collar", collar="#43b35a"),
        dict(fur="#8d5b3e", light="#e9c7a6", dark="#5e3a27", ear="#d9a58a", nose="#2f1d17",
             pattern="patch", extra="collar", collar="#f2c230"),
    ],
    "monkey": [
        dict(fur="#8b5a3a", light="#f6d3ad", dark="#6b4129", ear="#f6d3ad", nose="#6b4129",
             pattern="plain", extra="tuft"),
        dict(fur="#d8772f", light="#fadcb8", dark="#b25a1c", ear="#fadcb8", nose="#9a4f1e",
             pattern="plain", extra="mop"),
        dict(fur="#8f8f9c", light="#f6cfc7", dark="#6c6c78", ear="#f6cfc7", nose="#a8736b",
             pattern="crown", extra="crown"),
        dict(fur="#5b3b2b", light="#efc9a0", dark="#3f281d", ear="#efc9a0", nose="#4a2f22",
             pattern="plain", extra="bow", bow="#ff6fa8"),
    ],
    "rabbit": [
        dict(fur="#fbf8f6", light="#ffffff", dark="#e6dcd8", ear="#f8b4c4", nose="#f58aa5",
             pattern="plain", extra=None),
        dict(fur="#c9a27a", light="#fbf0e2", dark="#a57e58", ear="#f3b9b9", nose="#e58598",
             pattern="wild", extra=None),
        dict(fur="#a9abb9", light="#f7f7fa", dark="#8a8c9b", ear="#f5bccb", nose="#ea8ea6",
             pattern="muzzle", extra=None),
        dict(fur="#fdfbf8", light="#ffffff", dark="#54464a", ear="#f7b3c2", nose="#f28aa4",
             pattern="dutch", extra=None),
    ],
}

IRIS = {"cat": "#69b53a", "dog": "#8a5a2e", "monkey": "#a0642a", "rabbit": "#4c78c9"}


def pets():
    """(kind, n, look) for the sixteen pets, in catalogue order."""
    for kind in KINDS:
        for n, look in enumerate(PETS[kind], start=1):
            yield kind, n, look


def lid_colour(kind, look):
    """The fur round the eyes, which the eyelids are painted in."""
    if kind == "monkey":
        return look["light"]
    if look["pattern"] == "dutch":
        return look["dark"]
    return look["fur"]
