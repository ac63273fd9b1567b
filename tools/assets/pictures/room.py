"""The room's background picture, room.png (240 x 192): the floor diamond of the
9 x 9 grid, the two back walls rising from its upper edges, the window, the
door and the wall calendar. Everything that moves or can be chosen is a sprite
of the furniture atlas and is drawn over this picture by the game.
"""
import math
import random
from pix import Layer, Iso, PAL

W, H = 240, 192
# Grid point (0, 0) at height 0, in room.png pixels (window scale 3 layout).
ISO = Iso(120.0, 116.0 + 1.0 / 3.0)
WALL_H = 65          # wall height in pixels; the walls stay below the text box
EDGE = 8.5           # the far edges of the floor, in tiles
BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]

WINDOW = (3.0, 4.6, 22, 50)   # left wall: gy from, gy to, height from, to
DOOR = (2.75, 4.05, 0, 40)    # right wall: gx from, gx to, height from, to
CALENDAR = (6.45, 7.6, 13, 27)  # right wall, above the radio


def mix(a, b, t):
    a, b = PAL[a] if isinstance(a, str) else a, PAL[b] if isinstance(b, str) else b
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def dither(x, y, level, cols):
    """Ordered dither across a list of colours by a level in [0, len(cols) - 1]."""
    level = max(0.0, min(len(cols) - 1.0, level))
    i = int(level)
    f = level - i
    if i >= len(cols) - 1:
        return cols[-1]
    # keep most of a band solid and dither only near the seam to the next one
    f = min(1.0, max(0.0, (f - 0.3) / 0.4))
    return cols[i + 1] if f * 16 > BAYER[y % 4][x % 4] + 0.5 else cols[i]


def unproject(x, y):
    """Room pixel centre -> (gx, gy) on the floor."""
    u = (x + 0.5 - ISO.ox) / ISO.UX
    v = (y + 0.5 - ISO.oy) / ISO.UY
    return (u + v) / 2.0, (v - u) / 2.0


def left_wall_at(x, y):
    """(gy, height) of the point of the left wall (plane gx = -0.5) seen at a pixel."""
    gy = -0.5 - (x + 0.5 - ISO.ox) / ISO.UX
    yb = ISO.oy + ISO.UY * (-0.5 + gy)
    return gy, yb - (y + 0.5)


def right_wall_at(x, y):
    gx = (x + 0.5 - ISO.ox) / ISO.UX - 0.5
    yb = ISO.oy + ISO.UY * (gx - 0.5)
    return gx, yb - (y + 0.5)


def in_moonlight(gx, gy):
    """The patch of moonlight that the window throws on the floor: each point of
    the window lands k tiles per pixel of height towards +gx (and a little +gy)."""
    y0, y1, h0, h1 = WINDOW
    k = 0.05
    h = (gx + 0.5) / k
    if not (h0 <= h <= h1):
        return None
    sy = gy - h * k * 0.35
    if not (y0 <= sy <= y1):
        return None
    fy = (sy - y0) / (y1 - y0)
    fh = (h - h0) / (h1 - h0)
    if abs(fy - 0.5) < 0.045 or abs(fh - (21.5 / (h1 - h0))) < 0.05:
        return "bar"
    return "lit"


def floor_colour(x, y, gx, gy, rng_boards):
    strip = math.floor((gy + 0.5) * 2.0)
    # board ends are staggered from strip to strip
    off = rng_boards[strip % len(rng_boards)][0]
    board = math.floor((gx + 0.5 + off) / 2.25)
    shade = rng_boards[(strip * 7 + board * 3) % len(rng_boards)][1]
    level = 1.0 + shade
    # darker towards the corners away from the window, lighter in its light
    level -= 0.35 * max(0.0, (gx + gy) - 9.0) / 7.0
    level -= 0.25 * max(0.0, gx - 5.0) / 3.5
    cols = ["floor0", "floor1", "floor2", "floor3"]
    lit = in_moonlight(gx, gy)
    if lit == "lit":
        cols = [(52, 54, 72), (62, 66, 86), (72, 78, 100), (84, 92, 116)]
    c = dither(x, y, level, cols)
    return PAL[c] if isinstance(c, str) else c


def draw_floor(lay):
    rng = random.Random(1225)
    boards = [(rng.random() * 2.25, rng.choice([-0.35, -0.15, 0.0, 0.1, 0.25])) for _ in range(37)]
    strip_of = {}
    for y in range(H):
        for x in range(W):
            gx, gy = unproject(x, y)
            if -0.5 <= gx < EDGE and -0.5 <= gy < EDGE:
                c = floor_colour(x, y, gx, gy, boards)
                strip_of[(x, y)] = (math.floor((gy + 0.5) * 2.0), math.floor((gx + 0.5 + boards[math.floor((gy + 0.5) * 2.0) % 37][0]) / 2.25))
                lay.px(x, y, c)
    # seams between the strips and at the board ends
    for (x, y), (s, b) in strip_of.items():
        up = strip_of.get((x, y - 1))
        if up is not None and up[0] != s:
            lay.px(x, y, mix(lay.img.getpixel((x, y))[:3], PAL["ink2"], 0.55))
        left = strip_of.get((x - 1, y))
        if left is not None and left[0] == s and left[1] != b:
            lay.px(x, y, mix(lay.img.getpixel((x, y))[:3], PAL["ink2"], 0.45))


def draw_slab(lay):
    """The floor's cut edge along the two near sides, as in a doll's house."""
    p = ISO.p
    lay.poly([p(-0.5, EDGE, 0), p(EDGE, EDGE, 0), p(EDGE, EDGE, -4), p(-0.5, EDGE, -4)], "wall0")
    lay.poly([p(EDGE, EDGE, 0), p(EDGE, -0.5, 0), p(EDGE, -0.5, -4), p(EDGE, EDGE, -4)], "skirt")
    # the cut floor boards' ends
    for i in range(1, 18):
        g = -0.5 + i * 0.5
        a = p(-0.5 + (g + 0.5), EDGE, -1)
        lay.px(a[0], a[1], "ink2")


def draw_walls(lay):
    rng = random.Random(31)
    stains = [(rng.uniform(0, 8), rng.uniform(8, 50), rng.uniform(1.5, 4)) for _ in range(5)]
    for y in range(H):
        for x in range(W):
            if x < ISO.ox:
                gy, h = left_wall_at(x, y)
                if -0.5 <= gy <= EDGE and 0 <= h < WALL_H:
                    lay.px(x, y, wall_pixel(x, y, gy, h, left=True, stains=stains))
            else:
                gx, h = right_wall_at(x, y)
                if -0.5 <= gx <= EDGE and 0 <= h < WALL_H:
                    lay.px(x, y, wall_pixel(x, y, gx, h, left=False, stains=stains))


def wall_pixel(x, y, g, h, left, stains):
    """Painted plaster with a faint stripe, darker towards the ceiling and the
    corner; a skirting board at the bottom."""
    if h < 3:
        return PAL["skirt"] if h >= 1 else PAL["ink2"]
    cols = ["wall0", "wall1", "wall2", "wall3"]
    level = 1.55 if not left else 1.0
    level -= 0.9 * (h / WALL_H) ** 1.6
    level -= 0.35 * max(0.0, 1.2 - (g + 0.5)) / 1.2          # the back corner
    if left:
        # the left wall catches a little light around the window
        y0, y1, h0, h1 = WINDOW
        d = max(0.0, 1.0 - (abs(g - (y0 + y1) / 2) / 3.5))
        level += 0.35 * d
    else:
        level += 0.25 * max(0.0, 1.0 - g / 6.0)
    # the wallpaper's faint stripe
    if int(math.floor((g + 0.5) * 4.0)) % 2 == 0:
        level -= 0.12
    # damp stains in the cold corner
    for sg, sh, r in stains:
        if left and ((g - sg) * 5.0) ** 2 + ((h - sh) / 1.0) ** 2 < (r * 2.5) ** 2 and sh > 35:
            level -= 0.3
    # a rail along the walls at a child's shoulder height, darker paint below
    if 21 <= h < 22:
        return PAL["wall3"] if level > 0.9 else PAL["wall2"]
    if 20 <= h < 21:
        return PAL["wall0"]
    if h < 20:
        level -= 0.3
    c = PAL[dither(x, y, level, cols)]
    # the wallpaper's faded pattern: small diamonds in a lattice
    u = int(math.floor((g + 0.5) * 11.0))
    v = int(math.floor(h))
    if h > 23 and ((u % 6 == 0 and v % 8 == 0) or (u % 6 == 3 and v % 8 == 4)):
        c = mix(c, PAL["wall3"], 0.35)
    return c


def draw_wall_caps(lay):
    """The walls' cut tops and front ends."""
    p = ISO.p
    t = 0.22
    # left wall: cap over its top and its cut front end
    lay.poly([p(-0.5, -0.5, WALL_H), p(-0.5, EDGE, WALL_H), p(-0.5 - t, EDGE, WALL_H), p(-0.5 - t, -0.5 - t, WALL_H)], "wall3")
    lay.poly([p(-0.5 - t, EDGE, 0), p(-0.5, EDGE, 0), p(-0.5, EDGE, WALL_H), p(-0.5 - t, EDGE, WALL_H)], "wall0")
    # right wall
    lay.poly([p(-0.5 - t, -0.5 - t, WALL_H), p(EDGE, -0.5 - t, WALL_H), p(EDGE, -0.5, WALL_H), p(-0.5, -0.5, WALL_H)], "wall3")
    lay.poly([p(EDGE, -0.5, 0), p(EDGE, -0.5 - t, 0), p(EDGE, -0.5 - t, WALL_H), p(EDGE, -0.5, WALL_H)], "wall1")
    # a dark line along the inner corner
    lay.line(p(-0.5, -0.5, 2), p(-0.5, -0.5, WALL_H - 1), "wall0")


def left_wall_rect(lay, g0, g1, h0, h1, c):
    p = ISO.p
    lay.poly([p(-0.5, g0, h0), p(-0.5, g1, h0), p(-0.5, g1, h1), p(-0.5, g0, h1)], c)


def right_wall_rect(lay, g0, g1, h0, h1, c):
    p = ISO.p
    lay.poly([p(g0, -0.5, h0), p(g1, -0.5, h0), p(g1, -0.5, h1), p(g0, -0.5, h1)], c)


def draw_window(lay):
    y0, y1, h0, h1 = WINDOW
    left_wall_rect(lay, y0 - 0.15, y1 + 0.15, h0 - 2, h1 + 2, "wall3")      # frame
    left_wall_rect(lay, y0, y1, h0, h1, "bg")                              # night sky
    # sky: a few rows lighter towards the bottom (the town's glow)
    left_wall_rect(lay, y0, y1, h0, h0 + 6, (22, 38, 60))
    left_wall_rect(lay, y0, y1, h0, h0 + 2, (34, 48, 70))
    # the moon and stars
    p = ISO.p
    mx, my = p(-0.5, y0 + 0.45, h1 - 8)
    lay.disc(mx, my, 2.6, "moon1")
    lay.px(mx + 1, my - 1, "moon2")
    lay.disc(mx + 1.6, my - 0.8, 1.6, (14, 30, 50))  # crescent
    for g, h in ((y0 + 1.2, h1 - 4), (y0 + 1.0, h0 + 12), (y1 - 0.3, h1 - 13), (y1 - 0.5, h0 + 20)):
        sx, sy = p(-0.5, g, h)
        lay.px(sx, sy, "moon0")
    # snow resting on the sill and frost in the lower corners
    left_wall_rect(lay, y0, y1, h0, h0 + 1, "moon1")
    for g in (y0 + 0.05, y1 - 0.25):
        left_wall_rect(lay, g, g + 0.2, h0 + 1, h0 + 3, "moon0")
    # cross bars
    mid = (y0 + y1) / 2
    left_wall_rect(lay, mid - 0.06, mid + 0.06, h0, h1, "wall3")
    left_wall_rect(lay, y0, y1, h0 + 21, h0 + 22, "wall3")
    # sill
    left_wall_rect(lay, y0 - 0.3, y1 + 0.3, h0 - 4, h0 - 2, "wall2")
    # radiator under the window, cold
    left_wall_rect(lay, y0 + 0.2, y1 - 0.2, 6, 15, "metal0")
    g = y0 + 0.35
    while g < y1 - 0.25:
        left_wall_rect(lay, g, g + 0.09, 7, 14, "metal1")
        g += 0.25


def draw_door(lay):
    g0, g1, h0, h1 = DOOR
    right_wall_rect(lay, g0 - 0.16, g1 + 0.16, 0, h1 + 3, "wall3")   # frame
    right_wall_rect(lay, g0 - 0.16, g1 + 0.16, 0, h1 + 3 - 1, "wall2")
    right_wall_rect(lay, g0, g1, 0, h1, "wood1")
    right_wall_rect(lay, g0 + 0.12, g1 - 0.12, 22, h1 - 4, "wood0")   # upper panel
    right_wall_rect(lay, g0 + 0.12, g1 - 0.12, 5, 18, "wood0")        # lower panel
    right_wall_rect(lay, g0 + 0.2, g1 - 0.2, 23, h1 - 5, "wood1")
    right_wall_rect(lay, g0 + 0.2, g1 - 0.2, 6, 17, "wood1")
    right_wall_rect(lay, g0, g0 + 0.08, 0, h1, "wood2")
    p = ISO.p
    hx, hy = p(g1 - 0.2, -0.5, 19)
    lay.px(hx, hy, "metal2")
    lay.px(hx + 1, hy, "metal1")
    lay.px(hx - 1, hy + 1, "metal0")
    # the thin cold line of light under the door
    right_wall_rect(lay, g0 + 0.05, g1 - 0.05, 0, 1, (96, 110, 128))


def draw_calendar(lay):
    g0, g1, h0, h1 = CALENDAR
    right_wall_rect(lay, g0, g1, h0, h1, "paper1")
    right_wall_rect(lay, g0 + 0.09, g1 - 0.09, h1 - 6, h1 - 1, "cloth1")    # winter picture
    right_wall_rect(lay, g0 + 0.09, g1 - 0.09, h1 - 6, h1 - 4, "moon1")
    right_wall_rect(lay, g0, g1, h1 - 1, h1, "paper0")
    p = ISO.p
    # the grid of days as rows of dots, the last row marked
    for r in range(4):
        for c in range(6):
            g = g0 + 0.14 + c * (g1 - g0 - 0.2) / 6
            x, y = p(g, -0.5, h1 - 9 - r * 2)
            lay.px(x, y, "paper0" if r < 3 else "red1")
    x, y = p((g0 + g1) / 2, -0.5, h1 + 1)
    lay.px(x, y, "metal1")   # the nail


def draw_details(lay):
    """Small things on the walls and floor: a light switch, a crack, a socket."""
    p = ISO.p
    # light switch next to the door
    right_wall_rect(lay, 4.35, 4.55, 22, 25, "paper0")
    # socket low on the left wall
    left_wall_rect(lay, 6.4, 6.6, 4, 6, "paper0")
    # a crack in the plaster of the right wall
    pts = [(5.0, 58), (5.1, 55), (5.05, 52), (5.2, 49), (5.15, 47)]
    for (g0, h0), (g1, h1) in zip(pts, pts[1:]):
        lay.line(p(g0, -0.5, h0), p(g1, -0.5, h1), "wall0")
    # a worn rug beside the bed
    rug = [(1.3, 1.2), (2.6, 1.2), (2.6, 3.1), (1.3, 3.1)]
    lay.poly([p(x, y) for x, y in rug], "red0")
    inner = [(1.45, 1.35), (2.45, 1.35), (2.45, 2.95), (1.45, 2.95)]
    lay.poly([p(x, y) for x, y in inner], (96, 48, 58))
    for i in range(6):
        x0, y0 = p(1.5, 1.45 + i * 0.28)
        x1, y1 = p(2.4, 1.45 + i * 0.28)
        if i % 2 == 0:
            lay.line((x0, y0), (x1, y1), "red1")


def draw_drawings(lay):
    """Two of the children's crayon drawings taped to the wall over the bed:
    two figures holding hands, and a house under a moon."""
    p = ISO.p
    left_wall_rect(lay, 0.75, 1.55, 27, 38, "paper1")
    left_wall_rect(lay, 0.75, 1.55, 37, 38, "paper2")
    for g, h0, h1 in ((0.95, 29, 33), (1.3, 29, 32)):
        left_wall_rect(lay, g, g + 0.1, h0, h1, "cloth1" if g < 1 else "red1")
        x, y = p(-0.5, g + 0.05, h1 + 2)
        lay.px(x, y, "cloth1" if g < 1 else "red1")
    lay.line(p(-0.5, 1.05, 31), p(-0.5, 1.3, 31), "ink2")
    x, y = p(-0.5, 0.8, 38)
    lay.px(x, y, "paper0")                                  # tape
    left_wall_rect(lay, 1.8, 2.45, 30, 39, "paper2")
    left_wall_rect(lay, 1.95, 2.3, 31, 34, "red0")         # house
    lay.line(p(-0.5, 1.95, 34), p(-0.5, 2.12, 36), "red0")
    lay.line(p(-0.5, 2.12, 36), p(-0.5, 2.3, 34), "red0")
    x, y = p(-0.5, 2.35, 37)
    lay.px(x, y, "amber")                                   # the moon


def build():
    lay = Layer(W, H)
    draw_floor(lay)
    draw_details(lay)
    draw_slab(lay)
    draw_walls(lay)
    draw_window(lay)
    draw_door(lay)
    draw_calendar(lay)
    draw_drawings(lay)
    draw_wall_caps(lay)
    return lay


if __name__ == "__main__":
    import sys
    build().save(sys.argv[1] if len(sys.argv) > 1 else "/tmp/room.png")
