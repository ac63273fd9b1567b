"""The pictures around the room: the splash emblem, the title logo, the tips
screen's return button, the wall calendar's close-up, the credits roll and the
frame drawn over every cut-scene picture.
"""
import os
from PIL import Image, ImageDraw, ImageFont
from pix import Layer, rgba, HERE
from glyphs import G57, G35, draw_text, text_width

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def upscale(lay, k):
    out = Layer(lay.w * k, lay.h * k)
    out.img = lay.img.resize((lay.w * k, lay.h * k), Image.NEAREST)
    out.d = ImageDraw.Draw(out.img)
    return out


# -- splash emblem (shown at half size, so drawn in 2 x 2 blocks) --------------

def circle_logo():
    """A ring holding a crescent moon over a block of flats with one lit window."""
    n = 180
    lay = Layer(n, n)
    c = n / 2 - 0.5
    R = 84
    sky = Layer(n, n)
    for y in range(n):
        for x in range(n):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d < R - 6:
                t = y / n
                col = (14 + int(14 * t), 30 + int(18 * t), 52 + int(20 * t))
                # a soft band of dither where the sky brightens towards the town
                if t > 0.55 and ((x + y * 3) % 4 == 0):
                    col = (30, 46, 70)
                sky.px(x, y, col)
    lay.paste(sky, 0, 0)
    # moon: a disc with its shadowed part cut by a second disc
    mx, my, mr = c + 18, c - 26, 24
    lay.disc(mx, my, mr, "moon1")
    lay.disc(mx - 4, my - 4, mr - 8, "moon2")
    a = lay.img.load()
    for y in range(n):
        for x in range(n):
            if ((x - (mx + 13)) ** 2 + (y - (my - 9)) ** 2) <= (mr - 2) ** 2 and ((x - mx) ** 2 + (y - my) ** 2) <= mr * mr:
                a[x, y] = sky.img.getpixel((x, y))
    # stars
    for sx, sy in ((46, 44), (62, 30), (120, 96), (38, 78), (132, 70), (84, 52), (150, 100)):
        lay.px(sx, sy, "text")
    # blocks of flats, their windows dark but one
    blocks = [(20, 112, 44), (44, 96, 40), (84, 118, 30), (114, 104, 48), (146, 122, 24)]
    for bx, top, bw in blocks:
        lay.rect(bx, top, bw, n - top, "wall1")
        lay.rect(bx, top, bw, 2, "moon0")          # snow on the roof
        lay.rect(bx + bw - 3, top + 2, 3, n - top, "wall0")
        for wy in range(top + 6, n - 10, 8):
            for wx in range(bx + 4, bx + bw - 6, 7):
                lay.rect(wx, wy, 3, 4, "wall0")
    lay.rect(62, 120, 3, 4, "amber")
    lay.px(63, 124, "amber0")
    # cut to the inner disc, then the rings
    for y in range(n):
        for x in range(n):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d >= R - 6:
                a[x, y] = (0, 0, 0, 0)
            if R - 2 <= d < R + 1:
                a[x, y] = rgba("text")
            elif R - 5 <= d < R - 4:
                a[x, y] = rgba("moon0")
    return upscale(lay, 2)


# -- title logo -----------------------------------------------------------------

def title_logo():
    """The game's name in our own block letters, snow lying on their tops, with
    a crescent moon. Shown at 0.7 or 0.47 of its size, so nothing in it is
    finer than half a letter block."""
    word = "Tolvane"
    block = 16
    half = block // 2
    w = text_width(word, G57) * block
    h = 7 * block
    pad = block * 2
    moon_w = block * 5
    lay = Layer(w + pad * 2 + moon_w, h + pad * 2 + block * 2)
    letters = Layer(lay.w, lay.h)
    draw_text(letters, pad, pad + block, word, "text", G57, block=block)
    shadow = Layer(lay.w, lay.h)
    draw_text(shadow, pad + half, pad + block + half, word, "cloth0", G57, block=block)
    lay.paste(shadow, 0, 0)
    lay.paste(letters, 0, 0)
    # snow on every block whose top is open, and the lower rows a little colder
    a = letters.img.load()
    out = lay.img.load()
    for by in range(pad + block, pad + block + h, block):
        for bx in range(pad, pad + w, block):
            if a[bx, by][3] and (by - block < 0 or not a[bx, by - block][3]):
                for y in range(by, by + half):
                    for x in range(bx, bx + block):
                        out[x, y] = (248, 250, 255, 255)
            if a[bx, by][3] and by >= pad + block * 6:
                for y in range(by + half, by + block):
                    for x in range(bx, bx + block):
                        out[x, y] = rgba("moon1")
    # a crescent moon above the last letter
    mx, my, r = pad + w + block * 2, pad + block * 2, block * 2
    for y in range(lay.h):
        for x in range(lay.w):
            gx, gy = (x // half) * half + half / 2, (y // half) * half + half / 2
            inside = (gx - mx) ** 2 + (gy - my) ** 2 <= r * r
            cut = (gx - mx - block) ** 2 + (gy - my + half) ** 2 <= (r - half) ** 2
            if inside and not cut:
                out[x, y] = rgba("moon1")
    # two stars, half a block each
    for sx, sy in ((pad + w + block, pad + block * 5), (pad + w - block * 9, pad - half)):
        lay.rect(sx, sy, half, half, "moon1")
    return lay


# -- return button -----------------------------------------------------------------

def return_button():
    rows = [
        "......#.............",
        ".....##.............",
        "....###.............",
        "...##############...",
        "..################..",
        ".#################..",
        "..################..",
        "...##############...",
        "....###.........##..",
        ".....##.........##..",
        "......#.........##..",
        "................##..",
        "...........#######..",
        "...........######...",
    ]
    lay = Layer(len(rows[0]) + 2, len(rows) + 2)
    for y, r in enumerate(rows):
        for x, v in enumerate(r):
            if v == "#":
                lay.px(x + 1, y + 1, "text")
    lay.outline("cloth0")
    return lay


# -- calendar -------------------------------------------------------------------------

def calendar():
    W, H = 104, 96
    lay = Layer(W, H)
    lay.rect(2, 6, W - 4, H - 8, "paper2")
    lay.rect(W - 4, 8, 2, H - 10, "paper0")
    lay.rect(2, H - 2, W - 4, 1, "paper0")
    lay.frame(2, 6, W - 4, H - 8, "paper0")
    # binding rings
    for x in range(10, W - 8, 12):
        lay.rect(x, 3, 2, 6, "metal1")
        lay.px(x, 3, "metal2")
    # the child's drawing on the top half: two figures under the moon
    lay.rect(6, 11, W - 12, 26, "cloth1")
    lay.rect(6, 29, W - 12, 8, "moon1")
    lay.disc(80, 18, 4, "moon2")
    for fx, hgt in ((36, 11), (48, 8)):
        lay.rect(fx, 29 - hgt, 3, hgt, "ink2")
        lay.disc(fx + 1, 29 - hgt - 3, 2.2, "ink2")
    lay.line((37, 22), (48, 23), "ink2")     # holding hands
    # "Dezember"
    tw = text_width("Dezember", G57)
    draw_text(lay, (W - tw) // 2, 40, "Dezember", "red0", G57)
    days = ["Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"]
    cw = 13
    x0 = (W - cw * 7) // 2 + 1
    for i, d in enumerate(days):
        dx = (cw - 1 - text_width(d, G35)) // 2
        draw_text(lay, x0 + i * cw + dx, 50, d, "ink2" if i < 6 else "red1", G35, gap=1)
    lay.rect(x0, 56, cw * 7 - 1, 1, "paper0")
    # 1 December is a Friday; the 25th a Monday
    day = 1
    col = 4
    row = 0
    while day <= 31:
        x = x0 + col * cw + (3 if day < 10 else 1)
        y = 59 + row * 7
        colr = "red1" if col == 6 else "ink2"
        draw_text(lay, x, y, str(day), colr, G35, gap=1)
        if day < 25:
            # the days that are over, crossed out in pencil
            for k in range(5):
                lay.px(x - 1 + k * 2 if day >= 10 else x - 1 + k, y + k, "paper0")
        day += 1
        col += 1
        if col == 7:
            col = 0
            row += 1
    # the 24th circled
    lay.outline("ink2")
    return lay


# -- credits ---------------------------------------------------------------------------------

def credit_fonts_lines():
    """Font credits from the font generator's credits.txt (family used by the
    game | face | Debian package | licence, see file), as pairs of lines: the
    face with its package, then its licence. Generic when the file is absent."""
    path = os.path.join(HERE, "..", "fonts", "credits.txt")
    out = []
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as f:
            for raw in f:
                parts = [p.strip() for p in raw.split("|")]
                if len(parts) < 4 or raw.startswith("#"):
                    continue
                face, package, licence = parts[1], parts[2], parts[3]
                licence = licence.split(", see")[0].split(", siehe")[0].strip()
                out.append((face + " (Paket " + package + ")", licence))
    if not out:
        out = [("SIL Open Font License /", "freie Lizenzen, siehe Lizenzdateien")]
    return out


def wrap(text, font, width, draw):
    words = text.split()
    out, cur = [], ""
    for w in words:
        t = (cur + " " + w).strip()
        if draw.textlength(t, font=font) <= width or not cur:
            cur = t
        else:
            out.append(cur)
            cur = w
    if cur:
        out.append(cur)
    return out


def credits_roll():
    W, H = 240, 2400
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.fontmode = "1"                    # crisp glyphs: no grey edge pixels
    big = ImageFont.truetype(FONT_BOLD, 22)
    head = ImageFont.truetype(FONT_BOLD, 10)
    body = ImageFont.truetype(FONT, 10)
    small = ImageFont.truetype(FONT, 8)
    cream, blue, dim = rgba("text"), rgba((84, 166, 185)), rgba("moon1")
    y = 80

    def centred(text, font, col, dy):
        nonlocal y
        tw = d.textlength(text, font=font)
        d.text(((W - tw) // 2, y), text, font=font, fill=col)
        y += dy

    centred("Tolvane", big, cream, 40)
    centred("Sieben Tage im Dezember", body, dim, 70)
    sections = [
        ("Idee und Geschichte", ["das Team von Tolvane"]),
        ("Texte", ["das Team von Tolvane"]),
        ("Programmierung", ["das Team von Tolvane"]),
        ("Grafik", ["mit eigenem Code gezeichnet"]),
        ("Musik und Klänge", ["mit eigenem Code erzeugt"]),
    ]
    for title, names in sections:
        centred(title, head, blue, 16)
        for n in names:
            centred(n, body, cream, 14)
        y += 34
    centred("Schriften", head, blue, 16)
    for face, licence in credit_fonts_lines():
        for part in wrap(face, body, W - 24, d):
            centred(part, body, cream, 13)
        for part in wrap(licence, small, W - 24, d):
            centred(part, small, dim, 11)
        y += 8
    y += 6
    centred("Lizenztexte liegen dem Spiel bei.", small, dim, 11)
    y += 60
    # a small moon over a roof line closes the roll
    lay = Layer(W, H)
    lay.img = img
    lay.d = d
    lay.disc(W // 2 + 6, y + 10, 9, "moon1")
    lay.disc(W // 2 + 11, y + 6, 8, (0, 0, 0, 0))
    y += 30
    for i in range(5):
        x0 = 40 + i * 32
        lay.poly([(x0, y + 20), (x0, y + 8), (x0 + 16, y), (x0 + 32, y + 8), (x0 + 32, y + 20)], "wall1")
    lay.rect(W // 2 - 2, y + 10, 4, 5, "amber")
    y += 60
    lay.d.fontmode = "1"
    tw = d.textlength("Danke fürs Spielen.", font=body)
    d.text(((W - tw) // 2, y), "Danke fürs Spielen.", font=body, fill=cream)
    # The roll ends with the picture's rows from 5/6 of its height on in view:
    # pick the height that leaves the last line in the middle of the window.
    h = max(600, int((y + 6 - 96) * 6 / 5) + 1)
    lay.img = img.crop((0, 0, W, h))
    lay.d = ImageDraw.Draw(lay.img)
    lay.h = h
    return lay


# -- cut-scene frame ----------------------------------------------------------------------

WAKU_W, WAKU_H = 208, 144
PIC_W, PIC_H = 192, 128


def waku():
    lay = Layer(WAKU_W, WAKU_H)
    b = (WAKU_W - PIC_W) // 2
    lay.rect(0, 0, WAKU_W, WAKU_H, "ink")
    lay.rect(b, b, PIC_W, PIC_H, (0, 0, 0, 0))
    a = lay.img.load()
    for y in range(b, b + PIC_H):
        for x in range(b, b + PIC_W):
            a[x, y] = (0, 0, 0, 0)
    lay.frame(1, 1, WAKU_W - 2, WAKU_H - 2, "wall1")
    lay.frame(3, 3, WAKU_W - 6, WAKU_H - 6, "text")
    lay.frame(b - 1, b - 1, PIC_W + 2, PIC_H + 2, "wall2")
    # small corner stars
    for cx, cy in ((5, 5), (WAKU_W - 6, 5), (5, WAKU_H - 6), (WAKU_W - 6, WAKU_H - 6)):
        for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            lay.px(cx + dx, cy + dy, "text")
        lay.px(cx, cy, "moon2")
    return lay


def build(stage):
    g = os.path.join(stage, "GerAssets")
    circle_logo().save(os.path.join(g, "circleLogo.png"))
    title_logo().save(os.path.join(g, "titleLogo.png"))
    return_button().save(os.path.join(g, "returnButton.png"))
    calendar().save(os.path.join(g, "calendar.png"))
    credits_roll().save(os.path.join(g, "stuffed_roll.png"))
    waku().save(os.path.join(g, "trueend", "waku.png"))


if __name__ == "__main__":
    import sys
    build(sys.argv[1])
