"""The child: its body is put together from the parts in sprites/child.txt.
character1.png holds 33 x 73 cells, 7 columns by 4 rows: each row one walking
direction (up-right, down-right, down-left, up-left), columns 0 to 2 standing
and the two leg frames, 3 to 6 the kneeling poses of the last evening.
Other generators borrow figures from here for the scenes drawn into furniture.
"""
from pix import Layer, load_sprites

CELL_W, CELL_H = 33, 73
PARTS = None


def parts():
    global PARTS
    if PARTS is None:
        PARTS = load_sprites("child")
    return PARTS


# Pose: (legs, torso for the front view, torso for the back view, head front,
# head back, how far the upper body sinks).
POSES = {
    "stand":   ("legs_stand", "torso_front", "torso_back", "head_front", "head_back", 0),
    "walk_a":  ("legs_walk_a", "torso_front", "torso_back", "head_front", "head_back", 0),
    "walk_b":  ("legs_walk_b", "torso_front", "torso_back", "head_front", "head_back", 0),
    "crouch":  ("legs_crouch", "torso_front", "torso_back", "head_front", "head_back", 0),
    "kneel":   ("legs_kneel", "torso_reach", "torso_back", "head_front", "head_back", 0),
    "pray":    ("legs_kneel", "torso_arms_front", "torso_back", "head_front", "head_back", 0),
    "bow":     ("legs_kneel", "torso_arms_front", "torso_back", "head_bowed", "head_back", 1),
    "reach":   ("legs_stand", "torso_reach", "torso_back", "head_front", "head_back", 0),
    "raise":   ("legs_stand", "torso_raise", "torso_raise", "head_front", "head_back", 0),
    "sit":     ("legs_sit", "torso_front", "torso_back", "head_front", "head_back", 0),
    "half":    (None, "torso_front", "torso_back", "head_front", "head_back", 0),
}


def figure(pose="stand", back=False, shadow=True):
    """The child as a layer of 20 x 40 pixels with its feet point at (10, 34);
    returns (layer, (10, 34)). Facing right; mirror it for the left rows."""
    P = parts()
    legs, tf, tb, hf, hb, sink = POSES[pose]
    lay = Layer(20, 40)
    fx, fy = 10, 34                         # feet point: soles end on row 33
    if legs:
        lg = P[legs]
        ly = fy - lg.h
        lay.paste(lg, fx - lg.anchor[0], ly)
    else:
        ly = fy                              # upper body only, cut at the waist
    to_name = tb if back else tf
    to = P[to_name]
    ty = ly - to.anchor[1] + sink
    lay.paste(to, fx - to.anchor[0], ty)
    hd = P[hb if back else hf]
    hy = ty + NECK.get(to_name, 0) - hd.anchor[1] + 1 + (1 if back and pose == "bow" else 0)
    lay.paste(hd, fx - hd.anchor[0], hy)
    lay.outline("ink")
    if shadow:
        sh = Layer(20, 40)
        for x in range(fx - 5, fx + 5):
            sh.px(x, fy, (8, 10, 20, 110))
        for x in range(fx - 4, fx + 4):
            sh.px(x, fy + 1, (8, 10, 20, 70))
        sh.paste(lay, 0, 0)
        lay = sh
    return lay, (fx, fy)


def put_figure(dst, fig, at, flip=False):
    """Draws a figure with its feet point at 'at' (sheet pixels) of dst."""
    lay, (fx, fy) = fig
    if flip:
        fx = lay.w - fx
    dst.paste(lay, at[0] - fx, at[1] - fy, flip=flip)


# Rows of a torso part above its shoulders (raised arms).
NECK = {"torso_raise": 4}

COLUMNS = ["stand", "walk_a", "walk_b", "crouch", "kneel", "pray", "bow"]


def walker_cell(pose, row):
    """The child in a pose as row `row` of the walker's sheet draws it (back
    view for rows 0 and 3, mirrored for rows 2 and 3), in a 32-pixel-wide
    cell whose feet point is the centre of the 32 x 72 region the game draws."""
    cell = Layer(32, CELL_H)
    put_figure(cell, figure(pose, row in (0, 3)), (16, 36))
    if row in (2, 3):
        cell = _mirror(cell)
    return cell


def build():
    sheet = Layer(CELL_W * 7, CELL_H * 4)
    for row in range(4):
        for col, pose in enumerate(COLUMNS):
            sheet.paste(walker_cell(pose, row), col * CELL_W, row * CELL_H)
    return sheet


def _mirror(cell):
    out = Layer(cell.w, cell.h)
    out.paste(cell, 0, 0, flip=True)
    return out


if __name__ == "__main__":
    import sys
    build().save(sys.argv[1] if len(sys.argv) > 1 else "/tmp/character1.png")
