"""Shots of the game's text at both window scales, and a strip comparing
two builds, to judge the fonts by eye and by a measure.

The shots replay the whole-game play test's clicks (input/) in the headless
driver, cut at the moment each screen shows its text: the diary, a
description, the yes/no prompt, the true ending's dialogue, the epilogue,
the tips list, a tip, and tip 2's unlock announcement with its note.

Usage: text_shots.py shots BUILD_DIR OUT_DIR
           writes OUT_DIR/NAME-scaleS.png with BUILD_DIR/tolvane-headless
       text_shots.py strip BEFORE_DIR AFTER_DIR FONT OUT.png
           lays the text of both shot folders side by side, enlarged, with
           the share of grey-edged text pixels of each (FONT labels it);
           prints those shares and where the text's ink lies in each
"""
import os
import sys
import tempfile
from collections import Counter

from PIL import Image, ImageDraw, ImageFont

import headless

HERE = os.path.dirname(os.path.abspath(__file__))
BACKGROUND = (10, 25, 44)

# name, road, last scripted step kept, extra input lines, shot step, text
# area at 480 x 384 (x, y, w, h; times 1.5 at 720 x 576). Steps are those at
# 480 x 384; in the game itself the larger window runs 21 steps ahead
# (its title needs no F4), the tips screen meets again at the same step.
SCREENS = [
    ("diary", "true", 800, [], 1300, (100, 40, 290, 40), True),
    ("description", "true", 900, [], 1350, (180, 40, 130, 40), True),
    ("prompt", "true", 826, ["827 key Q"], 900, (110, 165, 260, 50), True),
    ("true-ending", "true", 11800, [], 12300, (20, 304, 230, 16), True),
    ("epilogue", "true", 14500, [], 15100, (30, 298, 330, 38), True),
    ("tips-list", "true", 16910, [], 16911, (26, 22, 320, 46), False),
    ("tip", "true", 16910, ["16911 click {row1}"], 17100, (26, 0, 430, 100), False),
    ("tip2-unlock", "textbad", 8760, [], 8760, (50, 165, 380, 50), True),
]
GAME_LEAD_AT_SCALE3 = 21
ROW1_CENTRE = {2: "240 57", 3: "360 84"}  # the tips list's row 1


def script_for(screen, scale):
    name, road, cut, extra, shot, _, in_game = screen
    lead = GAME_LEAD_AT_SCALE3 if scale == 3 and in_game else 0
    lines = []
    with open(os.path.join(HERE, "input", f"{road}-scale{scale}.txt")) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            if int(line.split()[0]) <= cut - lead:
                lines.append(line.rstrip("\n"))
    for e in extra:
        step, rest = e.split(" ", 1)
        lines.append(f"{int(step) - lead} {rest.format(row1=ROW1_CENTRE[scale])}")
    return lines, shot - lead


def shots(build, out):
    os.makedirs(out, exist_ok=True)
    for screen in SCREENS:
        for scale in (2, 3):
            lines, step = script_for(screen, scale)
            png = os.path.join(out, f"{screen[0]}-scale{scale}.png")
            with tempfile.TemporaryDirectory() as tmp:
                headless.run(build, tmp, lines, step + 1, {step: png})
            print(png)


def area(screen, scale):
    x, y, w, h = screen[5]
    f = 1.5 if scale == 3 else 1.0
    return (int(x * f), int(y * f), int((x + w) * f), int((y + h) * f))


def grey_share(img):
    """Of the text pixels (all but the background), the share that is not
    one of the text's flat colours (each covering at least a tenth of the
    text): the grey edges that smear small letters."""
    counts = Counter(p for p in img.convert("RGB").getdata() if p != BACKGROUND)
    ink = sum(counts.values())
    if ink == 0:
        return 0.0
    flat = sum(n for n in counts.values() if n >= ink / 10)
    return 1.0 - flat / ink


def ink_box(img):
    """The rectangle (left, top, right, bottom) of the text pixels."""
    mask = Image.new("L", img.size)
    mask.putdata([0 if p == BACKGROUND else 255 for p in img.convert("RGB").getdata()])
    return mask.getbbox()


def strip(before, after, font_file, out):
    zoom = {2: 3, 3: 2}
    label_font = ImageFont.truetype(font_file, 14)
    rows = []
    for screen in SCREENS:
        for scale in (2, 3):
            name = f"{screen[0]}-scale{scale}"
            box = area(screen, scale)
            pair = [headless.crop(os.path.join(d, name + ".png"), box) for d in (before, after)]
            shares = [grey_share(p) for p in pair]
            boxes = [ink_box(p) for p in pair]
            pair = [p.resize((p.width * zoom[scale], p.height * zoom[scale]), Image.NEAREST) for p in pair]
            size = "480 x 384" if scale == 2 else "720 x 576"
            rows.append((f"{screen[0]}, {size}", pair, shares))
            print(f"{name:24s} grey edges before {shares[0]:6.1%}  after {shares[1]:6.1%}  "
                  f"ink box before {boxes[0]} after {boxes[1]}")
    gap, label_h = 12, 22
    width = max(sum(p.width for p in pair) + 3 * gap for _, pair, _ in rows)
    height = sum(label_h + max(p.height for p in pair) + gap for _, pair, _ in rows) + gap
    img = Image.new("RGB", (width, height), (30, 40, 58))
    draw = ImageDraw.Draw(img)
    y = gap
    for title, pair, shares in rows:
        x = gap
        for which, p, share in zip(("before", "after"), pair, shares):
            draw.text((x, y), f"{title}: {which}, grey edges {share:.0%}", font=label_font, fill=(237, 226, 209))
            img.paste(p, (x, y + label_h))
            x += p.width + gap
        y += label_h + max(p.height for p in pair) + gap
    img.save(out, optimize=True)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "shots":
        shots(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 6 and sys.argv[1] == "strip":
        strip(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
