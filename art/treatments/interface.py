"""The treatments' shared buttons: Back and Next, and one round step icon per tool (11 normal, 12 pressed).

A step icon shows the very tool the step brings, drawn small, so the child links icon and tool."""
from kit import Doc, OUT, circle, ellipse, rect, path, line, group, tr, shine
from registry import register
import fever
import fall
import ears
import throat
import stomach

D = "images/interface/"

# ring colours of the step icons, one per treatment
RING = {"throat": ("#ff8fb3", "#e0457a"), "fever": ("#ff9b6a", "#e0532a"), "fall": ("#8fdc6a", "#3f9a2a"),
        "ears": ("#c6a2ff", "#7b4fd1"), "stomach": ("#ffd45c", "#d99a00")}


def arrow_button(direction, pressed):
    d = Doc(65, 59)
    light, main, dark = (("#ffc46e", "#ff8a1c", "#c65a00") if direction < 0 else ("#b9f08a", "#4fc23a", "#2c7d1b"))
    dy = 2 if pressed else 0
    face = d.linear([(0, light), (0.55, main), (1, dark)] if not pressed else [(0, main), (1, dark)], 0, 0, 0, 1)
    d.add(rect(3, 6, 59, 51, 17, fill="#000000", opacity=0.2 if not pressed else 0.12))
    d.add(rect(3, 2 + dy, 59, 51, 17, fill=face, stroke=OUT, stroke_width=2.2))
    d.add(rect(10, 6 + dy, 45, 14, 7, fill="#ffffff", opacity=0.3 if not pressed else 0.15))
    # a fat rounded arrow
    s = direction
    cx, cy = 32.5, 27.5 + dy
    pts = [(cx + s * 15, cy), (cx + s * 1, cy - 15), (cx + s * 1, cy - 7), (cx - s * 15, cy - 7),
           (cx - s * 15, cy + 7), (cx + s * 1, cy + 7), (cx + s * 1, cy + 15)]
    dd = "M" + " L".join(f"{x},{y}" for x, y in pts) + " Z"
    d.add(path(dd, fill="#ffffff", stroke=OUT, stroke_width=2, stroke_linejoin="round"))
    return d


for _name, _dir in (("back", -1), ("next", 1)):
    register(D + f"button_{_name}11.png", 65, 59, arrow_button, (_dir, False))
    register(D + f"button_{_name}12.png", 65, 59, arrow_button, (_dir, True))


# -- step icons -----------------------------------------------------------------------------
def placed(art, w, h, size, rot=0, dx=0, dy=0):
    """The tool drawing (its own w x h box) centred in the badge, fitted to `size`."""
    k = size / max(w, h)
    return group(art, transform=f"translate({30.5 + dx} {29.5 + dy}) rotate({rot}) scale({k}) translate({-w / 2} {-h / 2})")


def tweezers_art(d):
    return group(fall.tweezer_leg(d, 5, False), fall.tweezer_leg(d, -10, True))


def ultrasound_art(d):
    # the probe beside a little screen showing the scan
    screen = group(rect(0, 0, 44, 34, 6, fill="#3b4a66", stroke=OUT, stroke_width=2),
               rect(4, 4, 36, 24, 3, fill="#1c2a44"),
               path("M8,22 Q14,8 22,14 Q30,20 36,10", fill="none", stroke="#6ee0ff", stroke_width=2.2,
                    stroke_linecap="round"),
               circle(22, 31, 1.5, fill="#6ee06a"))
    probe = group(stomach.probe_shape(d, with_cable=False), transform="translate(40 8) scale(0.42)")
    return group(screen, probe, transform="translate(2 8)")


def food_art(d):
    bowl = d.linear([(0, "#ffd45c"), (1, "#e09a00")], 0, 0, 0, 1)
    return group(group(stomach.food_carrot(d), transform="translate(20 -8) rotate(10) scale(0.8)"),
             group(stomach.food_fish(d), transform="translate(-4 -2) scale(0.8)"),
             path("M2,30 L60,30 Q58,52 31,54 Q4,52 2,30 Z", fill=bowl, stroke=OUT, stroke_width=1.8),
             ellipse(31, 30, 29, 4, fill="#ffe9a8", stroke=OUT, stroke_width=1.5),
             path("M10,36 Q14,46 24,49", fill="none", stroke="#ffffff", stroke_width=2, stroke_linecap="round",
                  opacity=0.6))


def icon_art(d, stem):
    if stem == "magnifier":
        return placed(throat.magnifier_shape(d), 79, 121, 46, rot=-35, dx=2, dy=2)
    if stem == "spray-throat":
        return placed(throat.throat_spray_shape(d), 85, 100, 40, dx=1)
    if stem == "thermometer":
        return placed(fever.thermometer_art(d, True), 52, 85, 44, rot=20)
    if stem == "ice-pack":
        return placed(fever.ice_pack_shape(d), 58, 43, 42)
    if stem == "eye-drops":
        return placed(fever.eye_drops_shape(d), 43, 89, 42, rot=20)
    if stem == "syrup":
        return group(placed(fever.bottle_shape(d, 1), 66, 117, 38, dx=-6),
                 placed(fever.spoon_shape(d, 1), 131, 26, 30, rot=-35, dx=9, dy=9))
    if stem == "tweezers":
        return placed(tweezers_art(d), 40, 85, 44, rot=35, dx=-3)
    if stem == "spray":
        return placed(fall.tick_spray_shape(d, False), 54, 108, 44)
    if stem == "balm":
        return placed(fall.balm_shape(d), 51, 88, 42, rot=30)
    if stem == "cotton-stick":
        return placed(fall.cotton_stick_shape(d, False), 23, 81, 44, rot=35)
    if stem == "flashlight":
        return placed(ears.flashlight_shape(d, True), 64, 87, 44, rot=20)
    if stem == "ear-cotton":
        return group(ears.cotton_ball(d, 30.5, 30, 17, 1))
    if stem == "ultrasound":
        return placed(ultrasound_art(d), 62, 58, 44)
    if stem == "food":
        return placed(food_art(d), 62, 56, 42)
    raise KeyError(stem)


def step_icon(stem, scene, pressed):
    d = Doc(61, 62)
    light, dark = RING[scene]
    dy = 2 if pressed else 0
    face = d.radial([(0, "#ffffff"), (0.75, "#f1f8ff"), (1, "#cfe4f7")] if not pressed else
                 [(0, "#fffbe0"), (0.75, "#fff0a8"), (1, "#ffd45c")], 0.45, 0.4, 0.65)
    d.add(circle(30.5, 33, 27.5, fill="#000000", opacity=0.2 if not pressed else 0.1))
    d.add(circle(30.5, 29.5 + dy, 27.5, fill=light if not pressed else dark, stroke=OUT, stroke_width=2))
    d.add(circle(30.5, 29.5 + dy, 22.5, fill=face, stroke=OUT, stroke_width=1.2))
    d.add(group(icon_art(d, stem), transform=f"translate(0 {dy})" if dy else None))
    d.add(path(f"M12,{22 + dy} A20,20 0 0 1 26,{9 + dy}", fill="none", stroke="#ffffff", stroke_width=3,
               stroke_linecap="round", opacity=0.7))
    return d


STEPS = (("magnifier", "throat"), ("spray-throat", "throat"), ("thermometer", "fever"), ("ice-pack", "fever"),
         ("eye-drops", "fever"), ("syrup", "fever"), ("tweezers", "fall"), ("spray", "fall"), ("balm", "fall"),
         ("cotton-stick", "fall"), ("flashlight", "ears"), ("ear-cotton", "ears"), ("ultrasound", "stomach"),
         ("food", "stomach"))

for _stem, _scene in STEPS:
    register(D + f"button_{_stem}11.png", 61, 62, step_icon, (_stem, _scene, False))
    register(D + f"button_{_stem}12.png", 61, 62, step_icon, (_stem, _scene, True))
