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


def limb(lay, pts, col="pale0", joint="pale1", thick=2):
    """A thin bony limb along a list of points, thick pixels wide."""
    for a, b in zip(pts, pts[1:]):
        for t in range(thick):
            lay.line((a[0] + t * 0.5, a[1] + t * 0.5), (b[0] + t * 0.5, b[1] + t * 0.5), col)
    for j in pts[1:-1]:
        lay.px(j[0], j[1], joint)


def body(phase=0, back=False, rise=1.0, head_drop=0, eat=False):
    """The crawling figure facing right. phase moves its limbs (0, 1, 2);
    rise (0..1) lifts it out of the floor; head_drop lowers the head."""
    lay = Layer(CW, CH)
    sink = int(round((1.0 - rise) * 24))
    y0 = FOOT_Y
    sw = [0, 2, -2][phase]
    # far limbs first, in a darker tone
    limb(lay, [(16, 17 + sink), (11 - sw, 8 + sink), (8 - sw, y0)], "pale0", "pale0")
    limb(lay, [(30, 16 + sink), (35 + sw, 6 + sink), (39 + sw, y0)], "pale0", "pale0")
    # the body: a ragged dark shift over a bent, starved back
    for i in range(17):
        x = 14 + i
        arch = int(round(4 * math.sin(math.pi * (i + 1) / 18)))
        top = 14 + sink - arch
        lay.rect(x, top, 1, 6, "mother0")
        lay.px(x, top, "pale1" if back and i % 2 == 0 else "mother1")
        if i % 4 == 1:
            lay.rect(x, top + 6, 1, 2, "mother0")   # torn hem
    # near limbs: long, elbows and knees jutting up
    limb(lay, [(18, 18 + sink), (13 + sw, 7 + sink), (14 + sw, y0)], "pale1", "pale2")
    limb(lay, [(29, 17 + sink), (33 - sw, 8 + sink), (33 - sw, y0)], "pale1", "pale2")
    for fx in (14 + sw, 33 - sw, 39 + sw):
        lay.px(fx + 1, y0, "pale2")
        lay.px(fx + 2, y0, "pale1")
    # the head hangs below the shoulders; black hair falls to the floor
    hx, hy = 33, 15 + sink + head_drop
    lay.ellipse(hx + 4, hy + 3, 4, 4, "pale1")
    for i in range(10):
        ln = 9 + (i * 7) % 4 + (1 if eat else 0) - abs(i - 5) // 2
        lay.rect(hx - 1 + i, hy - 1 + (1 if i in (0, 9) else 0), 1, ln, "hair0" if i % 3 else "hair1")
    if not back:
        # one eye through the hair, and under it a chin with a smile too wide
        lay.px(hx + 6, hy + 4, "eye")
        lay.px(hx + 6, hy + 5, "void")
        lay.rect(hx + 4, hy + 8, 5, 3, "pale2")
        lay.line((hx + 4, hy + 8), (hx + 5, hy + 9), "void")
        lay.line((hx + 5, hy + 9), (hx + 8, hy + 9), "void")
        lay.px(hx + 8, hy + 8, "void")
    # whatever is sunk below the floor is not drawn
    if sink:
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
    # Eating: it has walked up to the bed and turns to it as in its last step
    # (row 3, up and to the left), hunched over the sleeping child.
    for k, (drop) in enumerate((2, 5, 1)):
        sheet.paste(mirror(body(phase=0, back=True, head_drop=drop, eat=True)), (3 + k) * CW, 0)
    # Rising, facing down and to the left: its first step leads that way
    # (row 2), and the last rising frame is that row's standing frame.
    for k in range(6):
        f = Layer(CW, CH)
        stain(f, 6 + k * 3)
        if k >= 1:
            f.paste(body(phase=0, back=False, rise=min(1.0, k / 5.0 + 0.05)), 0, 0)
        sheet.paste(mirror(f), k * CW, 4 * CH)
    return sheet


if __name__ == "__main__":
    import sys
    build().save(sys.argv[1] if len(sys.argv) > 1 else "/tmp/neighbor.png")
