"""Preview of the room as the game composes it: room.png and the sprites of the
furniture atlas and the child's sheet, each drawn the way RoomObject::draw does
(point sampling, even-sized cell centred on the snapped projected point, depth
order by projected y). Writes one PNG per window scale.

usage: preview.py STAGE OUT_PREFIX [scene]
scene: day (default), night, events, grid
"""
import os
import sys
from PIL import Image, ImageDraw
from geom import Grid, FURNITURE


def load(stage, name):
    return Image.open(os.path.join(stage, "GerAssets", name)).convert("RGBA")


def draw_sprite(win, sheet, g, gx, gy, z, sx_, sy_, sw, sh, snap=True):
    s = g.s
    cx, cy = g.sprite_centre(gx, gy, z, snap)
    w, h = 2 * (sw // 2), 2 * (sh // 2)
    reg = sheet.crop((sx_, sy_, sx_ + w, sy_ + h)).resize((w * s, h * s), Image.NEAREST)
    win.alpha_composite(reg, (cx - w * s // 2, cy - h * s // 2)) if cx - w * s // 2 >= 0 and cy - h * s // 2 >= 0 else _clip(win, reg, cx - w * s // 2, cy - h * s // 2)


def _clip(win, reg, x, y):
    sx, sy = max(0, -x), max(0, -y)
    win.alpha_composite(reg.crop((sx, sy, reg.width, reg.height)), (x + sx, y + sy))


def compose(stage, s, scene="day"):
    g = Grid(s)
    win = Image.new("RGBA", (g.W, g.H), (10, 25, 44, 255))
    room = load(stage, "room.png")
    big = room.resize((room.width * s, room.height * s), Image.NEAREST)
    ox, oy = g.room_top_left()
    _clip(win, big, ox, oy)
    atlas = load(stage, "furniture a1.png")
    kid = load(stage, "character1.png")
    items = []   # (depth key, order, draw args)
    state = {
        "day": {5: (132, 365)},
        "night": {5: (0, 657)},
        "events": {1: (66, 0), 2: (198, 73), 3: (0, 146), 4: (99, 292), 6: (132, 584), 7: (198, 438), 9: (132, 219), 5: (132, 365)},
    }.get(scene, {5: (132, 365)})
    for oid, (name, gx, gy, z, sx_, sy_, sw, sh) in FURNITURE.items():
        if oid in state:
            sx_, sy_ = state[oid]
        if scene == "events" and oid == 4:
            gx += 1.2
        py = g.project(gx, gy)[1]
        items.append((py, 2, oid, (atlas, gx, gy, z(s), sx_, sy_, sw, sh)))
    if scene in ("day", "events", "grid"):
        for (cgx, cgy, row) in ((5, 5, 0), (2, 2, 3), (8, 2, 0), (7, 8, 2), (6, 7, 1), (1, 7, 2)):
            py = g.project(cgx, cgy)[1]
            items.append((py, 0, 0, (kid, cgx, cgy, 1.0, 0, row * 73, 33, 73)))
    # the game draws by depth row; the same projected y means the same row
    items.sort(key=lambda t: (int(990 * 0 + t[0]), t[1], t[2]))
    for _, _, _, args in items:
        draw_sprite(win, *args[:1], g, *args[1:])
    if scene == "grid":
        d = ImageDraw.Draw(win)
        for i in range(9):
            for j in range(9):
                x, y = g.project(i, j)
                d.point((x, y), fill=(255, 80, 80, 255))
    # the text box's outline, which the room must leave clear
    d = ImageDraw.Draw(win)
    cy = g.cy
    cx = g.cx
    outer = (int(0.146 * cx), int(0.24 * cy), int(1.71 * cx), int(0.318 * cy))
    d.rectangle([outer[0], outer[1], outer[0] + outer[2] - 1, outer[1] + outer[3] - 1], outline=(237, 226, 209, 120))
    return win


if __name__ == "__main__":
    stage, out = sys.argv[1], sys.argv[2]
    scene = sys.argv[3] if len(sys.argv) > 3 else "day"
    for s in (3, 2):
        compose(stage, s, scene).save("%s_%s_x%d.png" % (out, scene, s))
