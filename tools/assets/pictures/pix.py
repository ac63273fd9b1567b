"""Small pixel-art toolkit shared by every picture generator of the game.

It holds the game's night palette, a layer type with crisp (never blended,
never anti-aliased) drawing operations, the room's 3:1 isometric projection
in sheet pixels, and a reader for the text sprite maps in sprites/.
"""
import os
import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))

# Night palette: every colour of the pictures comes from here (RGB).
PAL = {
    "bg":       (10, 25, 44),     # the game's background colour
    "text":     (237, 226, 209),  # the game's text and frame colour
    "ink":      (16, 18, 30),     # outlines
    "ink2":     (28, 30, 46),     # soft outlines, deep shadow
    "wall0":    (38, 46, 66),     # wall in shadow
    "wall1":    (48, 58, 80),     # wall
    "wall2":    (60, 71, 94),     # wall, lit
    "wall3":    (74, 85, 108),    # wall highlight / cap
    "skirt":    (32, 36, 52),     # skirting board
    "floor0":   (40, 38, 50),     # floor boards, dark
    "floor1":   (50, 47, 60),     # floor boards
    "floor2":   (60, 56, 70),     # floor boards, lit
    "floor3":   (72, 68, 82),     # floor highlight
    "wood0":    (58, 44, 46),
    "wood1":    (80, 60, 58),
    "wood2":    (104, 80, 72),
    "wood3":    (128, 102, 88),
    "metal0":   (66, 70, 86),
    "metal1":   (96, 102, 118),
    "metal2":   (132, 138, 152),
    "cloth0":   (46, 58, 88),     # blanket, bag
    "cloth1":   (62, 78, 112),
    "cloth2":   (84, 102, 136),
    "paper0":   (150, 146, 140),
    "paper1":   (190, 184, 172),
    "paper2":   (220, 212, 196),
    "skin0":    (170, 140, 136),
    "skin1":    (214, 186, 170),
    "skin2":    (232, 208, 190),
    "blush":    (214, 160, 160),
    "hair0":    (30, 28, 40),
    "hair1":    (48, 44, 60),
    "hair2":    (70, 64, 84),
    "jump0":    (96, 58, 72),     # the child's faded jumper
    "jump1":    (128, 78, 90),
    "jump2":    (152, 100, 108),
    "pants0":   (40, 46, 68),
    "pants1":   (56, 64, 90),
    "sock":     (150, 150, 160),
    "moon0":    (120, 140, 172),
    "moon1":    (168, 186, 210),
    "moon2":    (214, 222, 236),
    "amber":    (222, 170, 96),   # the radio's dial, the only warm light
    "amber0":   (150, 100, 60),
    "doll0":    (120, 96, 96),
    "doll1":    (170, 140, 130),
    "red0":     (110, 50, 58),
    "red1":     (150, 70, 74),
    "green0":   (60, 72, 64),
    "green1":   (84, 100, 86),
    "pale0":    (104, 110, 106),  # the neighbour
    "pale1":    (146, 152, 144),
    "pale2":    (184, 188, 176),
    "void":     (6, 8, 14),
    "eye":      (226, 222, 190),
    "mother0":  (70, 60, 84),
    "mother1":  (96, 84, 110),
    "mother2":  (124, 110, 136),
    "warm0":    (70, 70, 92),     # lamplight from the hall on the cold walls
    "warm1":    (90, 80, 96),
    "warm2":    (114, 94, 98),
    "warm3":    (140, 108, 98),
    "dawn0":    (90, 86, 120),
    "dawn1":    (150, 120, 140),
    "dawn2":    (214, 170, 150),
    "dawn3":    (240, 210, 170),
}


def rgba(c, a=255):
    """A palette name or RGB(A) tuple as an RGBA tuple."""
    if isinstance(c, str):
        c = PAL[c]
    if len(c) == 4:
        return tuple(c)
    return (c[0], c[1], c[2], a)


def rnd(v):
    """Nearest whole pixel, halves up (never banker's rounding)."""
    return int(np.floor(v + 0.5))


class Layer:
    """An RGBA picture with crisp drawing: every operation writes whole pixels."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.img = Image.new("RGBA", (w, h), rgba(fill) if fill != (0, 0, 0, 0) else fill)
        self.d = ImageDraw.Draw(self.img)

    # -- primitives -------------------------------------------------------
    def px(self, x, y, c):
        x, y = rnd(x), rnd(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.img.putpixel((x, y), rgba(c))

    def rect(self, x, y, w, h, c):
        if w > 0 and h > 0:
            self.d.rectangle([rnd(x), rnd(y), rnd(x) + w - 1, rnd(y) + h - 1], fill=rgba(c))

    def frame(self, x, y, w, h, c, t=1):
        for i in range(t):
            self.d.rectangle([x + i, y + i, x + w - 1 - i, y + h - 1 - i], outline=rgba(c))

    def line(self, p0, p1, c):
        self.d.line([(rnd(p0[0]), rnd(p0[1])), (rnd(p1[0]), rnd(p1[1]))], fill=rgba(c), width=1)

    def poly(self, pts, c, outline=None):
        pts = [(rnd(x), rnd(y)) for x, y in pts]
        self.d.polygon(pts, fill=rgba(c), outline=rgba(outline) if outline else None)

    def ellipse(self, cx, cy, rx, ry, c):
        self.d.ellipse([rnd(cx - rx), rnd(cy - ry), rnd(cx + rx) - 1, rnd(cy + ry) - 1], fill=rgba(c))

    def disc(self, cx, cy, r, c):
        """A filled circle made of whole pixels around a pixel centre."""
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px(x, y, c)

    # -- composition ------------------------------------------------------
    def paste(self, other, x, y, flip=False):
        """Lays another layer over this one at (x, y); its transparent pixels stay out."""
        src = other.img.transpose(Image.FLIP_LEFT_RIGHT) if flip else other.img
        self.img.alpha_composite(src, (rnd(x), rnd(y))) if x >= 0 and y >= 0 else self._paste_clip(src, rnd(x), rnd(y))

    def _paste_clip(self, src, x, y):
        sx, sy = max(0, -x), max(0, -y)
        crop = src.crop((sx, sy, src.width, src.height))
        self.img.alpha_composite(crop, (x + sx, y + sy))

    def outline(self, c="ink", diagonal=False):
        """Puts a one-pixel line of colour c around every opaque shape."""
        a = np.array(self.img)
        op = a[:, :, 3] > 0
        n = np.zeros_like(op)
        n[1:, :] |= op[:-1, :]
        n[:-1, :] |= op[1:, :]
        n[:, 1:] |= op[:, :-1]
        n[:, :-1] |= op[:, 1:]
        if diagonal:
            n[1:, 1:] |= op[:-1, :-1]
            n[:-1, :-1] |= op[1:, 1:]
            n[1:, :-1] |= op[:-1, 1:]
            n[:-1, 1:] |= op[1:, :-1]
        ring = n & ~op
        a[ring] = rgba(c)
        self.img = Image.fromarray(a, "RGBA")
        self.d = ImageDraw.Draw(self.img)

    def recolor(self, mapping):
        """Swaps exact colours (palette names or tuples) for others."""
        a = np.array(self.img)
        for src, dst in mapping.items():
            s = np.array(rgba(src))
            m = np.all(a == s, axis=2)
            a[m] = rgba(dst)
        self.img = Image.fromarray(a, "RGBA")
        self.d = ImageDraw.Draw(self.img)

    def darken(self, f, tint=(0, 0, 0)):
        """Mixes every opaque pixel towards a tint by f (0 keeps it, 1 is the tint)."""
        a = np.array(self.img).astype(np.float64)
        t = np.array(tint, dtype=np.float64)
        a[:, :, :3] = a[:, :, :3] * (1 - f) + t * f
        self.img = Image.fromarray(np.clip(np.floor(a + 0.5), 0, 255).astype(np.uint8), "RGBA")
        self.d = ImageDraw.Draw(self.img)

    def copy(self):
        out = Layer(self.w, self.h)
        out.img = self.img.copy()
        out.d = ImageDraw.Draw(out.img)
        return out

    def crop(self, x, y, w, h):
        out = Layer(w, h)
        out.img = self.img.crop((x, y, x + w, y + h))
        out.d = ImageDraw.Draw(out.img)
        return out

    def save(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.img.save(path, "PNG", optimize=False)


class Iso:
    """The room's floor projection in sheet pixels: one tile step in grid x moves
    11 px right and 11/3 px down, one step in grid y 11 px left and 11/3 px down.
    (ox, oy) is where grid point (0, 0) at height 0 lands."""

    UX = 11.0
    UY = 11.0 / 3.0

    def __init__(self, ox, oy):
        self.ox, self.oy = ox, oy

    def p(self, gx, gy, h=0.0):
        return (self.ox + self.UX * (gx - gy), self.oy + self.UY * (gx + gy) - h)

    def box(self, lay, x0, x1, y0, y1, h0, h1, top, left, right, edge=None):
        """A box on the floor: its top, its +gy face (lower left on screen) and
        its +gx face (lower right)."""
        p = self.p
        lay.poly([p(x0, y1, h0), p(x1, y1, h0), p(x1, y1, h1), p(x0, y1, h1)], left)
        lay.poly([p(x1, y1, h0), p(x1, y0, h0), p(x1, y0, h1), p(x1, y1, h1)], right)
        lay.poly([p(x0, y0, h1), p(x1, y0, h1), p(x1, y1, h1), p(x0, y1, h1)], top)
        if edge:
            lay.line(p(x0, y1, h1), p(x1, y1, h1), edge)
            lay.line(p(x1, y1, h1), p(x1, y0, h1), edge)
            lay.line(p(x1, y1, h0), p(x1, y1, h1), edge)

    def quad_x(self, lay, gx, y0, y1, h0, h1, c):
        """A flat panel facing +gx (on a plane of constant grid x)."""
        p = self.p
        lay.poly([p(gx, y0, h0), p(gx, y1, h0), p(gx, y1, h1), p(gx, y0, h1)], c)

    def quad_y(self, lay, gy, x0, x1, h0, h1, c):
        """A flat panel facing +gy (on a plane of constant grid y)."""
        p = self.p
        lay.poly([p(x0, gy, h0), p(x1, gy, h0), p(x1, gy, h1), p(x0, gy, h1)], c)

    def floor_quad(self, lay, x0, x1, y0, y1, h, c):
        p = self.p
        lay.poly([p(x0, y0, h), p(x1, y0, h), p(x1, y1, h), p(x0, y1, h)], c)


def cell_iso(cell_w, lift=0.0):
    """Projection for a sprite cell whose own grid position is (0, 0): the game
    centres the even-sized cell on the projected point, so that point is the
    corner between columns cell_w/2 - 1 and cell_w/2 at row 36 (raised by lift
    pixels for objects drawn with a negative z)."""
    return Iso((cell_w // 2) * 1.0, 36.0 + lift)


# -- text sprite maps ------------------------------------------------------

def load_sprites(name):
    """Reads sprites/<name>.txt: a legend of 'x = palette-name' lines, then
    sprites, each introduced by '== sprite-name' and drawn with legend letters;
    '.' is transparent. An optional '@ ax ay' line after the name gives the
    sprite's anchor (default: bottom centre)."""
    path = os.path.join(HERE, "sprites", name + ".txt")
    legend = {".": None}
    sprites = {}
    cur = None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                if cur is None or not line.strip():
                    continue
            if line.startswith("== "):
                cur = {"rows": [], "anchor": None}
                sprites[line[3:].strip()] = cur
                continue
            if cur is None:
                if "=" in line:
                    k, v = [t.strip() for t in line.split("=", 1)]
                    legend[k] = v
                continue
            if line.startswith("@ "):
                ax, ay = line[2:].split()
                cur["anchor"] = (int(ax), int(ay))
                continue
            if line.startswith("#"):
                continue
            cur["rows"].append(line.rstrip())
    out = {}
    for k, s in sprites.items():
        rows = s["rows"]
        w = max(len(r) for r in rows)
        lay = Layer(w, len(rows))
        for y, r in enumerate(rows):
            for x, ch in enumerate(r):
                if ch == " ":
                    ch = "."
                if ch not in legend:
                    raise ValueError("sprite %s: unknown letter %r" % (k, ch))
                if legend[ch]:
                    lay.px(x, y, legend[ch])
        lay.anchor = s["anchor"] or (w // 2, len(rows))
        out[k] = lay
    return out


def stamp(dst, spr, x, y, flip=False):
    """Draws sprite spr with its anchor at (x, y) of dst."""
    ax, ay = spr.anchor
    if flip:
        ax = spr.w - ax
    dst.paste(spr, x - ax, y - ay, flip=flip)
