"""Checks the drawn pictures against what the game expects of them: sizes and
sheet layouts, the room's clear band behind the text box, and the two cut-scene
scripts (picture names, stops, running time, one picture size that fits the
frame). Exits non-zero and names every fault it finds.

usage: check.py STAGE [ASSETS]   (ASSETS: the assets/ folder with delay.txt)
"""
import os
import sys
from PIL import Image

faults = []


def fault(msg):
    faults.append(msg)


def img(stage, rel):
    p = os.path.join(stage, "GerAssets", rel)
    if not os.path.isfile(p):
        fault("missing: GerAssets/" + rel)
        return None
    im = Image.open(p)
    if im.mode != "RGBA":
        fault("not RGBA: " + rel)
    return im.convert("RGBA")


def size_is(im, rel, w, h, at_least=False):
    if im is None:
        return
    ok = (im.width >= w and im.height >= h) if at_least else (im.size == (w, h))
    if not ok:
        fault("%s is %dx%d, expected %s%dx%d" % (rel, im.width, im.height, "at least " if at_least else "", w, h))


def script(path):
    """(entries, stops, frames) of a delay.txt, read the way the player reads it."""
    lines = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            raw = raw.rstrip("\n").rstrip("\r")
            if raw.startswith("tag:fin"):
                break
            if raw == "":
                continue
            lines.append(raw)
    names, stops, frames, i = [], 0, 0, 0
    while i < len(lines):
        ln = lines[i]
        i += 1
        p = ln.find(" ")
        if p == 0:
            frames += max(1, num(ln))
            continue
        if p < 0:
            frames += 1
            continue
        names.append(ln[:p])
        rest = ln[p + 1:]
        n = num(rest)
        if n < 1:
            n = 1
            if rest.startswith("stop"):
                stops += 1
                if i < len(lines) and lines[i].startswith(" "):
                    n = max(1, num(lines[i]))
                    i += 1
        frames += n
    return names, stops, frames


def num(s):
    s = s.strip()
    try:
        return int(s.split()[0], 0) if s and (s[0].isdigit() or s[0] in "+-") else 0
    except ValueError:
        digits = ""
        for ch in s:
            if ch.isdigit():
                digits += ch
            else:
                break
        return int(digits) if digits else 0


def main(stage, assets):
    size_is(img(stage, "room.png"), "room.png", 240, 192)
    size_is(img(stage, "furniture a1.png"), "furniture a1.png", 462, 730, at_least=True)
    size_is(img(stage, "character1.png"), "character1.png", 231, 292)
    size_is(img(stage, "neighbor/0315rinjin1.png"), "neighbor/0315rinjin1.png", 288, 160)
    for rel in ("circleLogo.png", "titleLogo.png", "returnButton.png"):
        img(stage, rel)
    rb = img(stage, "returnButton.png")
    if rb is not None and (rb.width * 1.2 > 36 or rb.height * 1.2 > 28):
        fault("returnButton.png does not fit its 36 x 28 button at 1.2")
    cal = img(stage, "calendar.png")
    if cal is not None and (cal.width > 240 or cal.height > 192):
        fault("calendar.png is larger than the logical window")
    roll = img(stage, "stuffed_roll.png")
    if roll is not None and (roll.width > 240 or roll.height < 600):
        fault("stuffed_roll.png must be at most 240 wide and at least 600 high")
    room = img(stage, "room.png")
    if room is not None:
        # the text box stands over window y 69 to 160 at scale 3 (room rows 13 to 44)
        for y in range(13, 45):
            for x in range(240):
                if room.getpixel((x, y))[3] != 0:
                    fault("room.png is not clear behind the text box at (%d, %d)" % (x, y))
                    break
            else:
                continue
            break
    waku = img(stage, "trueend/waku.png")
    for folder, want_stops in (("trueend", 3), ("badend", 0)):
        path = os.path.join(assets, "GerAssets", folder, "delay.txt")
        if not os.path.isfile(path):
            fault("missing script " + path)
            continue
        names, stops, frames = script(path)
        if stops != want_stops:
            fault("%s/delay.txt has %d stops, expected %d" % (folder, stops, want_stops))
        if not 20 * 60 <= frames <= 60 * 60:
            fault("%s/delay.txt runs %d frames (%.1f s)" % (folder, frames, frames / 60.0))
        uniq = sorted(set(names))
        if not 10 <= len(uniq) <= 20:
            fault("%s has %d pictures" % (folder, len(uniq)))
        sizes = set()
        for n in uniq:
            im = img(stage, "%s/%s%s.png" % (folder, folder, n))
            if im is not None:
                sizes.add(im.size)
        if len(sizes) > 1:
            fault("%s pictures differ in size: %s" % (folder, sorted(sizes)))
        if waku is not None:
            for w, h in sizes:
                if w > waku.width or h > waku.height:
                    fault("%s pictures are larger than waku.png" % folder)
        print("%s: %d pictures, %d stops, %.1f s" % (folder, len(uniq), stops, frames / 60.0))
    for f in faults:
        print("FAULT:", f)
    print("pictures check: %d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    assets = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "..", "assets")
    sys.exit(main(sys.argv[1], assets))
