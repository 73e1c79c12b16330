# SPDX-License-Identifier: GPL-3.0-or-later
"""Merlin's art: one SVG whose top-level groups are the parts the rig poses.

Coordinates are the figure's 128 x 128 logical pixels. Parts are named by the side of
the screen they are on: "arm-left" is the arm on the screen's left (his right arm).
Everything is drawn in the rest pose: arms spread, palms open, as on the splash.
"""
import math

OUTLINE = "#1b1f3b"
ROBE = "url(#robe)"
SKIN = "#f6d0ae"
SKIN_SHADE = "#e2a985"
WHITE = "#f7f7f2"
WHITE_SHADE = "#d5d9e2"
GOLD = "#ffd23f"
GOLD_DARK = "#c98f00"

# Rig geometry shared with the animations.
SHOULDER = {"left": (52.0, 64.0), "right": (76.0, 64.0)}
ELBOW = {"left": (41.0, 78.0), "right": (87.0, 78.0)}
WRIST = {"left": (31.0, 86.0), "right": (97.0, 86.0)}
NECK = (64.0, 60.0)
FEET = (64.0, 124.0)
HEAD_PIVOT = (64.0, 58.0)
EYE = {"left": (59.5, 47.6), "right": (68.5, 47.6)}
TRUMPET_MOUTH = (67.5, 58.5)
TRUMPET_GRIP = (84.0, 45.0)
BOOK_CENTRE = (64.0, 84.0)
SCROLL_CENTRE = (60.0, 86.0)
QUILL_GRIP = (80.0, 82.0)


def f(value):
    return f"{value:.2f}".rstrip("0").rstrip(".")


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def star(cx, cy, r, fill=GOLD, stroke=GOLD_DARK, width=0.5, inner=0.45, rotation=-90):
    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * inner
        angle = math.radians(rotation + i * 36)
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return f'<polygon points="{pts(points)}" fill="{fill}" stroke="{stroke}" stroke-width="{f(width)}" stroke-linejoin="round"/>'


def sparkle(cx, cy, r, fill="#fff6b0"):
    """A four-pointed twinkle."""
    s = r * 0.22
    d = (f"M{f(cx)},{f(cy - r)} Q{f(cx + s)},{f(cy - s)} {f(cx + r)},{f(cy)} "
         f"Q{f(cx + s)},{f(cy + s)} {f(cx)},{f(cy + r)} Q{f(cx - s)},{f(cy + s)} {f(cx - r)},{f(cy)} "
         f"Q{f(cx - s)},{f(cy - s)} {f(cx)},{f(cy - r)} Z")
    return f'<path d="{d}" fill="{fill}" stroke="{GOLD_DARK}" stroke-width="0.5" stroke-linejoin="round"/>'


def moon(cx, cy, r, rotation=0, fill=GOLD):
    """A crescent: an outer arc and an inner arc of a larger radius."""
    a = math.radians(rotation - 60)
    b = math.radians(rotation + 60)
    x1, y1 = cx + r * math.cos(a), cy + r * math.sin(a)
    x2, y2 = cx + r * math.cos(b), cy + r * math.sin(b)
    d = (f"M{f(x1)},{f(y1)} A{f(r)},{f(r)} 0 1 0 {f(x2)},{f(y2)} "
         f"A{f(r * 0.8)},{f(r * 0.8)} 0 0 1 {f(x1)},{f(y1)} Z")
    return f'<path d="{d}" fill="{fill}" stroke="{GOLD_DARK}" stroke-width="0.5" stroke-linejoin="round"/>'


def along(a, b, t, offset=0.0):
    """A point at fraction t from a to b, moved `offset` to the left of the direction."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length, dx / length
    return (a[0] + dx * t + nx * offset, a[1] + dy * t + ny * offset)


def frame_transform(origin, direction_deg):
    return f'translate({f(origin[0])},{f(origin[1])}) rotate({f(direction_deg)})'


def direction(a, b):
    return math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))


def upper_arm(side):
    s, e = SHOULDER[side], ELBOW[side]
    a1, a2 = along(s, e, -0.1, 5.2), along(s, e, -0.1, -5.2)
    b1, b2 = along(s, e, 1.0, 5.6), along(s, e, 1.0, -5.6)
    mid = along(s, e, -0.25, 0)
    d = (f"M{f(a1[0])},{f(a1[1])} Q{f(mid[0])},{f(mid[1])} {f(a2[0])},{f(a2[1])} "
         f"L{f(b2[0])},{f(b2[1])} L{f(b1[0])},{f(b1[1])} Z")
    fold = along(s, e, 0.55, 0)
    fold2 = along(s, e, 0.9, 1.5)
    return (f'<g id="arm-{side}-upper"><path d="{d}" fill="{ROBE}" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M{f(fold[0])},{f(fold[1])} L{f(fold2[0])},{f(fold2[1])}" stroke="#1a2d73" stroke-width="0.8" fill="none" stroke-linecap="round"/>'
            f'{star(*along(s, e, 0.45, 0), 2.2)}</g>')


def forearm(side):
    e, w = ELBOW[side], WRIST[side]
    a1, a2 = along(e, w, -0.15, 5.6), along(e, w, -0.15, -5.6)
    b1, b2 = along(e, w, 1.0, 8.2), along(e, w, 1.0, -8.2)
    c1, c2 = along(e, w, 0.78, 7.2), along(e, w, 0.78, -7.2)
    tip = along(e, w, 1.12, 0)
    d = (f"M{f(a1[0])},{f(a1[1])} L{f(b1[0])},{f(b1[1])} Q{f(tip[0])},{f(tip[1])} {f(b2[0])},{f(b2[1])} "
         f"L{f(a2[0])},{f(a2[1])} Z")
    cuff = (f"M{f(c1[0])},{f(c1[1])} L{f(b1[0])},{f(b1[1])} Q{f(tip[0])},{f(tip[1])} {f(b2[0])},{f(b2[1])} "
            f"L{f(c2[0])},{f(c2[1])} Q{f(along(e, w, 0.9, 0)[0])},{f(along(e, w, 0.9, 0)[1])} {f(c1[0])},{f(c1[1])} Z")
    return (f'<g id="arm-{side}-lower"><path d="{d}" fill="{ROBE}" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="{cuff}" fill="{GOLD}" stroke="{OUTLINE}" stroke-width="0.8" stroke-linejoin="round"/>'
            f'{moon(*along(e, w, 0.35, 0), 2.0, 200 if side == "left" else -20)}</g>')


def hand(side):
    """An open palm facing us, fingers along the forearm, thumb on top."""
    angle = direction(ELBOW[side], WRIST[side])
    thumb_side = -1 if side == "left" else 1
    fingers = "".join(
        f'<rect x="5.4" y="{f(y - 1.05)}" width="{f(length)}" height="2.1" rx="1.05" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.7"/>'
        for y, length in ((-2.3, 5.0), (-0.2, 5.6), (1.9, 4.6)))
    thumb_y = 3.4 * thumb_side
    return (f'<g id="hand-{side}"><g transform="{frame_transform(WRIST[side], angle)}">'
            f'<path d="M3,{f(thumb_y)} Q6,{f(thumb_y * 1.9)} 8.4,{f(thumb_y * 1.75)}" stroke="{OUTLINE}" stroke-width="2.9" fill="none" stroke-linecap="round"/>'
            f'<path d="M3,{f(thumb_y)} Q6,{f(thumb_y * 1.9)} 8.4,{f(thumb_y * 1.75)}" stroke="{SKIN}" stroke-width="1.6" fill="none" stroke-linecap="round"/>'
            f'{fingers}'
            f'<ellipse cx="4.2" cy="0" rx="3.9" ry="3.6" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<path d="M2.2,-1.8 Q4.5,0 2.2,1.8" stroke="{SKIN_SHADE}" stroke-width="0.7" fill="none"/>'
            f'</g></g>')


def pointing_hand(side):
    """A fist with the index finger stretched along the forearm."""
    angle = direction(ELBOW[side], WRIST[side])
    return (f'<g id="hand-{side}-point"><g transform="{frame_transform(WRIST[side], angle)}">'
            f'<rect x="5" y="-2.6" width="9" height="2.2" rx="1.1" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.7"/>'
            f'<ellipse cx="4.4" cy="0.6" rx="3.9" ry="3.4" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<path d="M5.5,0.2 L7.6,0.2 M5.5,2 L7.2,2" stroke="{SKIN_SHADE}" stroke-width="0.7" stroke-linecap="round"/>'
            f'</g></g>')


def defs():
    return f'''<defs>
<linearGradient id="robe" x1="0" y1="0" x2="1" y2="0.3">
 <stop offset="0" stop-color="#4a74e0"/><stop offset="0.55" stop-color="#2c4fb8"/><stop offset="1" stop-color="#1d3487"/>
</linearGradient>
<linearGradient id="hat" x1="0" y1="0" x2="1" y2="0.2">
 <stop offset="0" stop-color="#4b78e6"/><stop offset="0.6" stop-color="#2a4bb2"/><stop offset="1" stop-color="#1b2f80"/>
</linearGradient>
<radialGradient id="face" cx="0.45" cy="0.4" r="0.65">
 <stop offset="0" stop-color="#ffe2c6"/><stop offset="1" stop-color="{SKIN}"/>
</radialGradient>
<linearGradient id="beard" x1="0" y1="0" x2="0" y2="1">
 <stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#dfe3ea"/>
</linearGradient>
<linearGradient id="gold" x1="0" y1="0" x2="0" y2="1">
 <stop offset="0" stop-color="#ffe47a"/><stop offset="1" stop-color="#e0a800"/>
</linearGradient>
<linearGradient id="parchment" x1="0" y1="0" x2="0" y2="1">
 <stop offset="0" stop-color="#fff3d1"/><stop offset="1" stop-color="#ecd29a"/>
</linearGradient>
</defs>'''


def robe():
    body = ("M53,59 C47,61 45,68 44,78 C42,92 38,108 35,119 Q49,125 64,124 Q79,125 93,119 "
            "C90,108 86,92 84,78 C83,68 81,61 75,59 Q64,62 53,59 Z")
    hem = "M35,119 Q49,125 64,124 Q79,125 93,119 L92.2,116.2 Q78,121.6 64,121 Q50,121.6 35.8,116.2 Z"
    decorations = (star(52, 98, 3.2) + star(75, 108, 2.6) + star(81, 88, 2.0) + star(47, 112, 1.8)
                   + moon(58, 111, 3.2, 150) + moon(77, 95, 2.6, -30) + star(66, 100, 1.5))
    return (f'<g id="robe">'
            f'<path d="M45,121 Q40,126 47,126.5 L56,126 Q58,123 55,121 Z" fill="#5b2f86" stroke="{OUTLINE}" stroke-width="0.9"/>'
            f'<path d="M83,121 Q88,126 81,126.5 L72,126 Q70,123 73,121 Z" fill="#5b2f86" stroke="{OUTLINE}" stroke-width="0.9"/>'
            f'<path d="{body}" fill="{ROBE}" stroke="{OUTLINE}" stroke-width="1.1" stroke-linejoin="round"/>'
            f'<path d="M60,76 C58,92 56,106 54,120 M70,80 C72,96 73,108 75,121" stroke="#1a2d73" stroke-width="0.8" fill="none" stroke-linecap="round"/>'
            f'<path d="{hem}" fill="url(#gold)" stroke="{OUTLINE}" stroke-width="0.7"/>'
            f'{decorations}'
            f'<path d="M45,86 Q64,91 83,86 L83.3,89 Q64,94 44.7,89 Z" fill="#6b2fa0" stroke="{OUTLINE}" stroke-width="0.7"/>'
            f'</g>')


def head():
    return (f'<g id="head">'
            f'<path d="M51,44 C46,50 47,58 52,62 L56,56 Z" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<path d="M77,44 C82,50 81,58 76,62 L72,56 Z" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<ellipse cx="52.8" cy="49.5" rx="2.2" ry="3.2" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<ellipse cx="75.2" cy="49.5" rx="2.2" ry="3.2" fill="{SKIN}" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<ellipse cx="64" cy="49" rx="11" ry="12.4" fill="url(#face)" stroke="{OUTLINE}" stroke-width="1"/>'
            f'<ellipse cx="57" cy="53" rx="2.4" ry="1.5" fill="#f4a7a0" opacity="0.55"/>'
            f'<ellipse cx="71" cy="53" rx="2.4" ry="1.5" fill="#f4a7a0" opacity="0.55"/>'
            f'<ellipse cx="64" cy="52.2" rx="2.8" ry="2.4" fill="#f3b894" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<ellipse cx="63.2" cy="51.4" rx="0.9" ry="0.6" fill="#ffffff" opacity="0.7"/>'
            f'</g>')


def eyes():
    whites = "".join(
        f'<ellipse cx="{f(x)}" cy="{f(y)}" rx="2.6" ry="3.1" fill="#ffffff" stroke="{OUTLINE}" stroke-width="0.8"/>'
        for x, y in EYE.values())
    pupils = "".join(
        f'<circle cx="{f(x)}" cy="{f(y + 0.4)}" r="1.55" fill="#20243f"/><circle cx="{f(x + 0.5)}" cy="{f(y - 0.2)}" r="0.5" fill="#ffffff"/>'
        for x, y in EYE.values())
    closed = "".join(
        f'<path d="M{f(x - 2.7)},{f(y - 0.2)} Q{f(x)},{f(y + 2.4)} {f(x + 2.7)},{f(y - 0.2)}" stroke="{OUTLINE}" stroke-width="1.1" fill="none" stroke-linecap="round"/>'
        for x, y in EYE.values())
    return (f'<g id="eyes-open">{whites}</g><g id="pupils">{pupils}</g><g id="eyes-closed">{closed}</g>')


def brows():
    left = "M55,44.6 Q57,41.6 62.2,43.2 Q59,43.2 55.6,45.6 Z"
    right = "M73,44.6 Q71,41.6 65.8,43.2 Q69,43.2 72.4,45.6 Z"
    return (f'<g id="brow-left"><path d="{left}" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="0.7" stroke-linejoin="round"/></g>'
            f'<g id="brow-right"><path d="{right}" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="0.7" stroke-linejoin="round"/></g>')


def beard():
    outline = ("M52.5,51 C50,60 51,72 56,82 C58.5,88 61.5,94 64,99 C66.5,94 69.5,88 72,82 "
               "C77,72 78,60 75.5,51 C73,58 69,61 64,61 C59,61 55,58 52.5,51 Z")
    strands = ("M57,66 Q58,76 61,84 M64,64 Q64,78 64,92 M71,66 Q70,76 67,84 "
               "M54,58 Q54,66 57,72 M74,58 Q74,66 71,72")
    return (f'<g id="beard"><path d="{outline}" fill="url(#beard)" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="{strands}" stroke="{WHITE_SHADE}" stroke-width="0.8" fill="none" stroke-linecap="round"/></g>')


def mustache():
    d = ("M64,55 C60.5,53.3 56,54.5 53.5,58.6 C56.5,57.6 60,57.8 64,56.9 "
         "C68,57.8 71.5,57.6 74.5,58.6 C72,54.5 67.5,53.3 64,55 Z")
    return f'<g id="mustache"><path d="{d}" fill="{WHITE}" stroke="{OUTLINE}" stroke-width="0.8" stroke-linejoin="round"/></g>'


def mouths():
    dark = "#5c1d28"
    tongue = "#e86a6a"
    shapes = {
        "mouth-rest": (f'<path d="M60.4,59.6 Q64,63 67.6,59.6 Q64,61.4 60.4,59.6 Z" fill="#b8505a" stroke="{OUTLINE}" stroke-width="0.9" stroke-linejoin="round"/>'),
        "mouth-closed": f'<path d="M60.8,60.4 Q64,59.6 67.2,60.4" stroke="{OUTLINE}" stroke-width="1.2" fill="none" stroke-linecap="round"/>',
        "mouth-open": (f'<ellipse cx="64" cy="60.2" rx="2.7" ry="2.6" fill="{dark}" stroke="{OUTLINE}" stroke-width="0.8"/>'
                       f'<ellipse cx="64" cy="61.4" rx="1.6" ry="0.9" fill="{tongue}"/>'),
        "mouth-wide": (f'<path d="M59.6,58.8 Q64,60 68.4,58.8 Q67.6,63.8 64,63.8 Q60.4,63.8 59.6,58.8 Z" fill="{dark}" stroke="{OUTLINE}" stroke-width="0.8" stroke-linejoin="round"/>'
                       f'<path d="M60.2,59.1 Q64,60.1 67.8,59.1 L67.6,60.3 Q64,61 60.4,60.3 Z" fill="#ffffff"/>'
                       f'<ellipse cx="64" cy="62.6" rx="2" ry="0.9" fill="{tongue}"/>'),
        "mouth-round": f'<ellipse cx="64" cy="60.2" rx="1.6" ry="2.1" fill="{dark}" stroke="{OUTLINE}" stroke-width="0.8"/>',
        "mouth-teeth": (f'<rect x="60.6" y="58.6" width="6.8" height="2.8" rx="1.2" fill="#ffffff" stroke="{OUTLINE}" stroke-width="0.8"/>'
                        f'<path d="M60.8,60 L67.2,60 M64,58.8 L64,61.2" stroke="#b9bcc8" stroke-width="0.4"/>'),
    }
    return "".join(f'<g id="{name}">{shape}</g>' for name, shape in shapes.items())


def hat():
    cone = "M45,37 C51,30 55,20 60,11 C63,5.5 67,2 74,2.6 C79,3 81,6.5 83.5,8.4 C78,7.4 74.5,8.6 72.5,12.5 C74.5,20 78,29 83,37 Z"
    brim = '<ellipse cx="64" cy="37.6" rx="25" ry="4.8" fill="url(#hat)" stroke="{0}" stroke-width="1.1"/>'.format(OUTLINE)
    band = "M47.6,33.6 Q64,37.6 80.4,33.6 L81.8,36.4 Q64,40.6 46.2,36.4 Z"
    return (f'<g id="hat">{brim}'
            f'<path d="{cone}" fill="url(#hat)" stroke="{OUTLINE}" stroke-width="1.1" stroke-linejoin="round"/>'
            f'<path d="{band}" fill="url(#gold)" stroke="{OUTLINE}" stroke-width="0.7"/>'
            f'{star(62, 24, 3.6)}{star(72.5, 28.5, 2.2)}{moon(66.5, 15, 2.7, 160)}{star(57.5, 31, 1.4)}'
            f'<circle cx="83.8" cy="8.6" r="1.9" fill="url(#gold)" stroke="{OUTLINE}" stroke-width="0.6"/>'
            f'</g>')


def trumpet():
    mx, my = TRUMPET_MOUTH
    return (f'<g id="trumpet">'
            f'<path d="M{f(mx)},{f(my)} L97,30.5" stroke="{OUTLINE}" stroke-width="3.4" stroke-linecap="round"/>'
            f'<path d="M{f(mx)},{f(my)} L97,30.5" stroke="url(#gold)" stroke-width="2" stroke-linecap="round"/>'
            f'<path d="M93.5,33 L102,21 Q107,26 106.5,32.5 Z" fill="url(#gold)" stroke="{OUTLINE}" stroke-width="0.9" stroke-linejoin="round"/>'
            f'<ellipse cx="104.2" cy="26.8" rx="2.2" ry="6.4" transform="rotate(35 104.2 26.8)" fill="#f2b800" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<rect x="80" y="41" width="4" height="3" rx="0.8" transform="rotate(-45 82 42.5)" fill="#e0a800" stroke="{OUTLINE}" stroke-width="0.6"/>'
            f'<path d="M{f(mx)},{f(my)} l-1,1.2" stroke="{OUTLINE}" stroke-width="2.2" stroke-linecap="round"/>'
            f'<path d="M86,50 l4,-2 M74,46 l2,-6" stroke="none"/>'
            f'</g>')


def notes():
    def note(x, y, scale):
        return (f'<g transform="translate({f(x)},{f(y)}) scale({f(scale)})">'
                f'<ellipse cx="0" cy="6" rx="2.4" ry="1.8" transform="rotate(-20 0 6)" fill="{OUTLINE}"/>'
                f'<path d="M2,5.5 L2,-3 Q5,-2 6,1" stroke="{OUTLINE}" stroke-width="1.1" fill="none" stroke-linecap="round"/></g>')
    return f'<g id="notes">{note(108, 12, 1.0)}{note(116, 20, 0.8)}</g>'


def book():
    cx, cy = BOOK_CENTRE
    return (f'<g id="book">'
            f'<path d="M{f(cx - 15)},{f(cy - 7)} Q{f(cx - 7)},{f(cy - 10)} {f(cx)},{f(cy - 7)} Q{f(cx + 7)},{f(cy - 10)} {f(cx + 15)},{f(cy - 7)} '
            f'L{f(cx + 15)},{f(cy + 8)} Q{f(cx + 7)},{f(cy + 5)} {f(cx)},{f(cy + 8)} Q{f(cx - 7)},{f(cy + 5)} {f(cx - 15)},{f(cy + 8)} Z" '
            f'fill="#8c2f39" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<path d="M{f(cx - 13.5)},{f(cy - 7.5)} Q{f(cx - 7)},{f(cy - 10)} {f(cx)},{f(cy - 6.5)} L{f(cx)},{f(cy + 6.5)} '
            f'Q{f(cx - 7)},{f(cy + 4)} {f(cx - 13.5)},{f(cy + 6)} Z" fill="url(#parchment)" stroke="{OUTLINE}" stroke-width="0.6"/>'
            f'<path d="M{f(cx + 13.5)},{f(cy - 7.5)} Q{f(cx + 7)},{f(cy - 10)} {f(cx)},{f(cy - 6.5)} L{f(cx)},{f(cy + 6.5)} '
            f'Q{f(cx + 7)},{f(cy + 4)} {f(cx + 13.5)},{f(cy + 6)} Z" fill="url(#parchment)" stroke="{OUTLINE}" stroke-width="0.6"/>'
            + "".join(f'<path d="M{f(cx - 11.5)},{f(cy - 4 + i * 2.4)} Q{f(cx - 6)},{f(cy - 5.6 + i * 2.4)} {f(cx - 2)},{f(cy - 3.8 + i * 2.4)} '
                      f'M{f(cx + 2)},{f(cy - 3.8 + i * 2.4)} Q{f(cx + 6)},{f(cy - 5.6 + i * 2.4)} {f(cx + 11.5)},{f(cy - 4 + i * 2.4)}" '
                      f'stroke="#8a7a5a" stroke-width="0.5" fill="none"/>' for i in range(4))
            + star(cx + 7, cy - 3.2, 1.3, fill="#c0392b", stroke="#7a1f1f", width=0.3)
            + f'</g>')


def book_page():
    cx, cy = BOOK_CENTRE
    return (f'<g id="book-page"><path d="M{f(cx)},{f(cy - 6.5)} Q{f(cx + 7)},{f(cy - 9.6)} {f(cx + 13)},{f(cy - 7.3)} '
            f'L{f(cx + 13)},{f(cy + 5.8)} Q{f(cx + 7)},{f(cy + 4)} {f(cx)},{f(cy + 6.5)} Z" fill="#fff8e6" stroke="{OUTLINE}" stroke-width="0.6"/></g>')


def scroll():
    cx, cy = SCROLL_CENTRE
    return (f'<g id="scroll">'
            f'<rect x="{f(cx - 13)}" y="{f(cy - 9)}" width="26" height="18" fill="url(#parchment)" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<rect x="{f(cx - 15)}" y="{f(cy - 10.5)}" width="30" height="3.4" rx="1.7" fill="#e8c987" stroke="{OUTLINE}" stroke-width="0.8"/>'
            f'<rect x="{f(cx - 15)}" y="{f(cy + 7.5)}" width="30" height="3.4" rx="1.7" fill="#e8c987" stroke="{OUTLINE}" stroke-width="0.8"/>'
            + "".join(f'<path d="M{f(cx - 10)},{f(cy - 4.5 + i * 3)} q3,-1.4 6,0 t6,0 t5,0" stroke="#4a3b7a" stroke-width="0.6" fill="none"/>' for i in range(3))
            + f'</g>')


def quill():
    gx, gy = QUILL_GRIP
    return (f'<g id="quill">'
            f'<path d="M{f(gx - 3.5)},{f(gy + 7)} C{f(gx + 2)},{f(gy - 2)} {f(gx + 7)},{f(gy - 12)} {f(gx + 14)},{f(gy - 19)} '
            f'C{f(gx + 12)},{f(gy - 9)} {f(gx + 6)},{f(gy - 2)} {f(gx - 3.5)},{f(gy + 7)} Z" fill="#ffffff" stroke="{OUTLINE}" stroke-width="0.7" stroke-linejoin="round"/>'
            f'<path d="M{f(gx - 3.5)},{f(gy + 7)} L{f(gx + 11)},{f(gy - 14)}" stroke="#9aa0ab" stroke-width="0.6"/>'
            f'<path d="M{f(gx - 3.5)},{f(gy + 7)} l-1.2,2" stroke="{OUTLINE}" stroke-width="1" stroke-linecap="round"/>'
            f'</g>')


def question():
    d = ("M34,13 C34,6 44,5 44,12 C44,16 39,17 39,21 L39,23 L35.4,23 L35.4,20.4 C35.4,15.6 40.4,15 40.4,12 "
         "C40.4,9 37.6,9 37.6,13 Z")
    return (f'<g id="question"><path d="{d}" fill="{GOLD}" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<circle cx="37.2" cy="27" r="2.1" fill="{GOLD}" stroke="{OUTLINE}" stroke-width="1"/></g>')


def exclaim():
    return (f'<g id="exclaim"><path d="M100,4 L106,4 L104.4,19 L101.6,19 Z" fill="#ff5a4a" stroke="{OUTLINE}" stroke-width="1" stroke-linejoin="round"/>'
            f'<circle cx="103" cy="23.6" r="2.3" fill="#ff5a4a" stroke="{OUTLINE}" stroke-width="1"/></g>')


SPARKLES = [(22, 40, 5), (104, 48, 5.5), (30, 100, 4.5), (100, 104, 4), (64, 14, 4), (14, 72, 3.5), (114, 80, 3.5)]


def sparkles():
    return "".join(f'<g id="sparkle-{i + 1}">{sparkle(x, y, r)}</g>' for i, (x, y, r) in enumerate(SPARKLES))


def svg(include_props=True):
    parts = [defs(), robe(), upper_arm("left"), upper_arm("right"), forearm("left"), forearm("right"),
             head(), beard()]
    parts += [eyes(), brows(), mouths(), mustache(), hat(), hand("left"), hand("right"), pointing_hand("right")]
    if include_props:
        parts += [book(), book_page(), scroll(), quill(), trumpet(), notes(), question(), exclaim(), sparkles()]
    body = "\n".join(parts)
    return f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 128 128" width="128" height="128">\n{body}\n</svg>\n'
