"""The neighbour, "neighbor/0315rinjin1.png": 48 x 32 cells, 6 columns by 5
rows. Rows 0 to 3 walk in the grid's four directions (columns 0 to 2), row 0
columns 3 to 5 are its eating frames, and row 4 shows it rising out of a
stain on the floor. A long-limbed, hunched pale thing with hair over its
face: uncanny, never gory. Its feet rest near the cell's lower edge, because
the game lifts it by 12.8 pixels.
"""
import math
from pix import Layer

CW, CH = 48, 32
FOOT_Y = 28          # the row its hands and feet rest on


def limb(lay, a, b, c, col="pale0", knee_col="pale1"):
    """A thin limb from a over the joint b to c, two pixels thick."""
    lay.line(a, b, col)
    lay.line((a[0], a[1] + 1), (b[0], b[1] + 1), col)
    lay.line(b, c, col)
    lay.line((b[0] + 1, b[1]), (c[0] + 1, c[1]), col)
    lay.px(b[0], b[1], knee_col)


def body(phase=0, back=False, rise=1.0, head_drop=0, eat=False):
    """The crawling figure facing right. phase moves its limbs (0, 1, 2);
    rise (0..1) lifts it out of the floor; head_drop lowers the head."""
    lay = Layer(CW, CH)
    sink = int(round((1.0 - rise) * 22))
    y0 = FOOT_Y
    sw = [0, 2, -2][phase]
    # back legs: long, folded high like a spider's
    hip = (17, 15 + sink)
    limb(lay, hip, (11 + sw, 8 + sink), (9 + sw, y0), "pale0")
    limb(lay, (hip[0] + 2, hip[1]), (15 - sw, 9 + sink), (16 - sw, y0), "pale0")
    # torso: a bent back with the spine showing
    for i in range(15):
        x = 16 + i
        top = 13 + sink - int(round(3 * math.sin(math.pi * (i + 1) / 16)))
        lay.rect(x, top, 1, 6 - (1 if i > 11 else 0), "pale1")
        lay.px(x, top + 5, "pale0")
        if back and i % 3 == 1:
            lay.px(x, top, "pale2")
    # arms reaching forward to the floor
    sh = (30, 15 + sink)
    limb(lay, sh, (35 - sw, 11 + sink), (37 - sw, y0), "pale0")
    limb(lay, (sh[0] - 1, sh[1] + 1), (32 + sw, 13 + sink), (31 + sw, y0), "pale0")
    # fingers
    for fx in (37 - sw, 31 + sw):
        lay.px(fx + 1, y0, "pale1")
        lay.px(fx + 2, y0, "pale0")
    # head hung low, long hair over the face
    hx, hy = 34, 12 + sink + head_drop
    lay.ellipse(hx + 3, hy + 3, 4, 4, "pale1")
    lay.rect(hx, hy, 8, 3, "hair0")
    for i in range(9):
        ln = 6 + (i * 5) % 4 + (2 if eat else 0)
        lay.rect(hx - 1 + i, hy + 1, 1, ln, "hair0" if i % 3 else "hair1")
    if not back:
        # one eye showing through the hair
        lay.px(hx + 5, hy + 4, "eye")
        lay.px(hx + 5, hy + 5, "pale0")
    # it cannot stand below the floor: cut what is sunk
    if sink:
        lay.rect(0, y0 + 1, CW, CH - y0 - 1, (0, 0, 0, 0))
        a = lay.img.load()
        for y in range(y0 + 1, CH):
            for x in range(CW):
                a[x, y] = (0, 0, 0, 0)
    lay.outline("ink")
    return lay


def stain(lay, r):
    """The dark wet patch it rises from, flat on the floor."""
    cx, cy = 24, FOOT_Y + 1
    for y in range(CH):
        for x in range(CW):
            if ((x - cx) / (r * 1.0)) ** 2 + ((y - cy) / (r / 3.0)) ** 2 <= 1.0:
                lay.px(x, y, (12, 12, 18, 220))


def mirror(lay):
    out = Layer(CW, CH)
    out.paste(lay, 0, 0, flip=True)
    return out


def build():
    sheet = Layer(CW * 6, CH * 5)
    for row in range(4):
        back = row in (0, 3)
        for col in range(3):
            f = body(phase=col, back=back)
            if row in (2, 3):
                f = mirror(f)
            sheet.paste(f, col * CW, row * CH)
    for k, (drop) in enumerate((2, 5, 1)):
        sheet.paste(body(phase=0, back=True, head_drop=drop, eat=True), (3 + k) * CW, 0)
    for k in range(6):
        f = Layer(CW, CH)
        stain(f, 6 + k * 3)
        if k >= 1:
            f.paste(body(phase=0, back=False, rise=min(1.0, k / 5.0 + 0.05)), 0, 0)
        sheet.paste(f, k * CW, 4 * CH)
    return sheet


if __name__ == "__main__":
    import sys
    build().save(sys.argv[1] if len(sys.argv) > 1 else "/tmp/neighbor.png")
