"""What both shot scripts need of the headless driver: playing an input
script from a fresh save with shots of chosen frames and the sound log
read back, and cutting a rectangle out of a shot."""
import os
import shutil
import subprocess

from PIL import Image


def run(build, work, lines, frames, shots=None):
    """Plays the input script `lines` in BUILD/tolvane-headless for `frames`
    steps, with a fresh save folder under `work`. `shots` maps a step to the
    PNG file to write of the frame that step presents. Returns the sound
    log: "NAME OP" -> the steps it was heard at."""
    inp = os.path.join(work, "in.txt")
    with open(inp, "w") as f:
        f.write("\n".join(lines) + "\n")
    log = os.path.join(work, "sounds.txt")
    save = os.path.join(work, "dir")
    shutil.rmtree(save, ignore_errors=True)
    os.makedirs(save)
    cmd = [os.path.join(build, "tolvane-headless"), "--dir", save, "--input", inp,
           "--frames", str(frames), "--sound-log", log]
    for step, png in sorted((shots or {}).items()):
        cmd += ["--shot", "%d:%s" % (step, png)]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    heard = {}
    with open(log) as f:
        for line in f:
            w = line.split()
            if len(w) >= 3:
                heard.setdefault(w[1] + " " + w[2], []).append(int(w[0]))
    return heard


def crop(png, box):
    """The rectangle box (left, top, right, bottom) of a shot, in RGB."""
    return Image.open(png).convert("RGB").crop(box)
