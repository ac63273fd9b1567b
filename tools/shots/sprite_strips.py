#!/usr/bin/python3
"""Strips of real headless shots that show how the room's sprites meet: the
two frames around every hand-over between a furniture picture with the child
in it and the child's walker (docs/handovers.png), and the child at the
closet, the CD case and the backpack (docs/closet-events.png), at both window
scales. Two roads are played by a click script; each frame pair is found in
shots of the frames around the moment, by where the picture changes.

usage: tools/shots/sprite_strips.py [BUILD_DIR [OUT_DIR]]   (defaults: build, docs)
"""
import os
import shutil
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw

import headless

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "assets", "pictures"))
from geom import Grid, FURNITURE  # noqa: E402

RADIO, DIARY, SHELF, TRASH, DOLL, BACKPACK, CLOSET, CDCASE, MIRROR = range(1, 10)
ROADS = {
    "true": [DOLL, CLOSET, BACKPACK, TRASH, SHELF, RADIO, DIARY],
    "night": [TRASH, MIRROR, CLOSET, CDCASE, DOLL],
}


# -- where to click ---------------------------------------------------------

def hit_box(s, oid):
    """The object's hit box in window pixels, as the room computes it."""
    g = Grid(s)
    if oid == CDCASE:
        oid = CLOSET
    _, gx, gy, z, _, _, sw, sh = FURNITURE[oid]
    px, py = g.project(gx, gy)
    return (int(px - sw * 0.43 * s / 2), int(z(s) + py - sh * 0.775 * s / 2),
            int(sw * 0.43 * s), int(sh * 0.4 * s))


def inside(r, x, y):
    return r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]


def aim(s, oid):
    """A point of the object's box that no other object's box, the calendar
    or the Log button covers, nearest its centre."""
    W, H = 240 * s, 192 * s
    g = Grid(s)
    px, py = g.project(7.98, 0.35)
    calendar = (int(px - 33 * 0.43 * s / 2), int(H * -0.09 + py - 36 * 0.775 * s / 2),
                int(33 * 0.43 * s), int(36 * 0.4 * s))
    log_button = (7 * W // 8, 0, W // 6, H // 14)
    mine = CLOSET if oid == CDCASE else oid
    others = [hit_box(s, o) for o in FURNITURE if o not in (mine,)]
    b = hit_box(s, oid)
    cx, cy = b[0] + b[2] // 2, b[1] + b[3] // 2
    for r in range(b[2] + b[3]):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if max(abs(dx), abs(dy)) != r:
                    continue
                x, y = cx + dx, cy + dy
                if inside(b, x, y) and not inside(calendar, x, y) and not inside(log_button, x, y) \
                        and not any(inside(o, x, y) for o in others):
                    return x, y
    raise SystemExit("no free point on object %d" % oid)


# -- playing a road -----------------------------------------------------------

def title_lines(s):
    """Past the splash, the smaller window by F4, then "Start"."""
    if s == 3:
        return ["1 click 5 5", "20 click 360 397", "30 click 360 397"], 40
    return ["1 click 5 5", "20 key F4", "80 click 240 264", "90 click 240 264"], 100


def script_for(s, road, desks):
    """Clicks on the day's object every 3 frames; day k starts being aimed at
    when its desk sound (one a day) has been heard."""
    lines, start = title_lines(s)
    starts = [start] + list(desks[1:len(road)])
    for k, f0 in enumerate(starts):
        f1 = starts[k + 1] if k + 1 < len(starts) else f0 + 6000
        x, y = aim(s, road[k])
        for f in range(f0 + (f0 % 3 != 0) * (3 - f0 % 3), f1, 3):
            lines.append("%d click %d %d" % (f, x, y))
    return lines


def shot_file(work, n):
    return os.path.join(work, "f%06d.png" % n)


def run(build, work, lines, frames, shots=()):
    """Plays the script with shots of the given steps kept in work."""
    return headless.run(build, work, lines, frames, {n: shot_file(work, n) for n in shots})


def play(build, work, s, road):
    """The road's click script and the sounds it makes, found a day at a time."""
    desks = []
    while True:
        lines = script_for(s, road, desks)
        end = (desks[-1] if desks else 0) + 4000
        heard = run(build, work, lines, end)
        found = heard.get("seDiary play", [])[:len(road)]
        if len(found) == len(desks):
            return lines, heard, end
        desks = found


# -- finding the frame pairs ----------------------------------------------------

def crop_box(s, gx, gy, w=70, h=84, up=50):
    """Window rectangle of w x h room pixels (scaled) around a floor point,
    up of them above it, moved inside the window."""
    x, y = Grid(s).project(gx, gy)
    w, h = w * s, h * s
    left = min(max(int(x) - w // 2, 0), 240 * s - w)
    top = min(max(int(y) - up * s, 0), 192 * s - h)
    return (left, top, left + w, top + h)


def changes(work, lo, hi, box):
    """Steps f in (lo, hi] whose shot differs from step f - 1 inside box."""
    out = []
    prev = open_crop(work, lo, box)
    for f in range(lo + 1, hi + 1):
        cur = open_crop(work, f, box)
        if ImageChops.difference(prev, cur).getbbox():
            out.append(f)
        prev = cur
    return out


def get_up(ch):
    """The first frame with the walker out of bed: 16 frames after the bed's
    last getting-up column, 38 frames before the walk to the desk starts.
    Found by the column change before it and the walk after it, since a clean
    hand-over changes nothing."""
    for i in range(len(ch) - 2):
        if 52 <= ch[i + 1] - ch[i] <= 56 and ch[i + 2] - ch[i + 1] <= 2:
            return ch[i] + 16
        if 15 <= ch[i + 1] - ch[i] <= 17 and 36 <= ch[i + 2] - ch[i + 1] <= 40:
            return ch[i + 1]
    return None


def into_bed(ch):
    """The first frame of the bed's lying-down columns (4, 3, 2, 1, 0, each 16
    frames): 16 frames before the first of the four changes that follow it."""
    seen = set(ch)
    for f in ch:   # the mirror may change in between (after the trash can)
        if not seen & {f - 2, f - 1, f + 1, f + 2} and \
                all(any(f + 16 * k + e in seen for e in (-1, 0, 1)) for k in (1, 2, 3)):
            return f - 16
    return None


def walk_end(ch, still=10):
    """The change that ends a run of changes on (nearly) every frame and is
    followed by at least `still` unchanged frames: the frame after an arrival."""
    for i, f in enumerate(ch):
        if i >= 3 and f - ch[i - 3] <= 6 and (i + 1 == len(ch) or ch[i + 1] - f >= still):
            return f
    return None


def desk_change(n):
    """The n-th change after the desk's columns 2, 1 and 0 of the last
    evening (15 frames apart): 1 the child into the desk's picture, 3 the
    walker out of it."""
    def pick(ch):
        for i in range(len(ch) - 2 - n):
            if all(14 <= ch[i + k + 1] - ch[i + k] <= 16 for k in range(2)):
                return ch[i + 2 + n]
        return None
    return pick


def at(step):
    """A fixed step, known from a sound of the event."""
    return lambda ch: step


def hand_overs(s, road, heard):
    """(name, first step, last step, crop box, rule) of every hand-over of the
    road; the rule picks the first step after the hand-over. Shot N shows the
    frame whose sounds are logged at step N - 1."""
    desk = heard["seDiary play"]
    bed = crop_box(s, 1.2, 2.0)
    out = []
    if road == "true":
        out.append(("getting up: out of bed to the walker on (2, 2)", desk[0] - 420, desk[0] - 60, bed, get_up))
        out.append(("going to bed: the walker on (2, 2) into bed", desk[0] + 200, desk[1] - 300, bed, into_bed))
        trash = heard["seTrashcan play"][0]
        out.append(("trash can: the walker back on (2, 2) into bed", trash, trash + 1200, bed, into_bed))
        shelf = heard["seShelf voice"][0]          # the push at T = 494
        out.append(("shelf: the walker on (7, 1) into the push", shelf - 120, shelf - 40,
                    crop_box(s, 6.6, 1.0, 90), walk_end))
        out.append(("shelf: the push out to the walker on (5, 1)", shelf + 485, shelf + 500,
                    crop_box(s, 4.6, 1.0, 90), at(shelf + 495)))
        radio = heard["seRadio1 play"][0]          # at T = 38
        out.append(("radio: the walker on (8, 2) into the radio", radio - 200, radio - 40,
                    crop_box(s, 7.9, 1.6), walk_end))
        out.append(("radio: the broken radio out to the walker", radio + 30, radio + 45,
                    crop_box(s, 7.9, 1.6), at(radio + 39)))
        d = desk[6]
        out.append(("diary: the walker at the desk into the desk", d + 150, d + 900, crop_box(s, 5.0, 4.6),
                    desk_change(1)))
        out.append(("diary: the desk out to the walker", d + 150, d + 900, crop_box(s, 5.0, 4.6),
                    desk_change(3)))
    else:
        n = heard["seNeighbor play"][0]
        near = crop_box(s, 2.0, 1.6, 90)
        out.append(("neighbour: risen, to its walk", n + 150, n + 160, near, at(n + 157)))
        out.append(("neighbour: its walk to the bed, to eating", n + 160, n + 330, near, walk_end))
    return out


def event_shots(s, road, heard):
    """(name, steps, crop box): shots of the child at the closet, the CD case
    and the backpack. steps is a list, or (first, last, offsets, box near the
    target cell): offsets from the end of the walk to the object, found in
    that window by the changes near the target."""
    box = crop_box(s, 6.8, 7.8, 80, 64, 46)
    desk = heard["seDiary play"]
    out = []
    if road == "true":
        c = heard["seCloset play"]
        out.append(("closet: at it, opening, open, the text, closing, closed",
                    [c[0] - 20, c[0] + 30, c[0] + 50, c[0] + 75, c[0] + 130, c[1] + 30, c[1] + 85], box))
        out.append(("backpack: from (6, 7), the bag opening",
                    (desk[2] + 40, desk[2] + 2000, [1, 45, 75, 95, 115, 135, 160], crop_box(s, 6, 7, 36, 40, 32)), box))
    else:
        out.append(("CD case: at the closet on (7, 8)",
                    (desk[3] + 40, desk[3] + 2000, [1, 20, 38], crop_box(s, 7, 8, 36, 40, 32)), box))
    return out


# -- the strips -------------------------------------------------------------------

def label(img, text, at):
    ImageDraw.Draw(img).text(at, text, fill=(237, 226, 209))


def changed_pixels(a, b):
    return sum(1 for p in ImageChops.difference(a, b).getdata() if p != (0, 0, 0))


def compose(rows, path, cols):
    """rows: (title, [(tag, [crops])]); each row's crops side by side, every
    group headed by its tag and every crop by its column name."""
    pad, head = 6, 14
    W = max(sum(sum(im.width + pad for im in ims) + 3 * pad for _, ims in groups) for _, groups in rows) + pad
    H = sum(2 * head + max(im.height for _, ims in groups for im in ims) + pad for _, groups in rows) + pad
    out = Image.new("RGB", (W, H), (10, 25, 44))
    y = pad
    for title, groups in rows:
        label(out, title, (pad, y))
        y += head
        x = pad
        for tag, ims in groups:
            for k, im in enumerate(ims):
                out.paste(im, (x, y + head))
                label(out, tag if k == 0 else "", (x, y))
                if cols:
                    label(out, cols[k], (x + 2, y + head + 2))
                x += im.width + pad
            x += 3 * pad
        y += head + max(im.height for _, ims in groups for im in ims) + pad
    out.save(path)


def open_crop(work, n, box):
    return headless.crop(shot_file(work, n), box)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    out_dir = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "docs")
    os.makedirs(out_dir, exist_ok=True)
    hand_rows, event_rows = {}, {}
    for s in (3, 2):
        for road in ("true", "night"):
            work = tempfile.mkdtemp(prefix="tolvane-strips-")
            try:
                lines, heard, end = play(build, work, s, ROADS[road])
                moments = hand_overs(s, road, heard)
                events = event_shots(s, road, heard)
                shots = set()
                for _, lo, hi, _, _ in moments:
                    shots.update(range(lo, hi + 1))
                for _, steps, _ in events:
                    shots.update(range(steps[0], steps[1] + 200) if isinstance(steps, tuple) else steps)
                run(build, work, lines, end, sorted(shots))
                for name, lo, hi, box, rule in moments:
                    f = rule(changes(work, lo, hi, box))
                    if not f:
                        raise SystemExit("x%d %s: not found" % (s, name))
                    a, b = open_crop(work, f - 1, box), open_crop(work, f, box)
                    both = Image.blend(a, b, 0.5)
                    print("x%d %-50s steps %d, %d: %d pixels differ" % (s, name, f - 1, f, changed_pixels(a, b)))
                    hand_rows.setdefault(name, []).append(("window x%d, steps %d and %d" % (s, f - 1, f), [a, b, both]))
                for name, steps, box in events:
                    if isinstance(steps, tuple):
                        lo, hi, offsets, near = steps
                        f = walk_end(changes(work, lo, hi, near))
                        if not f:
                            raise SystemExit("x%d %s: not found" % (s, name))
                        steps = [f + k for k in offsets]
                    event_rows.setdefault(name, []).append(
                        ("window x%d, steps %d to %d" % (s, steps[0], steps[-1]), [open_crop(work, n, box) for n in steps]))
            finally:
                shutil.rmtree(work, ignore_errors=True)
    compose(list(hand_rows.items()), os.path.join(out_dir, "handovers.png"), ("before", "after", "both"))
    rows = []
    for name, groups in event_rows.items():
        for g in groups:
            rows.append((name, [g]))
    compose(rows, os.path.join(out_dir, "closet-events.png"), None)
    print("written:", os.path.join(out_dir, "handovers.png"), os.path.join(out_dir, "closet-events.png"))


if __name__ == "__main__":
    main()
