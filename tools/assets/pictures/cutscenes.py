"""The two cut-scenes, drawn as 192 x 128 pictures that sit inside waku.png.
True ending: the cold room at night, the door opens, the mother finds the
child in time, and morning comes. Bad ending: the child alone while the room
grows cold and dark. Each scene is a list of (name, painter); the names are
the ones that the scripts in assets/GerAssets/*/delay.txt use.
"""
import math
import os
import random
from pix import Layer, PAL, rgba
from ui import PIC_W, PIC_H

W, H = PIC_W, PIC_H
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dpx(lay, x, y, level, cols):
    """One pixel of an ordered-dither ramp through a list of colours."""
    level = max(0.0, min(len(cols) - 1.0, level))
    i = int(level)
    f = level - i
    c = cols[min(i + 1, len(cols) - 1)] if f * 16 > BAYER[y % 4][x % 4] + 0.5 else cols[i]
    lay.px(x, y, c)


def ramp(lay, x0, y0, x1, y1, fn, cols):
    for y in range(y0, y1):
        for x in range(x0, x1):
            dpx(lay, x, y, fn(x, y), cols)


# -- the room seen from the side --------------------------------------------------

FLOOR_Y = 96


def room_side(lay, dark=0.0, dawn=0.0, frost=0.0):
    """Back wall, floor boards, the window on the left and the bed on the right."""
    wall = ["void", "wall0", "wall1", "wall2"]
    ramp(lay, 0, 0, W, FLOOR_Y, lambda x, y: 2.2 - 1.0 * (1 - y / FLOOR_Y) - dark * 2.2 + dawn * 0.8
         + 0.6 * max(0, 1 - abs(x - 46) / 70.0), wall)
    floor = ["void", "floor0", "floor1", "floor2", "floor3"]
    ramp(lay, 0, FLOOR_Y, W, H, lambda x, y: 1.6 + (y - FLOOR_Y) / 40.0 - dark * 1.8 + dawn * 1.0
         + (0.8 if window_light(x, y) else 0) * (1 - dark), floor)
    for y in range(FLOOR_Y + 4, H, 7):
        lay.rect(0, y, W, 1, "ink2" if dark < 0.5 else "void")
    lay.rect(0, FLOOR_Y - 3, W, 3, "skirt" if dark < 0.6 else "void")
    window(lay, 22, 18, 48, 44, dark, dawn, frost)


def window_light(x, y):
    """The window's light on the floor."""
    if y < FLOOR_Y + 2:
        return False
    t = (y - FLOOR_Y) / (H - FLOOR_Y)
    return 30 + t * 30 <= x <= 66 + t * 40


def window(lay, x, y, w, h, dark=0.0, dawn=0.0, frost=0.0):
    lay.rect(x - 3, y - 3, w + 6, h + 6, "wall3" if dark < 0.6 else "wall1")
    sky = ["void", "bg", (22, 38, 60), "dawn0", "dawn1", "dawn2", "dawn3"]
    ramp(lay, x, y, x + w, y + h, lambda px, py: 1.2 + 0.8 * (py - y) / h - dark + dawn * 4.2 * (0.6 + 0.4 * (py - y) / h), sky)
    if dawn < 0.5:
        lay.disc(x + 12, y + 10, 4.5, "moon1" if dark < 0.7 else "moon0")
        lay.disc(x + 14.5, y + 8.5, 3.5, sky[1] if dark < 0.7 else "void")
    else:
        lay.disc(x + w / 2, y + h + 4, 9 * dawn, "dawn3")
    # roofs outside
    for i, (rx, rh) in enumerate(((0, 10), (12, 14), (26, 8), (36, 12))):
        lay.rect(x + rx, y + h - rh, 12, rh, "wall0" if dawn < 0.5 else "dawn0")
        if dawn < 0.5 and i == 1 and dark < 0.5:
            lay.px(x + rx + 5, y + h - rh + 4, "amber")
    # snow on the roofs and frost creeping in from the corners
    for i, (rx, rh) in enumerate(((0, 10), (12, 14), (26, 8), (36, 12))):
        lay.rect(x + rx, y + h - rh, 12, 1, "moon1")
    if frost > 0:
        rng = random.Random(7)
        for _ in range(int(400 * frost)):
            fx = rng.randrange(w)
            fy = rng.randrange(h)
            edge = min(fx, w - 1 - fx, fy, h - 1 - fy)
            if edge < frost * 16 * rng.random():
                lay.px(x + fx, y + fy, "moon1" if rng.random() < 0.7 else "moon2")
    lay.rect(x + w // 2 - 1, y, 2, h, "wall3" if dark < 0.6 else "wall1")
    lay.rect(x, y + h // 2 - 1, w, 2, "wall3" if dark < 0.6 else "wall1")
    lay.rect(x - 5, y + h + 3, w + 10, 3, "wall2" if dark < 0.6 else "wall0")


def bed_side(lay, x=112, sleeper=True, mother=False, dark=0.0, sitting=False):
    """The bed seen from its long side, the child under the blanket."""
    lay.rect(x, FLOOR_Y + 2, 74, 14, "wood0")
    lay.rect(x + 2, FLOOR_Y - 14, 4, 32, "wood1")            # head end
    lay.rect(x + 70, FLOOR_Y - 6, 4, 24, "wood1")            # foot end
    lay.rect(x + 2, FLOOR_Y - 2, 72, 6, "paper0")            # mattress
    lay.rect(x + 6, FLOOR_Y - 6, 14, 5, "paper1")            # pillow
    if sleeper and not sitting:
        lay.ellipse(x + 16, FLOOR_Y - 7, 5, 4.5, "hair1")      # head
        lay.rect(x + 16, FLOOR_Y - 9, 4, 4, "skin1")
        lay.px(x + 18, FLOOR_Y - 7, "ink2")
        lay.poly([(x + 20, FLOOR_Y - 1), (x + 26, FLOOR_Y - 8), (x + 60, FLOOR_Y - 6), (x + 72, FLOOR_Y - 1)], "cloth1")
    else:
        lay.poly([(x + 20, FLOOR_Y - 1), (x + 30, FLOOR_Y - 4), (x + 60, FLOOR_Y - 4), (x + 72, FLOOR_Y - 1)], "cloth1")
    lay.rect(x + 20, FLOOR_Y - 1, 52, 8, "cloth1")
    for k in range(4):
        lay.rect(x + 26 + k * 12, FLOOR_Y + 1, 1, 5, "cloth2")
    lay.rect(x + 20, FLOOR_Y + 6, 52, 1, "cloth0")
    if dark:
        lay.darken(dark * 0.8, PAL["void"])


def child_sitting(lay, x, y, back=False):
    """The child sitting up (in bed or on the floor), about 22 pixels tall."""
    lay.ellipse(x, y - 16, 5.5, 5.5, "hair1")
    if not back:
        lay.rect(x - 2, y - 17, 6, 5, "skin1")
        lay.px(x + 1, y - 15, "ink2")
        lay.px(x + 3, y - 15, "ink2")
        lay.rect(x - 4, y - 20, 9, 3, "hair1")
    lay.rect(x - 5, y - 10, 10, 11, "jump1")
    lay.rect(x - 5, y - 10, 2, 11, "jump0")


def mother(lay, x, y, kneel=False, light=False, arms=False):
    """The mother: a tall figure in a long coat, hair loose to the shoulders."""
    top = y - (40 if kneel else 58)
    body = "mother1" if light else "mother0"
    lay.ellipse(x, top + 6, 5.5, 6.5, "hair0")
    if light:
        lay.rect(x + 1, top + 4, 4, 6, "skin0")
    lay.poly([(x - 6, top + 12), (x + 6, top + 12), (x + 10, y), (x - 10, y)], body)
    lay.rect(x - 6, top + 12, 3, (y - top) - 14, "mother0")
    lay.rect(x - 6, top + 6, 3, 12, "hair0")
    if arms:
        lay.poly([(x + 4, top + 16), (x + 22, top + 24), (x + 20, top + 28), (x + 3, top + 22)], body)
    if not kneel:
        lay.rect(x - 6, y, 4, 2, "ink")
        lay.rect(x + 2, y, 4, 2, "ink")


def door_view(lay, open_=0.0, dark=0.0):
    """The room's door from the inside, opening to the lit hall."""
    wall = ["void", "wall0", "wall1", "wall2"]
    ramp(lay, 0, 0, W, FLOOR_Y + 10, lambda x, y: 1.8 - 0.8 * (1 - y / 100) - dark, wall)
    ramp(lay, 0, FLOOR_Y + 10, W, H, lambda x, y: 1.4 + (y - 106) / 30.0 - dark, ["void", "floor0", "floor1", "floor2"])
    dx, dy, dw, dh = 74, 18, 44, 88
    lay.rect(dx - 4, dy - 4, dw + 8, dh + 4, "wall3")
    hall = ["amber0", "amber", (240, 210, 160)]
    lay.rect(dx, dy, dw, dh, "ink")
    if open_ > 0:
        gap = int(dw * open_)
        ramp(lay, dx + dw - gap, dy, dx + dw, dy + dh, lambda x, y: 1.0 + 1.0 * open_ - (y - dy) / 200.0, hall)
        # the light falling into the room
        for y in range(dy + dh, H):
            t = (y - dy - dh) / (H - dy - dh)
            x0 = dx + dw - gap - int(t * 50 * open_)
            x1 = dx + dw + int(t * 30 * open_)
            for x in range(max(0, x0), min(W, x1)):
                dpx(lay, x, y, 1.6 - t * 1.2, ["floor1", "floor2", "floor3", "amber0"])
        lay.rect(dx + dw - gap - 5, dy, 5, dh, "wood2")
        if gap < dw:
            lay.rect(dx, dy, dw - gap - 5, dh, "wood1") if dw - gap - 5 > 0 else None
    else:
        lay.rect(dx, dy, dw, dh, "wood1")
        lay.rect(dx + 5, dy + 6, dw - 10, 30, "wood0")
        lay.rect(dx + 5, dy + 44, dw - 10, 36, "wood0")
        lay.rect(dx + dw - 8, dy + 44, 3, 3, "metal2")
        lay.rect(dx, dy + dh - 1, dw, 1, "amber")
    return (dx, dy, dw, dh)


def scene(fn):
    lay = Layer(W, H, (0, 0, 0, 255))
    fn(lay)
    return lay


# -- true ending -------------------------------------------------------------------

def t_room_night(lay):
    room_side(lay, frost=0.4)
    bed_side(lay)


def t_face(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 1.0 + y / 128.0, ["void", "wall0", "wall1"])
    lay.rect(0, 70, W, 58, "paper1")                    # pillow, close
    lay.ellipse(96, 66, 34, 30, "hair1")
    lay.rect(70, 60, 50, 36, "skin1")
    lay.rect(70, 50, 52, 14, "hair1")
    lay.rect(80, 74, 10, 2, "ink2")                     # closed eyes
    lay.rect(104, 74, 10, 2, "ink2")
    lay.rect(94, 86, 6, 1, "skin0")
    lay.rect(74, 80, 6, 3, (200, 170, 178))
    lay.rect(0, 96, W, 32, "cloth1")
    for x in range(0, W, 16):
        lay.rect(x, 96, 1, 32, "cloth2")


def t_door(k):
    def paint(lay):
        dx, dy, dw, dh = door_view(lay, open_=k)
        if k >= 0.99:
            mother(lay, dx + dw - 14, dy + dh, light=False)
    return paint


def t_kneel(lay):
    room_side(lay)
    ramp(lay, 150, 0, W, H, lambda x, y: 0.3 + (x - 150) / 60.0, ["wall1", "wall2", "amber0"])
    bed_side(lay, x=96)
    mother(lay, 92, FLOOR_Y + 14, kneel=True, light=True, arms=True)


def t_embrace(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 0.8 + 0.9 * (1 - abs(x - 96) / 120.0), ["wall0", "wall1", "wall2", "amber0"])
    # the mother holding the child, seen close
    lay.ellipse(104, 40, 14, 16, "hair0")
    lay.rect(100, 34, 14, 16, "skin0")
    lay.rect(96, 24, 20, 10, "hair0")
    lay.poly([(70, 58), (136, 58), (152, H), (54, H)], "mother1")
    lay.ellipse(86, 66, 12, 12, "hair1")               # the child's head on her shoulder
    lay.rect(88, 62, 8, 10, "skin1")
    lay.rect(86, 74, 30, 40, "jump1")
    lay.poly([(112, 64), (132, 86), (124, 96), (106, 78)], "mother0")   # her arm round it
    lay.rect(104, 46, 2, 1, "ink2")
    lay.rect(110, 46, 2, 1, "ink2")
    lay.px(105, 48, "moon1")                           # a tear


def t_hands(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 1.0 + x / 192.0, ["wall0", "wall1", "wall2"])
    lay.rect(0, 80, W, 48, "cloth1")
    lay.ellipse(80, 78, 26, 12, "skin0")               # her hand
    lay.ellipse(104, 80, 12, 7, "skin1")               # the child's hand in it
    for i in range(4):
        lay.rect(96 + i * 4, 74, 3, 5, "skin1")
    lay.rect(40, 64, 40, 16, "mother1")


def t_window(dawn):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: 1.0 + dawn, ["wall0", "wall1", "wall2", "dawn1"])
        window(lay, 56, 14, 80, 84, dawn=dawn)
    return paint


def t_morning(lay):
    room_side(lay, dawn=1.0)
    bed_side(lay, x=104, sleeper=False, sitting=True)
    mother(lay, 138, FLOOR_Y + 2, kneel=True, light=True)
    child_sitting(lay, 124, FLOOR_Y - 1)
    # sun through the window
    for i in range(40):
        lay.px(30 + i, 60 + i, "dawn3")


def t_doll(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 2.0 + y / 128.0, ["wall1", "wall2", "dawn1", "dawn2"])
    window(lay, 40, 10, 112, 76, dawn=1.0)
    lay.rect(30, 86, 132, 6, "wall3")                  # the sill
    lay.rect(92, 70, 10, 16, "red0")                   # the doll sitting on it
    lay.rect(93, 60, 8, 9, "doll1")
    lay.px(95, 63, "ink2")
    lay.px(98, 63, "ink2")


def t_white(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 2.5 + y / 100.0, ["dawn1", "dawn2", "dawn3", (250, 240, 220)])


TRUE_END = [
    ("01", t_room_night),
    ("02", t_face),
    ("03", t_door(0.0)),
    ("04", t_door(0.35)),
    ("05", t_door(1.0)),
    ("06", t_kneel),
    ("07", t_embrace),
    ("08", t_hands),
    ("09", t_window(0.15)),
    ("10", t_window(0.55)),
    ("11", t_window(1.0)),
    ("12", t_morning),
    ("13", t_doll),
    ("14", t_white),
]


# -- bad ending ---------------------------------------------------------------------

def b_room(dark, frost):
    def paint(lay):
        room_side(lay, dark=dark, frost=frost)
        bed_side(lay, sleeper=False, dark=dark * 0.6)
        child_sitting(lay, 150, FLOOR_Y + 20, back=False)
        if dark > 0:
            lay.darken(dark * 0.5, PAL["void"])
    return paint


def b_radio(lay):
    room_side(lay, dark=0.3)
    lay.rect(80, 104, 30, 12, "metal0")
    lay.rect(84, 108, 10, 4, "ink2")
    lay.line((110, 106), (126, 96), "metal1")
    lay.line((126, 96), (132, 104), "metal1")
    lay.rect(96, 110, 2, 2, "amber0")


def b_corner(dark):
    def paint(lay):
        room_side(lay, dark=dark, frost=0.8)
        # the child curled up on the floor under the blanket
        lay.ellipse(120, 110, 26, 9, "cloth1" if dark < 0.6 else "cloth0")
        lay.ellipse(98, 106, 6, 6, "hair1")
        if dark > 0:
            lay.darken(dark * 0.6, PAL["void"])
    return paint


def b_window(dark, frost):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: 1.2 - dark, ["void", "wall0", "wall1"])
        window(lay, 56, 14, 80, 84, dark=dark, frost=frost)
    return paint


def b_snow(density, dark):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: (1.0 - dark) * (0.5 + y / 256.0), ["void", "bg", (22, 38, 60)])
        rng = random.Random(int(density * 100))
        for _ in range(int(90 * density)):
            x, y = rng.randrange(W), rng.randrange(H)
            lay.px(x, y, "moon1" if rng.random() < 0.5 else "moon0")
    return paint


BAD_END = [
    ("01", b_room(0.0, 0.2)),
    ("02", b_room(0.15, 0.4)),
    ("03", b_radio),
    ("04", b_window(0.1, 0.5)),
    ("05", b_corner(0.0)),
    ("06", b_window(0.3, 0.9)),
    ("07", b_corner(0.35)),
    ("08", b_room(0.55, 1.0)),
    ("09", b_corner(0.7)),
    ("10", b_window(0.75, 1.0)),
    ("11", b_snow(1.0, 0.3)),
    ("12", b_snow(0.4, 0.7)),
]


def build(stage):
    for folder, prefix, pics in (("trueend", "trueend", TRUE_END), ("badend", "badend", BAD_END)):
        d = os.path.join(stage, "GerAssets", folder)
        os.makedirs(d, exist_ok=True)
        for name, fn in pics:
            scene(fn).save(os.path.join(d, prefix + name + ".png"))


if __name__ == "__main__":
    import sys
    build(sys.argv[1])
