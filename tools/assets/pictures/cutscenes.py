"""The two cut-scenes, drawn as 192 x 128 pictures that sit inside waku.png.
True ending: the cold room at night, the door opens, the mother finds the
child in time, and morning comes. Bad ending: the child alone while the room
grows cold and dark. Each scene is a list of (name, painter); the names are
the ones that the scripts in assets/GerAssets/*/delay.txt use.
"""
import os
import random
from pix import Layer, PAL, rgba
from ui import PIC_W, PIC_H

W, H = PIC_W, PIC_H
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
FLOOR_Y = 92
HALL = [(120, 80, 50), (176, 120, 70), (222, 170, 96), (244, 214, 160)]


def col(c):
    return PAL[c] if isinstance(c, str) else c


def dpx(lay, x, y, level, cols):
    """One pixel of an ordered-dither ramp through a list of colours."""
    level = max(0.0, min(len(cols) - 1.0, level))
    i = int(level)
    f = level - i
    f = min(1.0, max(0.0, (f - 0.2) / 0.6))
    c = cols[min(i + 1, len(cols) - 1)] if f * 16 > BAYER[y % 4][x % 4] + 0.5 else cols[i]
    lay.px(x, y, c)


def ramp(lay, x0, y0, x1, y1, fn, cols):
    for y in range(max(0, y0), min(H, y1)):
        for x in range(max(0, x0), min(W, x1)):
            dpx(lay, x, y, fn(x, y), cols)


def sprite(w, h):
    return Layer(w, h)


def put(lay, part, x, y, outline="ink"):
    if outline:
        part.outline(outline)
    lay.paste(part, x, y)


def darken(lay, f):
    if f > 0:
        lay.darken(f, PAL["void"])


# -- places ------------------------------------------------------------------------

def interior(lay, dark=0.0, dawn=0.0, frost=0.0, warm=0.0, window_at=(16, 12, 46, 46)):
    """The child's room seen from the side: papered back wall, floor boards
    and the window, lit by the moon or by the morning."""
    wx, wy, ww, wh = window_at
    wall = ["void", "wall0", "wall1", "wall2", "wall3", "dawn1"]
    if warm > 0:
        wall = ["void", "wall0", "wall1", "warm0", "warm1", "warm2"]

    def wall_level(x, y):
        v = 1.7 - 0.7 * (1 - y / FLOOR_Y) + 0.9 * max(0.0, 1 - abs(x - (wx + ww / 2)) / 80.0)
        v += dawn * 1.6 * max(0.0, 1 - abs(x - (wx + ww / 2)) / 140.0)
        v += warm * 1.4 * max(0.0, (x - 100) / 92.0)
        return v - dark * 2.0

    ramp(lay, 0, 0, W, FLOOR_Y, wall_level, wall)
    for x in range(3, W, 12):                          # the wallpaper's stripe
        for y in range(0, FLOOR_Y - 4):
            if (y // 2) % 3 == 0:
                c = lay.img.getpixel((x, y))
                lay.px(x, y, tuple(max(0, v - 6) for v in c[:3]))
    floor = ["void", "floor0", "floor1", "floor2", "floor3", "dawn1"]
    if warm > 0:
        floor = ["void", "floor0", "floor1", "floor2", "warm1", "warm2"]

    def floor_level(x, y):
        v = 1.4 + (y - FLOOR_Y) / 45.0
        t = (y - FLOOR_Y) / (H - FLOOR_Y)
        if wx + 6 + t * 40 <= x <= wx + ww + 14 + t * 70:
            v += 0.9 + dawn * 1.6
        v += warm * 1.2 * max(0.0, (x - 110) / 82.0)
        return v - dark * 2.0

    ramp(lay, 0, FLOOR_Y, W, H, floor_level, floor)
    gap = 5
    y = FLOOR_Y + 3
    while y < H:                                       # boards widen towards us
        lay.rect(0, y, W, 1, "ink2" if dark < 0.6 else "void")
        gap += 1
        y += gap
    lay.rect(0, FLOOR_Y - 3, W, 3, "skirt" if dark < 0.6 else "void")
    lay.rect(0, FLOOR_Y, W, 1, "ink2")
    window(lay, wx, wy, ww, wh, dark, dawn, frost)
    # the cold radiator under the window
    rx, ry = wx + 4, wy + wh + 12
    lay.rect(rx, ry, ww - 8, 14, "metal0")
    for i in range(rx + 2, rx + ww - 10, 4):
        lay.rect(i, ry + 1, 2, 12, "metal1")
    darken_rect(lay, rx, ry, ww - 8, 14, dark * 0.7)


def darken_rect(lay, x, y, w, h, f):
    if f <= 0:
        return
    part = lay.crop(x, y, w, h)
    part.darken(f, PAL["void"])
    lay.img.paste(part.img, (x, y))


def window(lay, x, y, w, h, dark=0.0, dawn=0.0, frost=0.0, moon=True):
    lay.rect(x - 3, y - 3, w + 6, h + 6, "wall3" if dark < 0.6 else "wall1")
    sky = ["void", "bg", (22, 38, 60), "dawn0", "dawn1", "dawn2", "dawn3"]
    ramp(lay, x, y, x + w, y + h,
         lambda px, py: 1.2 + 0.8 * (py - y) / h - dark * 1.2 + dawn * 4.4 * (0.55 + 0.45 * (py - y) / h), sky)
    if dawn >= 0.45:
        # the sun climbing behind the roofs
        lay.disc(x + w * 0.62, y + h - 6 - 14 * (dawn - 0.45), 3 + 8 * dawn, "dawn3")
        lay.disc(x + w * 0.62, y + h - 6 - 14 * (dawn - 0.45), 1 + 5 * dawn, (250, 236, 206))
    elif moon:
        mx, my = x + w * 0.3, y + h * 0.25 + dawn * 16
        lay.disc(mx, my, max(2.5, w / 10.0), "moon1" if dark < 0.7 else "moon0")
        lay.disc(mx + w / 28.0, my - w / 40.0, max(1.6, w / 14.0), "moon2" if dark < 0.7 else "moon0")
        lay.disc(mx + w / 14.0, my - w / 20.0, max(2.0, w / 11.0), lay.img.getpixel((int(mx + w / 5), int(my)))[:3])
        for i in range(int(w / 6)):
            sx = x + (i * 37) % w
            sy = y + (i * 23) % int(h * 0.5)
            if dawn < 0.3:
                lay.px(sx, sy, "moon0")
    # flats across the yard, one window lit at night
    roof = "wall0" if dawn < 0.45 else "dawn0"
    blocks = [(0, 0.34), (0.22, 0.48), (0.5, 0.3), (0.7, 0.42)]
    for i, (bx, bh) in enumerate(blocks):
        X = x + int(bx * w)
        Y = y + h - int(bh * h)
        bw = int(0.3 * w)
        lay.rect(X, Y, min(bw, x + w - X), y + h - Y, roof)
        lay.rect(X, Y, min(bw, x + w - X), 1, "moon1" if dawn < 0.6 else "dawn3")
        for wy2 in range(Y + 3, y + h - 2, 5):
            for wx2 in range(X + 2, min(X + bw, x + w) - 2, 5):
                lit = (i == 1 and wy2 == Y + 8 and dark < 0.5 and dawn < 0.4)
                lay.rect(wx2, wy2, 2, 2, "amber" if lit else ("ink2" if dawn < 0.45 else (110, 96, 120)))
    if frost > 0:
        rng = random.Random(7)
        for _ in range(int(w * h * 0.25 * frost)):
            fx, fy = rng.randrange(w), rng.randrange(h)
            edge = min(fx, w - 1 - fx, fy, h - 1 - fy)
            if edge < frost * (w / 3.0) * rng.random() ** 1.5:
                lay.px(x + fx, y + fy, "moon1" if rng.random() < 0.7 else "moon2")
    frame = "wall3" if dark < 0.6 else "wall1"
    lay.rect(x + w // 2 - 1, y, 2, h, frame)
    lay.rect(x, y + h * 2 // 5, w, 2, frame)
    lay.rect(x - 5, y + h + 3, w + 10, 3, "wall2" if dark < 0.6 else "wall0")


def bed(lay, x, top, length=104, child="asleep", blanket="cloth1", dark=0.0, doll=True):
    """The bed from its long side; its head end on the left. top: mattress top."""
    b = sprite(length + 4, 44)
    fy = 14
    b.rect(2, fy - 10, 6, 40, "wood1")                     # head board
    b.rect(3, fy - 9, 2, 38, "wood2")
    b.rect(length - 4, fy - 2, 6, 32, "wood1")             # foot board
    b.rect(4, fy + 8, length - 4, 10, "wood0")             # frame
    b.rect(4, fy + 8, length - 4, 1, "wood1")
    b.rect(6, fy + 18, 4, 12, "wood0")
    b.rect(length - 8, fy + 18, 4, 12, "wood0")
    b.rect(6, fy + 2, length - 8, 6, "paper0")             # mattress
    b.rect(10, fy - 3, 22, 6, "paper1")                    # pillow
    b.rect(11, fy - 4, 20, 1, "paper2")
    put(lay, b, x, top - fy)
    if child == "asleep":
        head_on_pillow(lay, x + 16, top - 6)
    hump = child == "asleep"
    bl = sprite(length, 20)
    if hump:
        bl.poly([(0, 10), (8, 3), (30, 1), (52, 3), (70, 6), (length - 6, 8), (length - 6, 14), (0, 14)], blanket)
    else:
        bl.poly([(0, 9), (10, 6), (length - 6, 7), (length - 6, 14), (0, 14)], blanket)
    bl.rect(0, 14, length - 6, 4, "cloth0")
    for k in range(6):
        bl.rect(8 + k * 15, 6, 1, 11, "cloth2")
    put(lay, bl, x + 22 - (0 if hump else 0), top - 8, outline="ink")
    if doll and child == "asleep":
        doll_small(lay, x + 42, top - 12)


def head_on_pillow(lay, x, y):
    """The sleeping child's head seen from the side, turned up."""
    h = sprite(16, 14)
    h.ellipse(8, 7, 7, 6.5, "hair1")
    h.ellipse(10, 8, 5, 5, "skin1")
    h.rect(2, 1, 10, 4, "hair1")
    h.px(11, 7, "ink2")
    h.px(12, 7, "ink2")                                      # closed eye
    h.px(14, 10, "skin0")
    h.px(9, 10, "blush")
    put(lay, h, x - 8, y - 8)


def doll_small(lay, x, y):
    d = sprite(8, 11)
    d.rect(2, 0, 4, 4, "doll1")
    d.px(3, 1, "ink2")
    d.px(5, 1, "ink2")
    d.rect(1, 0, 1, 3, "hair2")
    d.rect(6, 0, 1, 3, "hair2")
    d.rect(2, 4, 4, 5, "red0")
    d.px(1, 5, "doll1")
    d.px(6, 5, "doll1")
    d.rect(2, 9, 1, 2, "doll0")
    d.rect(5, 9, 1, 2, "doll0")
    put(lay, d, x, y)


def mother_standing(lay, x, y, rim=True):
    """The mother in the doorway, dark against the hall's light; facing left."""
    m = sprite(30, 74)
    cx = 15
    m.ellipse(cx, 8, 6, 7, "hair0")                        # head
    m.rect(cx - 7, 6, 4, 16, "hair0")                      # hair to the shoulders
    m.rect(cx - 2, 14, 4, 4, "mother0")                    # neck
    m.poly([(cx - 8, 18), (cx + 7, 18), (cx + 9, 30), (cx + 11, 62), (cx - 11, 62), (cx - 9, 30)], "mother0")
    m.poly([(cx - 11, 20), (cx - 8, 19), (cx - 9, 44), (cx - 12, 46)], "mother0")   # arm
    m.poly([(cx + 8, 19), (cx + 11, 20), (cx + 12, 40), (cx + 9, 40)], "mother0")
    m.rect(cx - 6, 62, 4, 10, "ink2")                      # legs
    m.rect(cx + 2, 62, 4, 10, "ink2")
    m.rect(cx - 7, 71, 5, 2, "ink")
    m.rect(cx + 1, 71, 5, 2, "ink")
    if rim:
        a = m.img.load()
        for yy in range(74):
            for xx in range(29, 0, -1):
                if a[xx, yy][3]:
                    a[xx, yy] = rgba("amber0")
                    break
    put(lay, m, x - cx, y - 72)


def mother_kneeling(lay, x, y, light=1.0, reach=True, face=True):
    """The mother kneeling, facing right, leaning towards the bed."""
    m = sprite(44, 52)
    body = "mother1" if light > 0.5 else "mother0"
    m.poly([(8, 18), (22, 16), (26, 30), (30, 50), (2, 50), (4, 30)], body)     # coat
    m.rect(2, 44, 28, 6, "mother0")
    m.ellipse(20, 10, 6.5, 7.5, "hair0")                   # head, bowed forward
    if face:
        m.ellipse(23, 11, 4, 5, "skin0")
        m.px(25, 10, "ink2")
        m.px(26, 10, "ink2")
        m.rect(15, 3, 10, 4, "hair0")
    m.rect(12, 8, 5, 16, "hair0")                          # hair down her back
    if reach:
        m.poly([(20, 20), (36, 22), (40, 26), (38, 29), (20, 27)], body)        # arm forward
        m.rect(37, 23, 5, 4, "skin0")                      # hand
    put(lay, m, x - 22, y - 50)


def door_view(lay, open_=0.0, dark=0.0, feet=False, hall_lit=True):
    """The room's door from inside; when it opens the hall's light falls in."""
    wall = ["void", "wall0", "wall1", "wall2"]
    ramp(lay, 0, 0, W, 108, lambda x, y: 1.7 - 0.7 * (1 - y / 108) - dark + 0.8 * open_ * max(0, 1 - abs(x - 96) / 70), wall)
    ramp(lay, 0, 108, W, H, lambda x, y: 1.3 + (y - 108) / 24.0 - dark, ["void", "floor0", "floor1", "floor2"])
    dx, dy, dw, dh = 74, 16, 44, 92
    lay.rect(dx - 5, dy - 5, dw + 10, dh + 5, "wall3")
    lay.rect(dx - 3, dy - 3, dw + 6, dh + 3, "wall2")
    if open_ > 0:
        gap = int(dw * open_)
        ramp(lay, dx, dy, dx + dw, dy + dh, lambda x, y: 1.6 + 1.2 * open_ - (y - dy) / 160.0, HALL)
        # the hall's far wall and a lamp
        lay.rect(dx + 6, dy + 10, dw - 12, 2, HALL[3])
        for y in range(dy + dh, H):
            t = (y - dy - dh) / (H - dy - dh)
            x0 = dx + dw - gap - int(t * 40 * open_)
            x1 = dx + dw + int(t * 26 * open_)
            for x in range(max(0, x0), min(W, x1)):
                dpx(lay, x, y, 2.6 - t * 1.8, ["floor1", "floor2", HALL[0], HALL[1], HALL[2]])
        leaf = dw - gap
        if leaf > 3:
            lay.rect(dx, dy, leaf, dh, "wood0")
            lay.rect(dx + leaf - 2, dy, 2, dh, "wood2")
    else:
        lay.rect(dx, dy, dw, dh, "wood1")
        lay.rect(dx + 5, dy + 6, dw - 10, 34, "wood0")
        lay.rect(dx + 5, dy + 48, dw - 10, 36, "wood0")
        lay.rect(dx + 6, dy + 7, dw - 12, 32, "wood1")
        lay.rect(dx + 6, dy + 49, dw - 12, 34, "wood1")
        lay.rect(dx + dw - 9, dy + 46, 4, 2, "metal2")
        lay.rect(dx + dw - 8, dy + 48, 2, 2, "metal1")
        if hall_lit:
            lay.rect(dx + 1, dy + dh, dw - 2, 1, HALL[2])
            if feet:
                lay.rect(dx + 12, dy + dh, 6, 1, "ink")      # someone stands outside
                lay.rect(dx + 24, dy + dh, 6, 1, "ink")
    return (dx, dy, dw, dh)


def new(bg=(0, 0, 0, 255)):
    return Layer(W, H, bg)


# -- true ending --------------------------------------------------------------------

def t_room_night(lay):
    interior(lay, frost=0.45)
    bed(lay, 80, 86)


def t_face(lay, frost=0.0):
    """Close on the sleeping child: the face on the pillow, the blanket pulled
    up to the chin."""
    ramp(lay, 0, 0, W, H, lambda x, y: 1.2 + y / 110.0, ["void", "wall0", "wall1"])
    # the pillow, soft and creased
    pil = sprite(W, 80)
    pil.ellipse(96, 40, 100, 34, "paper1")
    pil.ellipse(96, 34, 90, 26, "paper2")
    for x0, y0, x1, y1 in ((20, 30, 40, 40), (150, 28, 172, 44), (60, 12, 80, 16), (120, 14, 140, 10)):
        pil.line((x0, y0), (x1, y1), "paper0")
    put(lay, pil, 0, 30, outline="ink2")
    f = sprite(90, 84)
    cx, cy = 45, 44
    # hair spread out on the pillow around the head
    f.ellipse(cx, cy - 4, 34, 30, "hair1")
    for i in range(1, 8):
        x = cx - 32 + i * 8
        f.line((x, cy - 8), (x - 4 + (i % 3) * 4, cy + 12), "hair0")
        f.line((x + 3, cy - 20), (x + 1, cy - 6), "hair2")
    # the face: an oval, shaded towards its right side
    f.ellipse(cx, cy + 6, 20, 23, "skin1")
    f.ellipse(cx + 8, cy + 8, 11, 19, "skin0")
    f.ellipse(cx - 1, cy + 6, 18, 22, "skin1")
    # fringe falling over the forehead
    f.poly([(cx - 21, cy - 22), (cx + 21, cy - 22), (cx + 20, cy + 1), (cx + 12, cy - 2), (cx + 5, cy + 3),
            (cx - 3, cy - 1), (cx - 11, cy + 3), (cx - 20, cy + 1)], "hair1")
    f.line((cx + 8, cy - 14), (cx + 12, cy - 2), "hair2")
    f.line((cx - 10, cy - 4), (cx - 6, cy + 2), "hair2")
    # closed eyes: a curved line with lashes
    for ex in (cx - 10, cx + 6):
        f.line((ex, cy + 8), (ex + 3, cy + 9), "ink2")
        f.line((ex + 3, cy + 9), (ex + 7, cy + 8), "ink2")
        f.px(ex + 1, cy + 10, "ink2")
        f.px(ex + 5, cy + 10, "ink2")
    f.rect(cx - 14, cy + 14, 6, 2, "blush")
    f.rect(cx + 10, cy + 14, 5, 2, "blush")
    f.px(cx + 1, cy + 15, "skin0")                         # the nose's shadow
    f.px(cx + 2, cy + 16, "skin0")
    f.rect(cx - 2, cy + 21, 5, 1, (176, 140, 150))          # pale lips
    f.px(cx - 3, cy + 20, (176, 140, 150))
    put(lay, f, 51, 14, outline="ink2")
    # the blanket up to the chin
    lay.poly([(0, 96), (60, 90), (96, 94), (140, 89), (W, 93), (W, H), (0, H)], "cloth1")
    lay.poly([(0, 96), (60, 90), (96, 94), (140, 89), (W, 93), (W, 96), (0, 99)], "cloth2")
    for x in range(8, W, 18):
        lay.line((x, 100), (x + 4, H), "cloth0")
    rng = random.Random(3)
    for _ in range(int(40 + 160 * frost)):                   # frost on the wool
        lay.px(rng.randrange(W), 96 + int(rng.random() ** 2 * 32), "moon1")


def t_door(k, feet=False):
    def paint(lay):
        dx, dy, dw, dh = door_view(lay, open_=k, feet=feet)
        if k >= 0.99:
            mother_standing(lay, dx + dw // 2 + 4, dy + dh)
            # her shadow reaching into the room
            for y in range(dy + dh + 1, H):
                t = (y - dy - dh) / (H - dy - dh)
                x = dx + dw // 2 + 2 - int(t * 16)
                lay.rect(x, y, 6, 1, "floor0")
    return paint


def t_kneel(lay):
    interior(lay, warm=0.8, frost=0.3)
    bed(lay, 70, 86)
    mother_kneeling(lay, 58, FLOOR_Y + 14, reach=True)


def t_embrace(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 1.0 + 3.2 * max(0.0, 1 - ((x - 50) ** 2 + (y - 30) ** 2) ** 0.5 / 150.0) - y / 300.0,
         ["wall0", "wall1", "warm0", "warm1", "warm2"])
    lay.rect(0, 96, W, 32, "paper0")                           # the bed behind
    lay.rect(96, 100, 96, 28, "cloth1")
    fig = sprite(120, 110)
    # the mother, kneeling, her arms round the child
    fig.poly([(20, 44), (58, 40), (70, 70), (74, 110), (6, 110), (10, 70)], "mother1")
    fig.poly([(10, 70), (20, 44), (26, 46), (18, 110), (6, 110)], "mother0")
    fig.ellipse(46, 26, 13, 15, "hair0")                       # her head bent over the child
    fig.ellipse(52, 30, 8, 10, "skin0")
    fig.rect(36, 14, 20, 8, "hair0")
    fig.rect(33, 20, 9, 30, "hair0")
    fig.rect(54, 28, 4, 1, "ink2")                             # closed eye
    fig.px(60, 31, "skin0")                                    # her nose
    fig.px(60, 30, "skin0")
    fig.rect(57, 36, 2, 1, "ink2")                             # mouth
    fig.rect(44, 22, 5, 12, "hair0")                           # hair over her cheek
    fig.px(57, 33, "moon2")                                    # a tear
    fig.px(57, 34, "moon1")
    # the child leaning into her, face on her shoulder
    fig.ellipse(74, 44, 11, 11, "hair1")
    fig.ellipse(70, 48, 7, 8, "skin1")
    fig.rect(66, 47, 4, 1, "ink2")
    fig.rect(66, 51, 3, 2, "blush")
    fig.poly([(64, 56), (88, 54), (96, 96), (62, 96)], "jump1")
    fig.poly([(64, 56), (70, 56), (68, 96), (62, 96)], "jump0")
    # her arm across the child's back, her hand spread on it
    fig.poly([(50, 52), (86, 60), (90, 68), (54, 64)], "mother1")
    fig.rect(84, 58, 8, 7, "skin0")
    fig.rect(90, 60, 2, 4, "skin1")
    put(lay, fig, 30, 18)


def t_hands(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 0.8 + x / 70.0, ["wall0", "wall1", "warm0", "warm1", "warm2"])
    lay.rect(0, 70, W, 58, "cloth1")
    for x in range(10, W, 16):
        lay.rect(x, 72, 1, 56, "cloth0")
    lay.rect(0, 70, W, 2, "cloth2")
    hands = sprite(110, 50)
    hands.poly([(0, 14), (40, 8), (58, 14), (60, 30), (40, 38), (0, 36)], "mother1")   # her sleeve
    hands.ellipse(66, 24, 16, 13, "skin0")                    # her hand
    hands.ellipse(80, 26, 12, 8, "skin1")                     # the small hand in it
    for i in range(4):
        hands.rect(84 + i * 5, 19 + (i % 2), 4, 7, "skin1")
        hands.px(85 + i * 5, 19 + (i % 2), "skin2")
    for i in range(3):
        hands.rect(58 + i * 6, 33, 5, 6, "skin0")             # her fingers around it
    hands.rect(94, 28, 14, 10, "jump1")                       # the child's sleeve
    put(lay, hands, 34, 44)


def t_window(dawn, frost=0.6):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: 1.0 + dawn * 1.8 * (1 - abs(x - 96) / 140.0), ["wall0", "wall1", "wall2", "dawn1", "dawn2"])
        window(lay, 52, 12, 88, 86, dawn=dawn, frost=frost * (1 - dawn * 0.8))
        lay.rect(40, 104, 112, 24, "wall1" if dawn < 0.6 else "dawn0")
        for i in range(46, 146, 6):
            lay.rect(i, 106, 3, 20, "metal0" if dawn < 0.6 else "dawn1")
    return paint


def t_morning(lay):
    interior(lay, dawn=1.0)
    # a beam of sun across the room
    for y in range(12, H):
        for x in range(W):
            t = (x - 20) - (y - 12) * 0.9
            if 0 <= t < 40 and (x + y) % 2 == 0 and y < FLOOR_Y + 30:
                c = lay.img.getpixel((x, y))
                lay.px(x, y, tuple(min(255, v + 18) for v in c[:3]))
    bed(lay, 80, 86, child="none", doll=False)
    # the child sitting up against the mother, who sits on the bed's edge
    fig = sprite(60, 60)
    fig.poly([(30, 18), (46, 16), (52, 44), (24, 44)], "mother1")
    fig.ellipse(40, 9, 6.5, 7.5, "hair0")
    fig.ellipse(44, 10, 4, 5, "skin0")
    fig.rect(33, 4, 8, 16, "hair0")
    fig.px(46, 9, "ink2")
    fig.rect(24, 44, 30, 6, "mother0")
    fig.rect(48, 44, 6, 14, "mother0")                         # her legs down the bed's side
    fig.ellipse(20, 22, 6.5, 6.5, "hair1")
    fig.ellipse(23, 24, 4, 4.5, "skin1")
    fig.px(25, 23, "ink2")
    fig.px(24, 26, "blush")
    fig.rect(13, 29, 14, 16, "jump1")
    fig.poly([(26, 30), (34, 26), (36, 30), (27, 34)], "mother1")   # her arm round it
    put(lay, fig, 74, 42)
    doll_small(lay, 140, 74)


def t_doll(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 2.2 + y / 128.0, ["wall1", "wall2", "dawn1", "dawn2"])
    window(lay, 36, 8, 120, 80, dawn=1.0)
    lay.rect(26, 88, 140, 6, "wall3")                          # the sill
    lay.rect(26, 94, 140, 2, "wall2")
    d = sprite(16, 24)
    d.rect(4, 0, 8, 8, "doll1")
    d.px(6, 3, "ink2")
    d.px(9, 3, "ink2")
    d.px(10, 5, "doll0")
    d.rect(2, 0, 2, 6, "hair2")
    d.rect(12, 0, 2, 6, "hair2")
    d.rect(4, 8, 8, 10, "red0")
    d.rect(2, 9, 2, 5, "doll1")
    d.rect(12, 9, 2, 5, "doll1")
    d.rect(4, 18, 3, 5, "doll0")
    d.rect(9, 18, 3, 5, "doll0")
    put(lay, d, 88, 65)
    for i in range(12):                                        # melting frost drops
        lay.px(40 + i * 9, 82 - (i * 5) % 12, "moon1")


def t_white(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 2.6 + y / 90.0, ["dawn1", "dawn2", "dawn3", (250, 240, 222)])


TRUE_END = [
    ("01", t_room_night),
    ("02", t_face),
    ("03", t_door(0.0)),
    ("04", t_door(0.0, feet=True)),
    ("05", t_door(0.3)),
    ("06", t_door(1.0)),
    ("07", t_kneel),
    ("08", t_embrace),
    ("09", t_hands),
    ("10", t_window(0.1)),
    ("11", t_window(0.5)),
    ("12", t_window(0.9)),
    ("13", t_morning),
    ("14", t_doll),
    ("15", t_white),
]


# -- bad ending ------------------------------------------------------------------------

def b_room(dark, frost, child="sitting"):
    def paint(lay):
        interior(lay, dark=dark, frost=frost)
        bed(lay, 80, 86, child="asleep" if child == "asleep" else "none", doll=child != "sitting")
        if child == "sitting":
            # the child on the bed's edge, the doll in its arms
            fig = sprite(24, 34)
            fig.ellipse(11, 7, 6.5, 6.5, "hair1")
            fig.ellipse(8, 9, 4, 4.5, "skin1")
            fig.px(6, 8, "ink2")
            fig.rect(5, 14, 13, 12, "jump1")
            fig.rect(2, 16, 6, 7, "doll1")
            fig.rect(2, 20, 6, 5, "red0")
            fig.rect(6, 26, 12, 3, "pants1")
            fig.rect(6, 29, 3, 5, "pants1")
            put(lay, fig, 150, 62)
        darken(lay, dark * 0.45)
    return paint


def b_door(lay):
    door_view(lay, dark=0.55, hall_lit=False)


def b_radio(lay):
    interior(lay, dark=0.35, frost=0.5)
    r = sprite(44, 26)
    r.rect(2, 8, 32, 16, "metal0")
    r.rect(4, 10, 14, 10, "ink2")
    for i in range(3):
        for j in range(2):
            r.px(6 + i * 4, 12 + j * 4, "metal1")
    r.rect(22, 12, 8, 3, "ink2")
    r.line((28, 8), (38, 0), "metal1")
    r.line((38, 0), (43, 6), "metal1")
    r.line((10, 8), (14, 18), "ink")                          # the crack
    put(lay, r, 74, 92)
    for x, y in ((70, 118), (126, 114), (60, 112)):
        lay.px(x, y, "metal1")


def b_curled(dark, frost):
    def paint(lay):
        interior(lay, dark=dark, frost=frost)
        bed(lay, 80, 86, child="asleep", blanket="cloth0" if dark > 0.4 else "cloth1")
        # its breath, a small cloud in the cold
        if dark < 0.6:
            for dx, dy in ((10, -14), (13, -16), (12, -18), (15, -17)):
                lay.px(96 + dx, 86 + dy, "moon1")
        darken(lay, dark * 0.4)
    return paint


def b_window(dark, frost):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: 1.3 - dark, ["void", "wall0", "wall1", "wall2"])
        window(lay, 52, 12, 88, 86, dark=dark, frost=frost)
        lay.rect(40, 104, 112, 24, "wall0")
        for i in range(46, 146, 6):
            lay.rect(i, 106, 3, 20, "metal0")
        darken(lay, dark * 0.4)
    return paint


def b_hands(lay):
    ramp(lay, 0, 0, W, H, lambda x, y: 1.0 - y / 400.0, ["void", "wall0", "wall1"])
    lay.rect(0, 70, W, 58, "cloth0")
    for x in range(10, W, 16):
        lay.rect(x, 72, 1, 56, "ink2")
    h = sprite(90, 40)
    h.rect(0, 12, 30, 14, "jump0")                            # the child's sleeve
    h.ellipse(38, 19, 10, 7, (196, 176, 178))                 # a pale small hand
    for i in range(4):
        h.rect(44 + i * 4, 13 + (i % 2), 3, 7, (196, 176, 178))
    h.rect(58, 10, 12, 10, "doll1")                           # the doll's hand and dress
    h.rect(64, 14, 20, 16, "red0")
    put(lay, h, 50, 52)
    rng = random.Random(11)
    for _ in range(60):
        lay.px(rng.randrange(W), 70 + rng.randrange(58), "moon0")


def b_face(lay):
    t_face(lay, frost=1.0)
    lay.darken(0.45, PAL["void"])
    rng = random.Random(5)
    for _ in range(220):                                       # frost settling in the hair
        x, y = 62 + rng.randrange(68), 14 + rng.randrange(34)
        c = lay.img.getpixel((x, y))
        if c[0] < 40 and c[2] > 20:
            lay.px(x, y, "moon0")


def b_snow(density, dark):
    def paint(lay):
        ramp(lay, 0, 0, W, H, lambda x, y: (1.0 - dark) * (0.8 + y / 200.0), ["void", "bg", (22, 38, 60)])
        rng = random.Random(int(density * 100) + 1)
        for _ in range(int(120 * density)):
            x, y = rng.randrange(W), rng.randrange(H)
            lay.px(x, y, "moon1" if rng.random() < 0.4 else "moon0")
            if rng.random() < 0.2:
                lay.px(x + 1, y, "moon0")
    return paint


BAD_END = [
    ("01", b_room(0.0, 0.3)),
    ("02", b_door),
    ("03", b_radio),
    ("04", b_window(0.1, 0.5)),
    ("05", b_curled(0.1, 0.6)),
    ("06", b_window(0.3, 0.9)),
    ("07", b_hands),
    ("08", b_curled(0.45, 1.0)),
    ("09", b_face),
    ("10", b_window(0.65, 1.0)),
    ("11", b_curled(0.8, 1.0)),
    ("12", b_snow(1.0, 0.4)),
    ("13", b_snow(0.5, 0.8)),
]


def build(stage):
    for folder, prefix, pics in (("trueend", "trueend", TRUE_END), ("badend", "badend", BAD_END)):
        d = os.path.join(stage, "GerAssets", folder)
        os.makedirs(d, exist_ok=True)
        for name, fn in pics:
            lay = new()
            fn(lay)
            lay.save(os.path.join(d, prefix + name + ".png"))


if __name__ == "__main__":
    import sys
    build(sys.argv[1])
