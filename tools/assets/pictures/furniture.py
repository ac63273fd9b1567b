"""The furniture atlas, "furniture a1.png": ten rows of 73-pixel cells, 66 or 33
pixels wide. Every object is drawn in its own cell with the game's floor
projection centred on the object's grid position (the middle of the even-sized
cell), so it stands on its floor cell when the game draws it. Scenes in which
the child is part of the furniture (radio, desk, shelf, bed) place the child
where its walker stands during that scene.
"""
from pix import Layer, Iso, rnd
from geom import Grid, FURNITURE
import character as ch

ROW_H = 73
ATLAS_W, ATLAS_H = 7 * 66, 10 * ROW_H


def floor_offset(oid, s=3):
    """Where the record's own floor point lies in its cell (sub-pixel), as the
    game draws it at scale s: the cell centre plus the snapping and z."""
    name, gx, gy, z, *_ = FURNITURE[oid]
    g = Grid(s)
    px, py = g.project(gx, gy)
    sx, sy = g.sprite_centre(gx, gy, z(s))
    return (px - sx) / s, (py - sy) / s


def cell(oid, w=66):
    lay = Layer(w, ROW_H)
    dx, dy = floor_offset(oid)
    return lay, Iso(w // 2 + dx, 36 + dy)


# The child's walker is lifted by one window pixel (its z from every new day on).
PLAYER_Z = 1.0


def walker_spot(oid, cell_xy, gx=None, snap=True, s=3):
    """Top-left corner, in the record's cell, of the child's walker region
    (32 x 72) when the walker stands idle on grid cell cell_xy and the record
    is drawn at grid x gx (default: its table position), snapped or not, as
    the game draws both at window scale s. Furniture frames that hand over to
    the walker, or take over from it, draw the child there, so that it does
    not move between the two frames."""
    name, gx0, gy, z, *_ = FURNITURE[oid]
    w = FURNITURE[oid][6]
    g = Grid(s)
    fx, fy = g.sprite_centre(gx0 if gx is None else gx, gy, z(s), snap)
    wx, wy = g.sprite_centre(cell_xy[0], cell_xy[1], PLAYER_Z)
    return (w // 2 + rnd((wx - fx) / s) - 16, rnd((wy - fy) / s))


def put_child(lay, pose, row, spot):
    """Lays the child, drawn as its walker's sheet draws row `row`, with its
    region's corner at spot."""
    lay.paste(ch.walker_cell(pose, row), spot[0], spot[1])


# -- radio --------------------------------------------------------------------

def radio_body(lay, iso, bx=0.0, by=0.0, bh=0.0, dial=True):
    """A small portable radio standing on the floor (or held at height bh)."""
    x0, x1, y0, y1 = bx - 0.42, bx + 0.42, by - 0.2, by + 0.2
    iso.box(lay, x0, x1, y0, y1, bh, bh + 8, "metal1", "metal0", "metal0")
    iso.box(lay, x0, x1, y0, y1, bh + 8, bh + 9, "metal2", "metal1", "metal1")
    p = iso.p
    # speaker grille on the front, dial on the right
    for i in range(3):
        for j in range(2):
            x, y = p(x0 + 0.1 + i * 0.12, y1, bh + 2.5 + j * 2.5)
            lay.px(x, y, "ink2")
    x, y = p(x1 - 0.25, y1, bh + 4)
    lay.px(x, y, "amber" if dial else "metal0")
    lay.px(x + 1, y, "amber0" if dial else "metal0")
    lay.px(x + 2, y + 1, "amber0" if dial else "ink2")
    # handle and antenna
    lay.line(p(x0 + 0.15, by, bh + 9), p(x0 + 0.15, by, bh + 11), "metal0")
    lay.line(p(x1 - 0.15, by, bh + 9), p(x1 - 0.15, by, bh + 11), "metal0")
    lay.line(p(x0 + 0.15, by, bh + 11), p(x1 - 0.15, by, bh + 11), "metal0")
    lay.line(p(x1 - 0.05, by - 0.1, bh + 9), p(x1 + 0.25, by - 0.3, bh + 22), "metal2")


def radio_broken(lay, iso, bx=0.25, by=0.9):
    """The radio lying on its back where it fell, case split, antenna bent."""
    p = iso.p
    x0, x1, y0, y1 = bx - 0.42, bx + 0.42, by - 0.3, by + 0.3
    iso.box(lay, x0, x1, y0, y1, 0, 3, "metal1", "metal0", "metal0")
    lay.line(p(x0 + 0.3, y0, 3), p(x0 + 0.45, y1, 3), "ink")          # crack
    lay.line(p(x0 + 0.45, y1, 3), p(x0 + 0.5, y1, 0), "ink")
    for i in range(3):
        x, y = p(x0 + 0.15 + i * 0.12, by, 3)
        lay.px(x, y, "ink2")
    # bent antenna and scattered bits
    a = p(x1, by, 2)
    b = p(x1 + 0.35, by - 0.1, 6)
    c = p(x1 + 0.7, by + 0.25, 5)
    lay.line(a, b, "metal2")
    lay.line(b, c, "metal2")
    for gx, gy in ((bx - 0.7, by + 0.4), (bx + 0.1, by + 0.65), (bx - 0.5, by - 0.4)):
        x, y = p(gx, gy, 0)
        lay.px(x, y, "metal1")
    x, y = p(bx + 0.55, by + 0.55, 0)
    lay.px(x, y, "amber0")


def radio_frames():
    frames = []
    lay, iso = cell(1)
    radio_body(lay, iso)
    lay.outline("ink")
    frames.append(lay)
    lay, iso = cell(1)
    radio_broken(lay, iso)
    lay.outline("ink")
    frames.append(lay)
    return frames


def radio_scene_frames():
    """Row 7: the child at the radio, which ends broken on the floor."""
    # the child stands where its walker arrived, cell (8, 2), and the last
    # frame is the walker's own standing picture (row 0), which follows it
    at = walker_spot(1, (8, 2))
    out = []
    for k in range(5):
        lay, iso = cell(1)
        if k == 0:
            radio_body(lay, iso)
            lay.outline("ink")
            put_child(lay, "crouch", 0, at)
        elif k == 1:
            put_child(lay, "reach", 0, at)
            # the radio held to the chest, in front of the child
            r = Layer(66, ROW_H)
            radio_body(r, iso, 0.55, 1.2, 8)
            r.outline("ink")
            lay.paste(r, 0, 0)
        elif k == 2:
            r = Layer(66, ROW_H)
            radio_body(r, iso, 0.6, 1.35, 16, dial=False)
            r.outline("ink")
            put_child(lay, "raise", 0, at)
            lay.paste(r, 0, 0)
        elif k == 3:
            r = Layer(66, ROW_H)
            radio_body(r, iso, 0.35, 1.05, 3, dial=False)
            r.outline("ink")
            lay.paste(r, 0, 0)
            put_child(lay, "raise", 0, at)
        else:
            r = Layer(66, ROW_H)
            radio_broken(r, iso)
            r.outline("ink")
            lay.paste(r, 0, 0)
            put_child(lay, "stand", 0, at)
        out.append(lay)
    return out


# -- desk and diary -------------------------------------------------------------

def desk_base(lay, iso):
    x0, x1, y0, y1 = -0.65, 0.65, -0.38, 0.38
    top = 11
    # legs
    for gx, gy in ((x0 + 0.05, y1 - 0.05), (x1 - 0.05, y1 - 0.05), (x1 - 0.05, y0 + 0.05)):
        iso.box(lay, gx - 0.05, gx + 0.05, gy - 0.05, gy + 0.05, 0, top - 2, "wood1", "wood0", "wood0")
    iso.box(lay, x0 + 0.05, x1 - 0.05, y0 + 0.05, y1 - 0.05, top - 4, top - 2, "wood1", "wood0", "wood1")
    iso.box(lay, x0, x1, y0, y1, top - 2, top, "wood2", "wood1", "wood1")
    return top


def diary(lay, iso, top, written, closed=False):
    """The diary on the desk: open with `written` of its six lines filled, or
    closed with the pencil on it."""
    p = iso.p
    if closed:
        iso.box(lay, -0.38, 0.12, -0.24, 0.2, top, top + 1, "red1", "red0", "red0")
        lay.line(p(-0.3, -0.02, top + 1), p(0.05, -0.02, top + 1), "red0")
        lay.line(p(0.22, -0.12, top), p(0.5, 0.12, top), "amber0")    # the pencil
        return
    lay.poly([p(-0.52, -0.3, top), p(0.42, -0.3, top), p(0.42, 0.28, top), p(-0.52, 0.28, top)], "red0")
    lay.poly([p(-0.48, -0.26, top), p(-0.06, -0.26, top), p(-0.06, 0.24, top), p(-0.48, 0.24, top)], "paper2")
    lay.poly([p(-0.02, -0.26, top), p(0.38, -0.26, top), p(0.38, 0.24, top), p(-0.02, 0.24, top)], "paper1")
    lines = [(-0.44, -0.14), (-0.44, -0.02), (-0.44, 0.1), (0.02, -0.16), (0.02, -0.04), (0.02, 0.08)]
    for i in range(min(written, len(lines))):
        gx, gy = lines[i]
        for k in range(0, 4):
            x, y = p(gx + 0.04 + k * 0.085, gy, top)
            lay.px(x, y, "ink2" if k % 2 == 0 else "paper0")
    # the pencil where the writing stops
    gx, gy = lines[min(max(written, 1), 6) - 1]
    a = p(gx + 0.32, gy + 0.02, top + 1)
    lay.line(a, (a[0] + 3, a[1] + 2), "amber0")
    lay.px(a[0], a[1], "ink2")


def desk_frames():
    """Row 1: columns 0 to 3 the diary filling with writing, 5 and 6 the last
    evening with the child at the desk; row 0 column 6 the desk left after it."""
    out = []
    # the child stands on cell (5, 5) facing the desk (its walker's row 0)
    at = walker_spot(2, (5, 5))
    for k in range(7):
        lay, iso = cell(2)
        top = desk_base(lay, iso)
        if k <= 4:
            diary(lay, iso, top, [0, 2, 4, 6, 6][k])
            lay.outline("ink")
        elif k == 5:
            diary(lay, iso, top, 6)
            lay.outline("ink")
            put_child(lay, "reach", 0, at)
        else:
            diary(lay, iso, top, 6)
            lay.outline("ink")
            put_child(lay, "stand", 0, at)
            # the page torn out, held up
            x, y = at[0] + 16, at[1] + 36
            lay.rect(x + 3, y - 20, 4, 5, "paper2")
            lay.px(x + 3, y - 16, "paper0")
        out.append(lay)
    left, iso = cell(2)
    top = desk_base(left, iso)
    diary(left, iso, top, 6, closed=True)
    left.outline("ink")
    return out, left


# -- shelf ------------------------------------------------------------------

# The shelf stands a little out from the wall, around its grid position, so
# that the child pushing it from cell (cellX + 1, cellY) stands at its end.
SHELF_FOOT = (-0.72, 0.72, -0.8, 0.1)


def shelf_body(lay, iso):
    x0, x1, y0, y1 = SHELF_FOOT
    h = 32
    iso.box(lay, x0, x1, y0, y1, 0, h, "wood2", "wood1", "wood0")
    p = iso.p
    # shelves on the front with books
    cols = ["cloth1", "red0", "green0", "paper0", "cloth0", "wood3", "red1", "green1"]
    for s, (h0, h1) in enumerate(((2, 9), (11, 18), (20, 27))):
        iso.quad_y(lay, y1, x0 + 0.07, x1 - 0.07, h0, h1, "ink2")
        gx = x0 + 0.1
        i = s * 3
        while gx < x1 - 0.14:
            wdt = 0.09 + 0.03 * ((i * 5) % 3)
            top = h1 - ((i * 7) % 3)
            if (i * 11) % 7 != 3:
                iso.quad_y(lay, y1, gx, gx + wdt, h0, top, cols[i % len(cols)])
            gx += wdt + 0.02
            i += 1
    lay.line(p(x0, y1, h), p(x1, y1, h), "wood3")


def shelf_pushed_gx():
    """The shelf's grid x at the end of the push: 253 moves of 0.0098 tiles
    from 5.9, added up the way the game does."""
    gx = 5.9
    for _ in range(253):
        gx -= 0.0098
    return gx


def shelf_frames():
    """Row 2: 0 the shelf alone; 1 to 3 the push, drawn unsnapped while it
    slides. The child, seen from behind and facing along the shelf (its
    walker's row 3), leans into the shelf's far end in frames 1 and 3, where
    its walker arrived (cell (7, 1), shelf at 5.9). Frame 2 comes between the
    shoves and last, before the walker takes over on cell (5, 1) with the shelf
    at the end of its slide: the child has stepped back and stands there."""
    out = []
    leaning = walker_spot(3, (7, 1), snap=False)
    back = walker_spot(3, (5, 1), gx=shelf_pushed_gx(), snap=False)
    for k in range(4):
        lay, iso = cell(3)
        shelf_body(lay, iso)
        lay.outline("ink")
        if k == 1:
            put_child(lay, "reach", 3, leaning)
        elif k == 2:
            put_child(lay, "stand", 3, back)
        elif k == 3:
            put_child(lay, "walk_b", 3, leaning)
        out.append(lay)
    return out


# -- mirror -----------------------------------------------------------------

def mirror_frames():
    """A tall mirror leaning on the wall, covered by a sheet that slips off."""
    out = []
    for k in range(5):
        lay, iso = cell(9, 32)
        p = iso.p
        gy = -0.73
        x0, x1 = -0.36, 0.36
        iso.box(lay, x0, x1, gy - 0.1, gy, 0, 29, "wood1", "wood1", "wood0")
        iso.quad_y(lay, gy, x0 + 0.08, x1 - 0.08, 3, 26, "moon0")
        iso.quad_y(lay, gy, x0 + 0.08, x1 - 0.08, 3, 10, (84, 98, 124))
        lay.line(p(x0 + 0.12, gy, 14), p(x0 + 0.35, gy, 26), "moon1")
        lay.line(p(x0 + 0.12, gy, 11), p(x0 + 0.2, gy, 15), "moon1")
        if k == 4:
            # a pale face behind the glass, as if someone stood in the room
            cx, cy = p(0.04, gy, 20)
            lay.ellipse(cx + 0.5, cy + 0.5, 3, 3.5, (150, 160, 180))
            lay.rect(cx - 3, cy - 4, 7, 2, "hair1")
            lay.px(cx - 1, cy, "ink2")
            lay.px(cx + 2, cy, "ink2")
            lay.rect(cx - 2, cy + 4, 6, 4, (96, 70, 86))
        if k < 4:
            top = [30, 23, 16, 10][k]
            iso.quad_y(lay, gy + 0.02, x0 - 0.05, x1 + 0.05, 0, top, "paper0")
            iso.quad_y(lay, gy + 0.02, x0 - 0.05, x1 + 0.05, top - 3, top, "paper1")
            for i in range(4):
                g = x0 + 0.06 + i * 0.2
                lay.line(p(g, gy + 0.02, 1), p(g + 0.06, gy + 0.02, top - 3), "paper1" if i % 2 else (130, 126, 122))
        else:
            iso.quad_y(lay, gy + 0.02, x0 - 0.08, x1 + 0.1, 0, 3, "paper0")
            lay.line(p(x0, gy + 0.02, 2), p(x1, gy + 0.02, 2), "paper1")
        lay.outline("ink")
        out.append(lay)
    return out


# -- trash can ---------------------------------------------------------------

def cylinder(lay, cx, cy, rx, ry, h, body, dark, top, rim=None):
    """An upright cylinder standing at screen point (cx, cy): its lit front, a
    darker left side and its top ellipse."""
    for x in range(int(cx - rx), int(cx + rx) + 1):
        t = (x - (cx - rx)) / (2 * rx)
        c = dark if t < 0.3 else body
        if 0.62 < t < 0.75:
            c = "metal2"
        yb = cy + ry * max(0.0, 1 - ((x + 0.5 - cx) / rx) ** 2) ** 0.5
        lay.rect(x, int(cy - h), 1, int(yb) - int(cy - h) + 1, c)
    lay.ellipse(cx + 0.5, cy - h + 0.5, rx + 0.5, ry + 0.5, rim or top)
    lay.ellipse(cx + 0.5, cy - h + 0.5, rx - 0.5, max(1.0, ry - 0.5), top)


def trash_frames():
    out = []
    for k in range(4):
        lay, iso = cell(4, 32)
        p = iso.p
        cx, cy = p(0, 0)
        if k == 0:
            cylinder(lay, cx - 0.5, cy, 4.5, 1.6, 10, "metal1", "metal0", "metal2", "metal1")
            lay.px(cx, cy - 11, "ink2")
            lay.rect(cx - 5, cy - 6, 10, 1, "metal0")
        elif k == 1:
            # rocking: the lid is knocked askew and a bag shows over the rim
            cylinder(lay, cx - 0.5, cy, 4.5, 1.6, 10, "metal1", "metal0", "ink2", "metal1")
            lay.rect(cx - 5, cy - 6, 10, 1, "metal0")
            lay.rect(cx - 3, cy - 12, 5, 2, "paper1")
            lay.poly([(cx + 1, cy - 12), (cx + 8, cy - 14), (cx + 9, cy - 12), (cx + 2, cy - 10)], "metal2")
        else:
            # lying on its side after rolling, the rubbish spilled behind it
            spill = [(-1.05, 0.05, "paper1"), (-0.8, -0.25, "paper0"), (-0.6, 0.22, "cloth1"),
                     (-1.3, -0.12, "paper2"), (-0.4, -0.1, "paper1")]
            for gx, gy, c in spill[: 3 if k == 2 else 5]:
                iso.box(lay, gx - 0.13, gx + 0.13, gy - 0.1, gy + 0.1, 0, 2, c, "paper0", "paper0")
            if k == 3:
                for gx, gy in ((-0.2, 0.42), (-1.45, 0.3), (-0.95, 0.45), (-1.6, -0.3)):
                    x, y = p(gx, gy)
                    lay.px(x, y, "paper2")
                    lay.px(x + 1, y, "paper1")
            # the body along grid x: a drum seen from its closed bottom
            a, b = p(-0.45, 0, 4), p(0.35, 0, 4)
            lay.poly([(a[0], a[1] - 4), (b[0], b[1] - 4), (b[0], b[1] + 4), (a[0], a[1] + 4)], "metal1")
            lay.poly([(a[0], a[1] - 4), (b[0], b[1] - 4), (b[0], b[1] - 2), (a[0], a[1] - 2)], "metal2")
            lay.poly([(a[0], a[1] + 2), (b[0], b[1] + 2), (b[0], b[1] + 4), (a[0], a[1] + 4)], "metal0")
            lay.ellipse(b[0] + 0.5, b[1] + 0.5, 2.5, 4.5, "metal0")
            lay.ellipse(b[0] + 0.5, b[1] + 0.5, 1.5, 3.5, "metal1")
            mid = p(-0.05, 0, 4)
            lay.line((mid[0], mid[1] - 4), (mid[0], mid[1] + 4), "metal0")
        lay.outline("ink")
        out.append(lay)
    return out


# -- bed --------------------------------------------------------------------

BED = (-0.52, 0.72, -0.78, 1.45)


def bed_base(lay, iso, made=True, blanket=True):
    x0, x1, y0, y1 = BED
    iso.box(lay, x0, x1, y0, y1, 0, 5, "wood1", "wood0", "wood0")
    iso.box(lay, x0 + 0.03, x1 - 0.03, y0 + 0.03, y1 - 0.03, 5, 8, "paper1", "paper0", "paper0")
    # headboard against the back
    iso.box(lay, x0, x1, y0 - 0.1, y0, 0, 15, "wood2", "wood1", "wood0")
    # pillow
    iso.box(lay, x0 + 0.12, x1 - 0.12, y0 + 0.05, y0 + 0.45, 8, 10, "paper2", "paper1", "paper1")
    if blanket:
        draw_blanket(lay, iso, y0 + 0.5 if made else y0 + 0.55)


def draw_blanket(lay, iso, b0, bump=False):
    """The blanket from b0 to the foot end; bump: a child lies under it."""
    x0, x1, y0, y1 = BED
    p = iso.p
    iso.box(lay, x0 - 0.02, x1 + 0.02, b0, y1 + 0.02, 5, 9, "cloth1", "cloth0", "cloth0")
    if bump:
        iso.box(lay, -0.3, 0.42, b0 + 0.02, y0 + 1.75, 9, 11, "cloth1", "cloth0", "cloth0")
        iso.box(lay, -0.22, 0.34, y0 + 1.75, y0 + 2.05, 9, 10, "cloth1", "cloth0", "cloth0")
    # small stars on the child's blanket
    for i in range(4):
        for j in range(6):
            gx = x0 + 0.15 + i * 0.3 + (0.12 if j % 2 else 0)
            gy = b0 + 0.15 + j * (y1 - b0 - 0.2) / 6
            if gx < x1 - 0.05:
                sx, sy = p(gx, gy, 9)
                lay.px(sx, sy, "paper0" if (i + j) % 3 == 0 else "cloth2")
    lay.line(p(x0, b0 + 0.02, 9), p(x1, b0 + 0.02, 9), "cloth2")


def doll(lay, iso, gx, gy, h):
    x, y = iso.p(gx, gy, h)
    d = Layer(8, 10)
    d.rect(2, 0, 4, 4, "doll1")       # head
    d.px(2, 1, "ink2"); d.px(4, 1, "ink2")
    d.rect(1, 0, 1, 3, "hair2"); d.rect(6, 0, 1, 3, "hair2")
    d.rect(2, 4, 4, 4, "red0")        # dress
    d.px(1, 5, "doll1"); d.px(6, 5, "doll1")
    d.rect(2, 8, 1, 2, "doll0"); d.rect(5, 8, 1, 2, "doll0")
    d.px(5, 2, "doll0")               # a smudge on its face
    d.outline("ink")
    lay.paste(d, x - 4, y - 10)


def doll_lying(lay, iso, gx, gy, h):
    """The doll lying on the blanket next to the sleeping child."""
    x, y = iso.p(gx, gy, h)
    d = Layer(10, 5)
    d.rect(0, 1, 3, 3, "doll1")
    d.px(1, 2, "ink2")
    d.rect(3, 1, 4, 3, "red0")
    d.rect(7, 1, 2, 1, "doll0")
    d.rect(7, 3, 2, 1, "doll0")
    d.rect(0, 0, 3, 1, "hair2")
    d.outline("ink")
    lay.paste(d, x - 5, y - 4)


def sleeping_head(lay, iso, k):
    """The child's head on the pillow, turned towards the room; k = 1 stirs."""
    x0, x1, y0, y1 = BED
    hx, hy = iso.p(0.12 + 0.06 * k, y0 + 0.28, 10 + k)
    h = Layer(12, 10)
    h.ellipse(6, 5, 5, 4.5, "hair1")
    h.rect(5, 4, 5, 4, "skin1")
    h.rect(4, 2, 7, 2, "hair1")
    h.px(6, 5, "ink2")
    h.px(9, 5, "ink2")
    h.px(5, 7, "blush")
    h.outline("ink")
    lay.paste(h, hx - 6, hy - 8)


def day_bed(lay, iso):
    """The bed as the child leaves it for the day (row 5, column 2), the doll
    sitting against the pillow."""
    bed_base(lay, iso, made=True)
    doll(lay, iso, 0.1, -0.05, 9)
    lay.outline("ink")


def sleeper(lay, iso, k):
    """Row 9: 0 asleep, 1 stirring, 2 sitting on the bed's edge, 3 standing up
    beside it, 4 standing beside it facing it (the first frame of lying down).
    From column 2 on the bed is the day's bed, which follows column 3 in the
    morning and comes before column 4 in the evening; columns 3 and 4 draw the
    child exactly as its walker stands on cell (2, 2): facing the room (row 1)
    when the walker takes over, facing the bed (row 3) when the walker has
    walked back to it."""
    p = iso.p
    x0, x1, y0, y1 = BED
    if k in (0, 1):
        bed_base(lay, iso, made=False, blanket=False)
        lay.outline("ink")
        sleeping_head(lay, iso, k)
        top = Layer(lay.w, lay.h)
        draw_blanket(top, iso, y0 + 0.5, bump=True)
        top.outline("ink")
        lay.paste(top, 0, 0)
        doll_lying(lay, iso, -0.35, y0 + 0.9, 10)
        if k == 1:
            arm = Layer(lay.w, lay.h)
            a, b = p(0.3, y0 + 0.6, 11), p(0.62, y0 + 1.0, 10)
            arm.line(a, b, "jump1")
            arm.line((a[0], a[1] + 1), (b[0], b[1] + 1), "jump0")
            arm.px(b[0] + 1, b[1], "skin1")
            arm.px(b[0] + 1, b[1] + 1, "skin1")
            arm.outline("ink")
            lay.paste(arm, 0, 0)
        return
    day_bed(lay, iso)
    if k == 2:
        ch.put_figure(lay, ch.figure("sit", back=False), p(x1 - 0.05, 0.35, 0))
    else:
        put_child(lay, "stand", 1 if k == 3 else 3, walker_spot(5, (2, 2)))


def bed_frames():
    made = []
    for k in range(3):
        lay, iso = cell(5)
        if k == 2:
            day_bed(lay, iso)
        else:
            bed_base(lay, iso, made=True)
            if k > 0:
                doll(lay, iso, 0.1, -0.05, 9)
            lay.outline("ink")
        made.append(lay)
    asleep = []
    for k in range(5):
        lay, iso = cell(5)
        sleeper(lay, iso, k)
        asleep.append(lay)
    return made, asleep


# -- closet -----------------------------------------------------------------

CLOSET = (-1.15, 0.72, -0.62, -0.2)
CLOSET_SPLIT = 0.0       # grid x (from the record) where the low chest begins
CLOSET_H, CHEST_H = 17, 7


def closet_frames():
    """Row 6: the closet, a narrow wardrobe on the left with a low chest of
    drawers built on to its right. The child's cells behind it, (7, 8) for the
    closet and the CD case and (6, 7) for the backpack, lie behind the low
    chest, so the child stays in sight over it. The wardrobe's right sliding
    door slides over the left one and shows the clothes hanging inside and
    the CD case on its floor, next to the chest."""
    out = []
    x0, x1, y0, y1 = CLOSET
    xs = CLOSET_SPLIT
    h = CLOSET_H
    inner0, inner1 = x0 + 0.05, xs - 0.04
    mid = (inner0 + inner1) / 2
    dw = mid - inner0
    for k in range(4):
        lay, iso = cell(7)
        p = iso.p
        # the low chest first: the wardrobe stands beside it, nearer the left
        iso.box(lay, xs, x1, y0, y1, 0, CHEST_H, "wood2", "wood1", "wood0")
        for hh in (2.5, 5):
            lay.line(p(xs + 0.06, y1, hh), p(x1 - 0.06, y1, hh), "wood0")
        for hh in (1.5, 4):
            x, y = p((xs + x1) / 2, y1, hh)
            lay.px(x, y, "wood3")                               # drawer knobs
        iso.box(lay, xs + 0.12, xs + 0.42, y0 + 0.08, y1 - 0.1, CHEST_H, CHEST_H + 1,
                "cloth1", "cloth0", "cloth0")                   # folded clothes on it
        iso.box(lay, x0, xs, y0, y1, 0, h, "wood2", "wood1", "wood0")
        # what is inside, drawn on the front and then covered by the doors
        iso.quad_y(lay, y1, inner0, inner1, 1, h - 1, "ink2")
        g = inner0 + 0.03
        cols = ["cloth1", "red0", "green0", "jump0", "cloth2", "paper0"]
        i = 0
        while g < inner1 - 0.05:
            iso.quad_y(lay, y1, g, g + 0.07, 7 + (i % 2), h - 3, cols[i % len(cols)])
            g += 0.1
            i += 1
        lay.line(p(inner0, y1, h - 3), p(inner1, y1, h - 3), "metal1")   # the rail
        cx, cy = p(inner1 - 0.2, y1, 1)
        lay.rect(cx, cy - 4, 3, 4, "paper1")                   # the CD case
        lay.px(cx + 1, cy - 3, "mother1")
        # the left door stays; the right one slides over it
        iso.quad_y(lay, y1, inner0, mid, 1, h - 1, "wood1")
        a, b = p(mid - 0.08, y1, 7), p(mid - 0.08, y1, 10)
        lay.line(a, b, "wood0")
        rx = mid - dw * k / 3.0
        iso.quad_y(lay, y1, rx, rx + dw, 1, h - 1, "wood2")
        lay.line(p(rx, y1, 1), p(rx, y1, h - 1), "wood0")
        a, b = p(rx + 0.08, y1, 7), p(rx + 0.08, y1, 10)
        lay.line(a, b, "wood0")                                 # the grip
        lay.line(p(x0, y1, h), p(xs, y1, h), "wood3")
        lay.outline("ink")
        out.append(lay)
    return out


# -- backpack ---------------------------------------------------------------

def backpack_frames():
    out = []
    for k in range(5):
        lay, iso = cell(6, 32)
        p = iso.p
        x0, x1, y0, y1 = -0.28, 0.28, -0.22, 0.22
        iso.box(lay, x0, x1, y0, y1, 0, 9, "red1", "red0", "red0")
        # flap: closed, lifting, open
        if k == 0:
            iso.quad_x(lay, x1 + 0.01, y0 + 0.02, y1 - 0.02, 4, 9, "red1")
            x, y = p(x1 + 0.01, 0, 5)
            lay.px(x, y, "metal2")
        else:
            iso.box(lay, x0 + 0.05, x1 - 0.05, y0 + 0.05, y1 - 0.05, 9, 10, "ink2", "ink2", "ink2")
            lift = min(k, 2)
            if lift == 1:
                iso.quad_x(lay, x1 + 0.01, y0 + 0.02, y1 - 0.02, 9, 13, "red1")
            else:
                lay.poly([p(x1, y0, 9), p(x1, y1, 9), p(x1 + 0.4, y1, 9), p(x1 + 0.4, y0, 9)], "red1")
        # a side pocket and the reflective strip of a school bag
        iso.quad_y(lay, y1 + 0.01, x0 + 0.1, x1 - 0.1, 1, 5, "red0")
        lay.line(p(x0 + 0.12, y1 + 0.01, 3), p(x1 - 0.12, y1 + 0.01, 3), "moon0")
        if k >= 3:
            # worksheets and a torn book come out onto the floor
            iso.box(lay, x1 + 0.1, x1 + 0.45, -0.5, -0.2, 0, 1, "paper2", "paper1", "paper1")
            lay.line(p(x1 + 0.15, -0.4, 1), p(x1 + 0.4, -0.4, 1), "paper0")
        if k >= 4:
            iso.box(lay, -0.2, 0.15, y1 + 0.1, y1 + 0.45, 0, 2, "cloth1", "cloth0", "cloth0")
            lay.line(p(-0.1, y1 + 0.15, 2), p(0.05, y1 + 0.4, 2), "paper2")
            iso.box(lay, x1 + 0.05, x1 + 0.4, y1 - 0.05, y1 + 0.3, 0, 1, "paper1", "paper0", "paper0")
        lay.outline("ink")
        out.append(lay)
    return out


def build():
    atlas = Layer(ATLAS_W, ATLAS_H)

    def put(row, col, lay, w=66):
        atlas.paste(lay, col * w, row * ROW_H)

    radio = radio_frames()
    for i, f in enumerate(radio):
        put(0, i, f)
    desk, desk_left = desk_frames()
    put(0, 6, desk_left)
    for i, f in enumerate(desk):
        put(1, i, f)
    for i, f in enumerate(shelf_frames()):
        put(2, i, f)
    for i, f in enumerate(mirror_frames()):
        put(3, i, f, 33)
    for i, f in enumerate(trash_frames()):
        put(4, i, f, 33)
    made, asleep = bed_frames()
    for i, f in enumerate(made):
        put(5, i, f)
    for i, f in enumerate(closet_frames()):
        put(6, i, f)
    for i, f in enumerate(radio_scene_frames()):
        put(7, i, f)
    for i, f in enumerate(backpack_frames()):
        put(8, i, f, 33)
    for i, f in enumerate(asleep):
        put(9, i, f)
    return atlas


if __name__ == "__main__":
    import sys
    build().save(sys.argv[1] if len(sys.argv) > 1 else "/tmp/furniture.png")
