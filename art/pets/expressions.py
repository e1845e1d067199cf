"""The living parts of a pet's face: eye white, red overlay, outline, eye mask, pupils, eyelids, the five
mouths and the mask of the wide-open mouth.

Eye drawings use the eye's own plane: (0, 0) is the eye's centre, the image spans x -23..23 and
y -20.5..20.5. Every eye part is drawn as a left eye; the right eye shows it mirrored. Mouth drawings
use the mouth's plane: (0, 0) is its top centre, the image spans x -20..20 and y 0..31.
"""
from petkit import INK, canvas, ell, f, path, shade, smooth

EYE_BOX = (-23, -20.5, 46, 41)
# The mask is centred half a unit right and one unit down of the eye's centre.
EYE_MASK_BOX = (-23.5, -21, 48, 44)
EYE_RX, EYE_RY, EYE_CY = 19.5, 17.5, 0.5

MOUTH_BOX = (-20, 0, 40, 31)
# The throat germs' mask is centred on (0, 17.5) of the mouth.
MOUTH5_MASK_BOX = (-20, 1.5, 40, 32)


def _eye(fill, grow=0.0, extra=""):
    return ell(0, EYE_CY, EYE_RX + grow, EYE_RY + grow, fill, extra=extra)


def eye_white():
    s = canvas(EYE_BOX)
    g = s.linear([(0, "#dfe5ee"), (0.35, "#ffffff"), (1, "#ffffff")])
    s.add(_eye(g, 0.6))
    return s


def eye_red():
    s = canvas(EYE_BOX)
    s.add(_eye("#ff5a5a", 0.6, 'opacity="0.33"'))
    veins = ["M-19 -3 Q-13 -4 -9 -1 Q-6 1 -4 0", "M-16 10 Q-11 7 -7 8", "M-11 -14 Q-8 -10 -9 -6",
             "M19 2 Q13 0 9 3 Q7 4 5 3", "M15 -11 Q11 -8 8 -8", "M10 14 Q8 10 10 7"]
    for d in veins:
        s.add(path(d, "none", "#d8202a", 1.3, 'opacity="0.9"'))
    return s


def eye_line():
    s = canvas(EYE_BOX)
    s.add(ell(0, EYE_CY, EYE_RX, EYE_RY, "none", INK, 2.4))
    # a heavier upper lid line and a little lash at the outer corner
    s.add(path(f"M-19.2 -2 Q-17 -17 0 -17 Q15 -17 19.4 -4", "none", INK, 3.6))
    s.add(path("M-18.4 -5 Q-20.6 -7.8 -21.2 -11", "none", INK, 2.2))
    return s


def eye_mask():
    s = canvas(EYE_MASK_BOX)
    s.add(f'<rect x="-30" y="-30" width="60" height="60" fill="#000000"/>')
    s.add(_eye("#ffffff", 0.4))
    return s


def pupil(iris):
    s = canvas((-18.5, -18.5, 37, 37))
    g = s.radial([(0, shade(iris, -0.35)), (0.65, iris), (1, shade(iris, 0.45))], cx=0.5, cy=0.6, r=0.55)
    s.add(ell(0, 0, 15.5, 15.5, g, INK, 1.4))
    s.add(ell(0, 0.5, 8.5, 9.5, "#1d1412"))
    s.add(ell(-5.5, -6.5, 4.6, 4.2, "#ffffff"))
    s.add(ell(5, 5.5, 2.2, 2.2, "#ffffff", extra='opacity="0.85"'))
    return s


def eyelid(colour, closed):
    """A left eyelid in the fur's colour: half covers the upper part, closed the whole eye."""
    s = canvas(EYE_BOX)
    top = shade(colour, 0.07)
    g = s.linear([(0, top), (0.75, colour), (1, colour)])
    rx, ry = EYE_RX + 2.2, EYE_RY + 2.2
    if closed:
        s.add(ell(0, EYE_CY, rx, ry, g))
        s.add(path("M-19.5 2 Q0 16 19.5 2", "none", INK, 3.2))
        s.add(path("M-18.3 4.5 Q-20.6 6.8 -21.3 9.5", "none", INK, 2.0))
        s.add(path("M-14 8.5 Q-16 11.5 -16.2 14.5", "none", INK, 2.0))
    else:
        # the upper half of the eye ellipse, its lower edge bowing down a little
        d = (f"M{-rx} 0.5 A{rx} {ry} 0 0 1 {rx} 0.5 "
             f"Q0 7.5 {-rx} 0.5 Z")
        s.add(path(d, g))
        s.add(path("M-19.5 -0.5 Q0 6.6 19.5 -0.5", "none", INK, 3.2))
        s.add(path("M-18.4 1 Q-20.6 3.3 -21.3 6", "none", INK, 2.0))
    return s


# -- mouths -----------------------------------------------------------------------------------

MOUTH_RED = "#9c2f3a"
TONGUE = "#f27a8c"


def mouth(kind):
    s = canvas(MOUTH_BOX)
    philtrum = path("M0 0.5 L0 7", "none", INK, 2.2)
    if kind == 1:  # sad
        s.add(path("M0 0.5 L0 9", "none", INK, 2.2))
        s.add(path("M-12 18 Q-7 9 0 9 Q7 9 12 18", "none", INK, 2.4))
    elif kind == 2:  # normal
        s.add(philtrum)
        s.add(path("M-13 6 Q-6.5 14 0 7 Q6.5 14 13 6", "none", INK, 2.4))
    elif kind == 3:  # happy
        d = "M-15 6 Q-7 9 0 7 Q7 9 15 6 Q13 25 0 26 Q-13 25 -15 6 Z"
        s.add(path(d, MOUTH_RED))
        s.add(f'<clipPath id="hm"><path d="{d}"/></clipPath>')
        s.add(f'<g clip-path="url(#hm)">{ell(0, 26, 10, 8, TONGUE)}</g>')
        s.add(path(d, "none", INK, 2.3))
        s.add(philtrum)
    elif kind == 4:  # opened ("aah", and each chew)
        d = smooth([(0, 7), (9, 9), (12.5, 17), (9, 26), (0, 28.5), (-9, 26), (-12.5, 17), (-9, 9)])
        s.add(path(d, MOUTH_RED))
        s.add(f'<clipPath id="om"><path d="{d}"/></clipPath>')
        s.add(f'<g clip-path="url(#om)">{ell(0, 29, 9, 7, TONGUE)}</g>')
        s.add(path(d, "none", INK, 2.3))
        s.add(path("M0 0.5 L0 7", "none", INK, 2.2))
    else:  # wide open, showing the throat
        d = throat_opening()
        s.add(path(d, "#7a1f2c"))
        s.add(f'<clipPath id="tm"><path d="{d}"/></clipPath>')
        inner = (ell(0, 14, 10, 9, "#5a1020") + path("M-3 4 Q0 3 3 4 L2.4 10 Q0 13 -2.4 10 Z", "#d9576a")
                 + ell(0, 31, 17, 8, TONGUE) + path("M0 25 L0 30", "none", shade(TONGUE, 0.3), 1.3))
        s.add(f'<g clip-path="url(#tm)">{inner}</g>')
        s.add(path(d, "none", INK, 2.4))
    return s


def throat_opening(grow=0.0):
    g = grow
    return smooth([(0, 3 - g), (11 + g, 3.5 - g), (17 + g, 10), (16.5 + g, 20.5), (10 + g, 27.5 + g), (0, 29 + g),
                   (-10 - g, 27.5 + g), (-16.5 - g, 20.5), (-17 - g, 10), (-11 - g, 3.5 - g)])


def mouth5_mask():
    s = canvas(MOUTH5_MASK_BOX)
    s.add('<rect x="-30" y="-10" width="60" height="60" fill="#000000"/>')
    s.add(path(throat_opening(-1.0), "#ffffff"))
    return s
