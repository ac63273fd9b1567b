"""Renders the built fonts at the sizes the game uses into one PNG, shown
at twice its size, to look at them: each face alone, and the note of the
third tip's title laid over the main face as the tips list draws it.

Usage: sample.py FONT_DIR OUT.png
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

from build_fonts import BILEVEL_UP_TO  # the font files ask for whole pixels up to this size

TEXT = "Lieber Bruder, heute war es still. Äpfel, Öfen, Übermut, süß – „ja“ … × ♪ 29.Dezember Log"
TITLE = "2 „    Arisas Zeit der Zufälligkeit – Sendung des 30. Dezember“"
FACES = ["GEMELLI_.ttf", "YomogiFont.ttf", "GenShinGothic-Normal.ttf"]
BG, FG = (10, 25, 44), (237, 226, 209)


def mode_for(draw, size):
    """Draws bi-level at the sizes the font files ask for it, as the game does."""
    draw.fontmode = "1" if size <= BILEVEL_UP_TO else "L"


def main():
    font_dir, out = sys.argv[1], sys.argv[2]
    rows = [(face, size) for face in FACES for size in (7, 10, 11, 15)]
    width, height = 760, sum(s * 2 + 6 for _, s in rows) + 2 * 40 + 10
    img = Image.new("RGB", (width, height), BG)
    draw = ImageDraw.Draw(img)
    y = 5
    for face, size in rows:
        font = ImageFont.truetype(os.path.join(font_dir, face), size)
        mode_for(draw, size)
        draw.text((5, y), f"{size:2d} {TEXT}", font=font, fill=FG)
        y += size * 2 + 6
    # The tips list: the title in the main face and "   ♪" in the accent face
    # at the same point, at both window scales (11 / 10 and 7 / 6 pixels).
    for text_size, accent_size in ((11, 10), (7, 6)):
        main = ImageFont.truetype(os.path.join(font_dir, FACES[0]), text_size)
        accent = ImageFont.truetype(os.path.join(font_dir, FACES[1]), accent_size)
        mode_for(draw, text_size)
        draw.text((5, y), TITLE, font=main, fill=FG)
        mode_for(draw, accent_size)
        draw.text((5, y), "   ♪", font=accent, fill=(84, 166, 185))
        y += 40
    img.resize((width * 2, height * 2), Image.NEAREST).save(out)


if __name__ == "__main__":
    main()
