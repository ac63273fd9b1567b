"""The game's room geometry, repeated here so that the pictures can be drawn to
fit it: the floor projection at window scale 3 and 2, where a room object's
sprite lands, and the furniture table's positions and sprite cells.
"""
import math

ROOM_W, ROOM_H = 240, 192


def near(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


class Grid:
    """Floor projection of the 9 x 9 grid at one window scale (window pixels)."""

    def __init__(self, s):
        self.s = s
        self.W, self.H = 240 * s, 192 * s
        self.cx, self.cy = self.W // 2, self.H // 2
        unit = 11 * s
        self.origin_y = int(0.62 * self.cy)
        t = unit * 0.33333333333333
        self.a0 = (near(unit * 0.0), near(1.0 * t))
        self.a1 = (near(-(1.0 * unit)), near(0.0 * t))

    def project(self, gx, gy):
        def wrap(v):
            f = math.floor(v)
            r = int(math.fmod(f, 9))
            return v - (f - r)
        gx, gy = wrap(gx), wrap(gy)
        a0x, a0y = self.a0
        a1x, a1y = self.a1
        X = (a0x - a1x) * (gx - 4) + (0 + self.cx) + (a0x + a1x) * (gy - 4)
        Y = (a0y - a1y) * (gx - 4) + (self.origin_y + self.cy) + (a0y + a1y) * (gy - 4)
        return float(int(X)), float(int(Y))

    def sprite_centre(self, gx, gy, z, snap=True):
        """Window point on which a sprite's even-sized cell is centred."""
        px, py = self.project(gx, gy)
        sx = int(px)
        sy = int(int(z) + py)
        if snap:
            sx = int(sx / self.s) * self.s
            sy = int(sy / self.s) * self.s
        return sx, sy

    def room_top_left(self):
        """Window position of room.png's top-left corner."""
        h = ROOM_H
        y = self.cy + self.origin_y - int(h * self.s * 0.258) - 1
        return self.cx - (ROOM_W * self.s) // 2, y - (h * self.s) // 2

    def to_room(self, x, y):
        """Window point as room.png pixel coordinates (fractions kept)."""
        ox, oy = self.room_top_left()
        return (x - ox) / self.s, (y - oy) / self.s


def closet_z(s):
    return -s - 73 * 0.16438 * s


# id: (name, gx, gy, z at scale s, srcX, srcY, srcW, srcH)
FURNITURE = {
    1: ("radio", 7.65, 0.35, lambda s: 0.0, 0, 0, 66, 73),
    2: ("desk", 5.2, 3.76, lambda s: 0.0, 0, 73, 66, 73),
    3: ("shelf", 5.9, 0.6, lambda s: 1.0, 0, 146, 66, 73),
    4: ("trash", 0.2, 5.0, lambda s: 0.0, 0, 292, 33, 73),
    5: ("bed", 0.03, 1.25, lambda s: 0.0, 66, 365, 66, 73),
    6: ("backpack", 7.6, 7.0, lambda s: 0.0, 0, 584, 33, 73),
    7: ("closet", 6.7, 8.9, closet_z, 0, 438, 66, 73),
    9: ("mirror", 1.48, 0.285, lambda s: 0.0, 0, 219, 33, 73),
}
