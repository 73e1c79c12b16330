#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Assembles assets/Merlin.acs (and the icon assets/vellori.svg) from the art in art.py
and the rig and animations below. Run it after changing either; commit its output."""
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import art  # noqa: E402

ASSETS = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# id, parent, pivot, z, hidden at rest
RIG = [
    ("robe", "figure", art.FEET, 10, False),
    ("head", "robe", art.HEAD_PIVOT, 28, False),
    ("beard", "head", (64, 58), 32, False),
    ("eyes-open", "head", (64, 47.6), 30, False),
    ("pupils", "head", (64, 47.6), 31, False),
    ("eyes-closed", "head", (64, 47.6), 30, False),
    ("brow-left", "head", (58.6, 43.6), 36, False),
    ("brow-right", "head", (69.4, 43.6), 36, False),
    ("mouth-rest", "head", (64, 60), 33, False),
    ("mouth-closed", "head", (64, 60), 33, False),
    ("mouth-open", "head", (64, 60), 33, False),
    ("mouth-wide", "head", (64, 60), 33, False),
    ("mouth-round", "head", (64, 60), 33, False),
    ("mouth-teeth", "head", (64, 60), 33, False),
    ("mustache", "head", (64, 56), 34, False),
    ("hat", "head", (64, 38), 40, False),
    ("arm-left-upper", "robe", art.SHOULDER["left"], 54, False),
    ("arm-left-lower", "arm-left-upper", art.ELBOW["left"], 56, False),
    ("hand-left", "arm-left-lower", art.WRIST["left"], 62, False),
    ("arm-right-upper", "robe", art.SHOULDER["right"], 54, False),
    ("arm-right-lower", "arm-right-upper", art.ELBOW["right"], 56, False),
    ("hand-right", "arm-right-lower", art.WRIST["right"], 62, False),
    ("hand-right-point", "arm-right-lower", art.WRIST["right"], 62, True),
    ("book", "robe", art.BOOK_CENTRE, 50, True),
    ("book-page", "book", art.BOOK_CENTRE, 51, True),
    ("scroll", "robe", art.SCROLL_CENTRE, 50, True),
    ("quill", "robe", art.QUILL_GRIP, 60, True),
    ("trumpet", "robe", art.TRUMPET_MOUTH, 60, True),
    ("notes", "figure", (110, 18), 80, True),
    ("question", "figure", (38, 18), 80, True),
    ("exclaim", "figure", (103, 14), 80, True),
] + [(f"sparkle-{i + 1}", "figure", (x, y), 90, True) for i, (x, y, r) in enumerate(art.SPARKLES)]

SIDES = ("left", "right")


# ---- pose helpers -------------------------------------------------------------------

def merge(*poses):
    result = {}
    for pose in poses:
        for part, fields in pose.items():
            result.setdefault(part, {}).update(fields)
    return result


def key(at, *poses, ease="inOut", mouth=None, eyes=None, sound=None):
    entry = {"at": int(at)}
    if ease != "inOut":
        entry["ease"] = ease
    if mouth:
        entry["mouth"] = mouth
    if eyes:
        entry["eyes"] = eyes
    if sound:
        entry["sound"] = sound
    merged = merge(*poses)
    if merged:
        entry["poses"] = {part: {k: round(v, 2) if isinstance(v, float) else v for k, v in fields.items()}
                          for part, fields in merged.items()}
    return entry


def angle_of(a, b):
    return math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))


def wrap(degrees):
    while degrees > 180:
        degrees -= 360
    while degrees <= -180:
        degrees += 360
    return degrees


def reach(side, target, hand=None, bend=1):
    """Rotations that put the wrist of `side` at `target` (two-bone IK, elbow outwards).
    `hand` is the world direction of the fingers in degrees (0 = right, -90 = up)."""
    s, e, w = art.SHOULDER[side], art.ELBOW[side], art.WRIST[side]
    upper_length = math.dist(s, e)
    lower_length = math.dist(e, w)
    distance = min(max(math.dist(s, target), abs(upper_length - lower_length) + 0.01), upper_length + lower_length - 0.01)
    towards = math.atan2(target[1] - s[1], target[0] - s[0])
    inner = math.acos((upper_length ** 2 + distance ** 2 - lower_length ** 2) / (2 * upper_length * distance))
    # The elbow points away from the body: down-left on the left, down-right on the right.
    sign = (1 if side == "left" else -1) * bend
    upper_world = towards + sign * inner
    elbow = (s[0] + upper_length * math.cos(upper_world), s[1] + upper_length * math.sin(upper_world))
    lower_world = math.atan2(target[1] - elbow[1], target[0] - elbow[0])
    upper = wrap(math.degrees(upper_world) - angle_of(s, e))
    lower_total = wrap(math.degrees(lower_world) - angle_of(e, w))
    pose = {f"arm-{side}-upper": {"rotate": upper}, f"arm-{side}-lower": {"rotate": wrap(lower_total - upper)}}
    if hand is not None:
        pose[f"hand-{side}"] = {"rotate": wrap(hand - angle_of(e, w) - lower_total)}
    return pose


def hand_turn(side, degrees):
    return {f"hand-{side}": {"rotate": degrees}}


def part(name, **fields):
    mapping = {"rotate": "rotate", "x": "x", "y": "y", "scale": "scale", "opacity": "opacity", "visible": "visible",
               "scaleX": "scaleX", "scaleY": "scaleY"}
    return {name: {mapping[k]: v for k, v in fields.items()}}


def look(x=0.0, y=0.0):
    return part("pupils", x=x, y=y)


def brows(lift=0.0, frown=0.0, left_lift=None, right_lift=None):
    left = lift if left_lift is None else left_lift
    right = lift if right_lift is None else right_lift
    return merge(part("brow-left", y=-left, rotate=frown), part("brow-right", y=-right, rotate=-frown))


def show(name, **fields):
    return part(name, visible=True, **fields)


def mirror(keys):
    """The same animation facing the other way: sides swapped, turns and shifts negated."""
    def swap(name):
        if "left" in name:
            return name.replace("left", "right")
        if "right" in name:
            return name.replace("right", "left")
        return name
    result = []
    for entry in keys:
        entry = json.loads(json.dumps(entry))
        poses = {}
        for name, fields in entry.get("poses", {}).items():
            if "rotate" in fields:
                fields["rotate"] = -fields["rotate"]
            if "x" in fields:
                fields["x"] = -fields["x"]
            poses[swap(name)] = fields
        if poses:
            entry["poses"] = poses
        result.append(entry)
    return result


# ---- animations ---------------------------------------------------------------------

def sparkle_burst(start, count=7, spread=1.0):
    keys = []
    for i in range(count):
        name = f"sparkle-{i + 1}"
        x, y, _ = art.SPARKLES[i]
        dx, dy = (x - 64) * 0.25 * spread, (y - 70) * 0.25 * spread
        delay = start + (i * 70) % 350
        keys.append((delay, show(name, scale=0.1, opacity=0.0)))
        keys.append((delay + 180, show(name, scale=1.3, opacity=1.0, rotate=45, x=dx * 0.6, y=dy * 0.6)))
        keys.append((delay + 520, show(name, scale=0.2, opacity=0.0, rotate=120, x=dx, y=dy)))
    return keys


def timed(*tracks):
    """Joins several (time, pose) tracks into keys: each key holds every track's pose at
    that time, interpolated linearly between the track's own points."""
    times = sorted({t for track in tracks for t, _ in track})
    keys = []
    for t in times:
        poses = []
        for track in tracks:
            poses.append(sample(track, t))
        keys.append(key(t, *poses))
    return keys


def sample(track, t):
    before = [p for p in track if p[0] <= t]
    after = [p for p in track if p[0] > t]
    if not before:
        return {}
    t0, pose0 = before[-1]
    if not after or pose0 == {}:
        return pose0
    t1, pose1 = after[0]
    progress = (t - t0) / (t1 - t0)
    result = {}
    for name, fields in pose0.items():
        out = {}
        other = pose1.get(name, {})
        for field, value in fields.items():
            if isinstance(value, bool) or field not in other:
                out[field] = value
            else:
                out[field] = value + (other[field] - value) * progress
        result[name] = out
    return result


def showing():
    body = [
        key(0, part("robe", scale=0.05, opacity=0.0), eyes="closed"),
        key(120, part("robe", scale=0.05, opacity=0.0), eyes="closed"),
        key(520, part("robe", scale=1.03, opacity=1.0), ease="outBack", eyes="closed", mouth="Wide"),
        key(700, part("robe", scale=1.0), mouth="Wide"),
        key(900),
    ]
    return combine(body, sparkle_burst(0))


def hiding():
    body = [
        key(0),
        key(250, part("robe", scale=1.02), reach("left", (36, 56), -120), eyes="closed", mouth="Round"),
        key(420, part("robe", scale=1.02), reach("left", (36, 50), -60), eyes="closed", mouth="Round"),
        key(800, part("robe", scale=0.05, opacity=0.0, y=-10), reach("left", (36, 50), -60), ease="in", eyes="closed"),
        key(1000, part("robe", scale=0.05, opacity=0.0), eyes="closed"),
    ]
    return combine(body, sparkle_burst(380))


def combine(body, sparkle_points):
    """Adds sparkle points to body keys, giving each key every sparkle's pose at its time."""
    tracks = {}
    for t, pose in sparkle_points:
        for name in pose:
            tracks.setdefault(name, []).append((t, pose))
    times = sorted({k["at"] for k in body} | {t for t, _ in sparkle_points})
    keys = []
    for t in times:
        base = sample_keys(body, t)
        extra = [sample(track, t) if t <= track[-1][0] else {} for track in tracks.values()]
        keys.append(key(t, base.get("poses", {}), *extra, mouth=base.get("mouth"), eyes=base.get("eyes")))
    return keys


def sample_keys(keys, t):
    """The body pose at time t: the key there, or the previous key (mouth and eyes) with
    poses interpolated linearly."""
    before = [k for k in keys if k["at"] <= t]
    after = [k for k in keys if k["at"] > t]
    if not before:
        return {}
    k0 = before[-1]
    if not after or k0["at"] == t:
        return k0
    k1 = after[0]
    progress = (t - k0["at"]) / (k1["at"] - k0["at"])
    poses = {}
    names = sorted(set(k0.get("poses", {})) | set(k1.get("poses", {})))
    for name in names:
        a = k0.get("poses", {}).get(name, {})
        b = k1.get("poses", {}).get(name, {})
        fields = {}
        for field in sorted(set(a) | set(b)):
            rest = 1.0 if field in ("scale", "scaleX", "scaleY", "opacity") else 0.0
            va, vb = a.get(field, rest), b.get(field, rest)
            if isinstance(va, bool) or isinstance(vb, bool):
                fields[field] = va if field in a else vb
            else:
                fields[field] = va + (vb - va) * progress
        poses[name] = fields
    return {"at": t, "poses": poses, "mouth": k0.get("mouth"), "eyes": k0.get("eyes")}


def greet():
    """A brisk wave and a nod: short, so that his first words follow the window soon."""
    wave_up = reach("right", (97, 42), -95)
    keys = [key(0), key(200, wave_up, brows(1.2), ease="out", mouth="Wide")]
    for i, t in enumerate(range(280, 600, 110)):
        keys.append(key(t, wave_up, hand_turn("right", wave_up["hand-right"]["rotate"] + (18 if i % 2 == 0 else -18)),
                        brows(1.2), part("head", rotate=2), mouth="Wide"))
    bow = merge(part("head", y=3.5, rotate=0), part("hat", rotate=-6, y=1.0), part("robe", scaleY=0.95),
                reach("right", (74, 74), -165), look(0, 1.0))
    keys += [key(600, wave_up, brows(1.2), mouth="Wide"),
             key(780, bow, eyes="closed", mouth="Rest"),
             key(860, bow, eyes="closed", mouth="Rest"),
             key(1000)]
    return keys


def announce():
    grip = reach("right", art.TRUMPET_GRIP, -150)
    flourish = reach("left", (30, 44), -80)
    trumpet_on = show("trumpet", scale=1.0, opacity=1.0)
    keys = [key(0),
            key(80, show("trumpet", scale=0.2, opacity=0.0), brows(1.5)),
            key(420, trumpet_on, grip, flourish, brows(1.5), part("head", rotate=-4), ease="outBack", mouth="Round",
                sound="merlin-fanfare.wav")]
    for i, t in enumerate(range(600, 2000, 140)):
        wobble = 3 if i % 2 == 0 else -3
        notes = show("notes", scale=0.5 + 0.5 * ((i % 5) / 4), opacity=1.0 - 0.8 * ((i % 5) / 4), y=-2.0 * (i % 5), x=1.0 * (i % 5))
        keys.append(key(t, merge(trumpet_on, {"trumpet": {"rotate": wobble}}), grip, flourish,
                        hand_turn("left", flourish["hand-left"]["rotate"] + (12 if i % 2 else -12)),
                        part("robe", y=-1.5 if i % 2 else 0.0), part("head", rotate=-4), brows(1.5),
                        notes, mouth="Round", eyes="closed"))
    keys += [key(2000, trumpet_on, grip, flourish, part("head", rotate=-4), brows(1.5), mouth="Round"),
             key(2400, show("trumpet", scale=0.3, opacity=0.0), brows(0.5), mouth="Wide"),
             key(2700, mouth="Wide"),
             key(2800)]
    return keys


def read():
    cx, cy = art.BOOK_CENTRE
    hold = merge(reach("left", (cx - 14, cy + 3), -40), reach("right", (cx + 14, cy + 3), -140),
                 part("head", y=1.5, rotate=0), brows(-0.6))
    book_on = show("book", scale=1.0, opacity=1.0)
    keys = [key(0),
            key(80, show("book", scale=0.15, opacity=0.0)),
            key(450, book_on, hold, look(0, 1.2), ease="outBack")]
    t = 450
    for line in range(3):
        keys.append(key(t + 120, book_on, hold, look(-1.3, 1.0 + line * 0.4), mouth="Closed"))
        keys.append(key(t + 620, book_on, hold, look(1.3, 1.0 + line * 0.4), ease="linear", mouth="Closed"))
        t += 700
    # Turn the page about the spine.
    keys += [key(t + 100, book_on, hold, look(0, 1.2), show("book-page", scaleX=1.0), mouth="Rest"),
             key(t + 450, book_on, hold, look(-0.6, 1.2), show("book-page", scaleX=-1.0), ease="in"),
             key(t + 550, book_on, hold, look(-0.6, 1.2)),
             key(t + 800, book_on, hold, look(0, 1.2), brows(1.0), mouth="Round"),
             key(t + 1200, show("book", scaleX=0.1, opacity=0.0), brows(0.5), mouth="Rest", ease="in"),
             key(t + 1500)]
    return keys


def search():
    visor = reach("right", (79, 40.5), 180)
    keys = [key(0),
            key(450, visor, brows(1.2), mouth="Closed"),
            key(1000, visor, part("head", rotate=-6), part("robe", rotate=-2), look(-1.6, -0.2), brows(1.2), mouth="Closed"),
            key(1500, visor, part("head", rotate=-6), part("robe", rotate=-2), look(-1.6, -0.2), brows(1.2), mouth="Closed"),
            key(2200, visor, part("head", rotate=6), part("robe", rotate=2), look(1.6, -0.2), brows(1.2), mouth="Closed"),
            key(2700, visor, part("head", rotate=6), part("robe", rotate=2), look(1.6, -0.2), brows(1.2), mouth="Round"),
            key(3100, visor, look(0, 0), brows(0.6)),
            key(3500)]
    return keys


def write():
    sx, sy = art.SCROLL_CENTRE
    hold = reach("left", (sx - 15, sy + 1), -20)
    scroll_on = show("scroll", scale=1.0, opacity=1.0)
    head = merge(part("head", y=1.5, rotate=3), brows(-0.4))
    strokes = [(sx - 8, sy - 4), (sx - 2, sy - 5), (sx + 4, sy - 4), (sx - 8, sy - 1), (sx - 1, sy - 2), (sx + 5, sy - 1),
               (sx - 8, sy + 2), (sx, sy + 1.5), (sx + 6, sy + 2.5)]
    keys = [key(0),
            key(100, show("scroll", scaleX=0.1, opacity=0.0), show("quill", opacity=0.0)),
            key(500, scroll_on, hold, head, look(-0.4, 1.3), show("quill", opacity=1.0), reach("right", (sx + 10, sy), -150))]
    t = 500
    for i, (x, y) in enumerate(strokes):
        t += 260
        wrist = (x + 9, y + 3)
        keys.append(key(t, scroll_on, hold, head, look((x - sx) / 8.0, 1.4),
                        reach("right", wrist, -150), show("quill", x=wrist[0] - art.QUILL_GRIP[0] + 1, y=wrist[1] - art.QUILL_GRIP[1] - 1),
                        mouth="Closed" if i % 3 else "Rest", ease="inOut" if i % 3 == 0 else "linear"))
    keys.append(key(t + 300, scroll_on, hold, merge(part("head", y=0.5, rotate=0), brows(1.0)), look(0, 0.4),
                    reach("right", (sx + 14, sy - 4), -150),
                    show("quill", x=sx + 14 - art.QUILL_GRIP[0] + 1, y=sy - 4 - art.QUILL_GRIP[1] - 1), mouth="Wide"))
    return keys


def write_return():
    sx, sy = art.SCROLL_CENTRE
    # No key at 0: it starts from wherever Write left him.
    return [key(450, show("scroll", scaleX=0.05, opacity=0.0), show("quill", opacity=0.0, y=-6), ease="in"),
            key(800)]


def decline():
    stop = reach("left", (38, 56), -90)
    frown = merge(brows(-0.8, 14), stop)
    keys = [key(0), key(300, frown, mouth="Closed", ease="out")]
    for i, t in enumerate(range(480, 1600, 200)):
        keys.append(key(t, frown, part("head", rotate=-9 if i % 2 == 0 else 9), look(-0.8 if i % 2 == 0 else 0.8, 0), mouth="Closed"))
    keys += [key(1700, frown, mouth="Teeth"), key(2000, frown, mouth="Closed"), key(2400)]
    return keys


def get_attention():
    up_left, up_right = (34, 30), (94, 30)
    keys = [key(0),
            key(250, part("robe", scale=1.02), reach("left", up_left, -100), reach("right", up_right, -80),
                show("exclaim", scale=0.2, opacity=0.0), brows(2.0), mouth="Open")]
    for i, t in enumerate(range(450, 1700, 160)):
        swing = 22 if i % 2 == 0 else -22
        keys.append(key(t, part("robe", scale=1.03, y=-1.5 if i % 2 else 0.0), part("head", y=-1.0 if i % 2 else 0.0),
                        reach("left", (up_left[0] - (3 if i % 2 else 0), up_left[1]), -100 + swing),
                        reach("right", (up_right[0] + (0 if i % 2 else 3), up_right[1]), -80 - swing),
                        show("exclaim", scale=1.0 + (0.12 if i % 2 else 0.0), opacity=1.0), brows(2.0),
                        mouth="Open" if i % 3 else "Wide", ease="outBack" if i == 0 else "inOut"))
    keys.append(key(1800, part("robe", scale=1.02), reach("left", up_left, -100), reach("right", up_right, -80),
                    show("exclaim", scale=1.0, opacity=1.0), brows(2.0), mouth="Wide"))
    return keys


def get_attention_return():
    # No key at 0: it starts from wherever GetAttention left him.
    return [key(350, show("exclaim", scale=0.3, opacity=0.0), reach("left", (30, 70), -110), reach("right", (98, 70), -70),
                brows(0.8), ease="in"),
            key(700, mouth="Rest")]


def confused():
    scratch = reach("right", (86, 34), -160)
    question_on = show("question", scale=1.0, opacity=1.0)
    face = merge(part("head", rotate=7), brows(left_lift=2.2, right_lift=-0.6), look(-1.0, -1.2))
    keys = [key(0),
            key(350, scratch, face, show("question", scale=0.2, opacity=0.0, y=6), mouth="Round"),
            key(650, scratch, face, question_on, ease="outBack", mouth="Round")]
    for i, t in enumerate(range(800, 2000, 150)):
        keys.append(key(t, scratch, hand_turn("right", scratch["hand-right"]["rotate"] + (14 if i % 2 == 0 else -10)),
                        face, merge(question_on, {"question": {"rotate": 8 if i % 2 else -8}}), mouth="Round" if i < 4 else "Closed"))
    keys += [key(2200, scratch, face, question_on, mouth="Closed"),
             key(2600, show("question", scale=0.3, opacity=0.0, y=-6), brows(0.4), ease="in"),
             key(2800)]
    return keys


def gesture_left():
    """A point to his own left: the screen's right while he faces us, where the windows he
    explains stand."""
    point = merge(reach("right", (112, 60)), part("hand-right", visible=False), part("hand-right-point", visible=True))
    turn = merge(part("head", rotate=5), look(1.7, 0), part("robe", rotate=2.5), brows(1.0),
                 reach("left", (36, 82), -170))
    return [key(0),
            key(450, point, turn, mouth="Rest", ease="outBack"),
            key(650, point, turn, mouth="Wide"),
            key(1500, point, turn, part("arm-right-upper", rotate=point["arm-right-upper"]["rotate"] - 3), mouth="Wide"),
            key(1700, point, turn, mouth="Rest"),
            key(2150)]


def idle_look_around():
    return [key(0),
            key(400, look(-1.7, 0), part("head", rotate=-3)),
            key(1100, look(-1.7, 0), part("head", rotate=-3)),
            key(1600, look(1.7, -0.3), part("head", rotate=3), brows(0.8)),
            key(2300, look(1.7, -0.3), part("head", rotate=3), brows(0.8)),
            key(2700)]


def idle_stroke_beard():
    top, bottom = (70, 70), (67, 86)
    keys = [key(0), key(500, reach("right", top, 170), eyes="closed", mouth="Rest")]
    t = 500
    for _ in range(2):
        keys.append(key(t + 500, reach("right", bottom, 150), part("head", rotate=2), eyes="closed"))
        keys.append(key(t + 900, reach("right", top, 170), eyes="closed"))
        t += 900
    keys += [key(t + 300, brows(1.0)), key(t + 600)]
    return keys


def idle_hat():
    brim = reach("left", (44, 38), -60)
    return [key(0),
            key(450, brim, brows(0.8)),
            key(750, brim, part("hat", rotate=-7, y=-1.5), part("head", rotate=-2), brows(1.2), mouth="Closed"),
            key(1100, brim, part("hat", rotate=3, y=-0.5), brows(1.2)),
            key(1350, brim, part("hat", rotate=0)),
            key(1800)]


def speaking():
    return [key(0, part("head", rotate=0)),
            key(450, part("head", rotate=2.2, y=-0.4), hand_turn("right", -6), part("arm-right-upper", rotate=-4)),
            key(900, part("head", rotate=0, y=0.2), hand_turn("right", 4)),
            key(1350, part("head", rotate=-1.6, y=-0.3), hand_turn("left", 6), part("arm-left-upper", rotate=3)),
            key(1800, part("head", rotate=0))]


def move_left():
    lean = merge(part("figure", rotate=-6), look(-1.7, 0), part("hat", rotate=4), part("beard", rotate=5),
                 reach("left", (26, 74), -150), reach("right", (96, 94), 60))
    return [key(0, lean, part("robe", y=0.0)),
            key(300, lean, part("robe", y=-3.0), part("hand-left", rotate=10)),
            key(600, lean, part("robe", y=0.0))]


def move_up():
    lift = merge(look(0, -1.5), brows(1.2), reach("left", (26, 70), -120), reach("right", (102, 70), -60))
    return [key(0, lift, part("robe", y=0.0)),
            key(300, lift, part("robe", y=-3.0)),
            key(600, lift, part("robe", y=0.0))]


def move_down():
    drop = merge(look(0, 1.4), reach("left", (28, 80), -140), reach("right", (100, 80), -40), part("head", y=0.8))
    return [key(0, drop, part("robe", y=0.0)),
            key(300, drop, part("robe", y=-3.0)),
            key(600, drop, part("robe", y=0.0))]


ANIMATIONS = {
    "Showing": {"keys": showing()},
    "Hiding": {"keys": hiding()},
    "Greet": {"keys": greet()},
    "Announce": {"keys": announce()},
    # He reads aloud from the book as soon as it is open in his hands.
    "Read": {"keys": read(), "speakFrom": 450},
    "Search": {"keys": search()},
    "Write": {"keys": write(), "continuedBy": "WriteReturn"},
    "WriteReturn": {"keys": write_return()},
    "Decline": {"keys": decline()},
    "GetAttention": {"keys": get_attention(), "continuedBy": "GetAttentionReturn"},
    "GetAttentionReturn": {"keys": get_attention_return()},
    "Confused": {"keys": confused()},
    # He starts to explain as his hand goes up.
    "GestureLeft": {"keys": gesture_left(), "speakFrom": 300},
    "IdleLookAround": {"keys": idle_look_around()},
    "IdleStrokeBeard": {"keys": idle_stroke_beard()},
    "IdleHat": {"keys": idle_hat()},
    "Speaking": {"keys": speaking(), "loop": True},
    "MoveLeft": {"keys": move_left(), "loop": True},
    "MoveRight": {"keys": mirror(move_left()), "loop": True},
    "MoveUp": {"keys": move_up(), "loop": True},
    "MoveDown": {"keys": move_down(), "loop": True},
}


def character():
    return {
        "format": "vellori-character",
        "version": 1,
        "name": "Merlin",
        "size": [128, 128],
        # A friendly old wizard: low, unhurried, with some lilt.
        "voice": {"voice": "en+m3", "pitch": 32, "range": 62, "rate": 150, "volume": 100},
        "origin": list(art.FEET),
        "parts": [{"id": i, "parent": p, "pivot": [round(x, 2), round(y, 2)], "z": z, **({"hidden": True} if h else {})}
                  for i, p, (x, y), z, h in RIG],
        "mouths": {"Rest": "mouth-rest", "Closed": "mouth-closed", "Open": "mouth-open",
                   "Wide": "mouth-wide", "Round": "mouth-round", "Teeth": "mouth-teeth"},
        "eyes": {"open": ["eyes-open", "pupils"], "closed": ["eyes-closed"]},
        "roles": {"appear": "Showing", "disappear": "Hiding", "moveLeft": "MoveLeft", "moveRight": "MoveRight",
                  "moveUp": "MoveUp", "moveDown": "MoveDown", "speaking": "Speaking",
                  # His gesture to his own left points at what lies on the screen's right.
                  "pointRight": "GestureLeft",
                  "idle": ["IdleLookAround", "IdleStrokeBeard", "IdleHat"]},
        "animations": ANIMATIONS,
        "art": art.svg(),
    }


def icon_svg():
    """The rest pose alone, parts in drawing order: the program's icon."""
    import xml.etree.ElementTree as tree
    namespace = "http://www.w3.org/2000/svg"
    tree.register_namespace("", namespace)
    document = tree.fromstring(art.svg())
    by_id = {child.get("id"): child for child in document if child.get("id")}
    alternates = {"eyes-closed", "mouth-closed", "mouth-open", "mouth-wide", "mouth-round", "mouth-teeth"}
    shown = [r for r in RIG if not r[4] and r[0] not in alternates]
    icon = tree.Element(f"{{{namespace}}}svg", {"viewBox": "0 0 128 128", "width": "128", "height": "128"})
    icon.append(document.find(f"{{{namespace}}}defs"))
    for entry in sorted(shown, key=lambda r: r[3]):
        icon.append(by_id[entry[0]])
    return tree.tostring(icon, encoding="unicode") + "\n"


def main():
    with open(os.path.join(ASSETS, "Merlin.acs"), "w", encoding="utf-8") as out:
        json.dump(character(), out, indent=1, ensure_ascii=False)
        out.write("\n")
    with open(os.path.join(ASSETS, "vellori.svg"), "w", encoding="utf-8") as out:
        out.write(icon_svg())


if __name__ == "__main__":
    main()
