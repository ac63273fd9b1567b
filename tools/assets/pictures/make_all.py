"""Writes every picture of the asset archive under STAGE/GerAssets/.

usage: make_all.py STAGE
Everything is drawn by this folder's own code and sprite maps; the output is
the same on every run.
"""
import os
import sys
import time

import room
import furniture
import character
import neighbor
import ui
import cutscenes


def main(stage):
    g = os.path.join(stage, "GerAssets")
    for sub in ("", "neighbor", "trueend", "badend"):
        os.makedirs(os.path.join(g, sub), exist_ok=True)
    t0 = time.time()
    room.build().save(os.path.join(g, "room.png"))
    furniture.build().save(os.path.join(g, "furniture a1.png"))
    character.build().save(os.path.join(g, "character1.png"))
    neighbor.build().save(os.path.join(g, "neighbor", "0315rinjin1.png"))
    ui.build(stage)
    # drop cut-scene pictures that an earlier run wrote under names no longer used
    for folder, pics in (("trueend", cutscenes.TRUE_END), ("badend", cutscenes.BAD_END)):
        keep = {folder + name + ".png" for name, _ in pics}
        d = os.path.join(g, folder)
        for fn in os.listdir(d):
            if fn.startswith(folder) and fn.endswith(".png") and fn[len(folder):-4].isdigit() and fn not in keep:
                os.remove(os.path.join(d, fn))
    cutscenes.build(stage)
    print("pictures: written in %.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main(sys.argv[1])
