"""Checks the generated sounds the way the game will hear them: each staged
file is decoded (MP3 through `lame --decode`, which drops the encoder's delay
and padding as the game's decoder does), then its format, length, peak and,
for the looped tracks, the seam between 0.01 s before the end and the start
are measured. With --png DIR it also draws a waveform and spectrogram of each.

Usage: check.py STAGE [--png DIR]"""

import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

import sounds


def read_wav(path):
    """(rate, channels, sample width, float samples as channels x n) of a WAV file."""
    with wave.open(path, "rb") as w:
        rate, ch, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = np.frombuffer(w.readframes(w.getnframes()), "<i2").astype(np.float64) / 32768.0
    return rate, ch, width, data.reshape(-1, ch).T


def decode(path):
    """Decodes a staged file to (rate, channels, width, samples)."""
    if path.endswith(".wav"):
        return read_wav(path)
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "d.wav")
        subprocess.run(["lame", "--quiet", "--decode", path, out], check=True)
        return read_wav(out)


def seam_report(x, rate):
    """How the loop from 0.01 s before the end back to 0 joins, for the worse
    channel: the step across the seam, the 99.9th percentile of steps between
    neighbouring samples elsewhere (both as fractions of full scale), and how
    far the audio after the seam differs from the audio the file itself has
    after that point (relative RMS; near 0 when the end flows into the start)."""
    end = x.shape[1] - int(round(0.01 * rate))
    jump = float(np.max(np.abs(x[:, 0] - x[:, end - 1])))
    typical = float(np.percentile(np.abs(np.diff(x, axis=1)), 99.9))
    tail = x[:, end:]
    head = x[:, :tail.shape[1]]
    mismatch = float(np.sqrt(np.mean((tail - head) ** 2)) / (np.sqrt(np.mean(head ** 2)) + 1e-9))
    return jump, typical, mismatch


def draw_seam(x, rate, path, title):
    """The last 20 ms before the seam and the first 20 ms after it, joined as
    the loop plays them; a red line marks the seam."""
    from PIL import Image, ImageDraw
    end = x.shape[1] - int(round(0.01 * rate))
    k = int(0.02 * rate)
    joined = np.concatenate([x[:, end - k:end], x[:, :k]], axis=1)
    width, h = 2 * k, 200
    img = Image.new("RGB", (width, h * 2 + 16), (12, 14, 20))
    d = ImageDraw.Draw(img)
    d.text((4, 2), title, fill=(220, 220, 220))
    scale = 0.9 / (np.max(np.abs(joined)) + 1e-9)
    for c in range(2):
        mid = 16 + h * c + h // 2
        pts = [(i, mid - joined[c, i] * scale * h / 2) for i in range(width)]
        d.line(pts, fill=(120, 200, 255))
    d.line([(k, 16), (k, 16 + 2 * h)], fill=(255, 60, 60))
    img.save(path)


def draw_png(x, rate, path, title):
    """A waveform (top) and log-frequency spectrogram (bottom) of x."""
    from PIL import Image, ImageDraw
    width, wave_h, spec_h = 1000, 120, 260
    img = Image.new("RGB", (width, wave_h + spec_h + 20), (12, 14, 20))
    d = ImageDraw.Draw(img)
    d.text((4, 2), title, fill=(220, 220, 220))
    mono = x.mean(axis=0)
    n = len(mono)
    cols = np.array_split(np.arange(n), width)
    mid = 20 + wave_h // 2
    for i, c in enumerate(cols):
        if len(c) == 0:
            continue
        seg = mono[c]
        lo, hi = seg.min(), seg.max()
        d.line([(i, mid - hi * wave_h / 2), (i, mid - lo * wave_h / 2)], fill=(120, 200, 255))
    # spectrogram
    win = 2048
    hop = max(1, (n - win) // width)
    freqs = np.fft.rfftfreq(win, 1.0 / rate)
    edges = np.geomspace(40, 16000, spec_h + 1)
    spec = np.zeros((spec_h, width))
    w = np.hanning(win)
    for i in range(width):
        s = i * hop
        seg = mono[s:s + win]
        if len(seg) < win:
            seg = np.pad(seg, (0, win - len(seg)))
        mag = np.abs(np.fft.rfft(seg * w))
        idx = np.searchsorted(freqs, edges)
        for j in range(spec_h):
            a, b = idx[j], max(idx[j] + 1, idx[j + 1])
            spec[spec_h - 1 - j, i] = mag[a:b].max()
    db = 20 * np.log10(spec + 1e-9)
    db = np.clip((db - (db.max() - 80)) / 80, 0, 1)
    rgb = np.stack([db ** 0.8 * 255, db ** 1.6 * 220, (1 - db) * db * 4 * 180], axis=-1).astype(np.uint8)
    img.paste(Image.fromarray(rgb), (0, wave_h + 20))
    img.save(path)


def main(argv):
    stage = argv[1]
    png = argv[argv.index("--png") + 1] if "--png" in argv else None
    if png:
        os.makedirs(png, exist_ok=True)
    ok = True
    for s in sounds.TABLE:
        path = os.path.join(stage, s.path)
        rate, ch, width, x = decode(path)
        length = x.shape[1] / rate
        peak = float(np.max(np.abs(x)))
        problems = []
        if (rate, ch, width) != (44100, 2, 2):
            problems.append(f"format {rate} Hz x{ch} {8 * width}-bit")
        if peak >= 0.999:
            problems.append(f"peak {peak:.3f}")
        lo, hi = s.length_range
        if not lo <= length <= hi:
            problems.append(f"length {length:.2f} s not in {lo}..{hi}")
        line = f"{s.name:14s} {length:6.2f} s  peak {peak:.3f}  {os.path.getsize(path) // 1024:5d} KiB"
        if s.loop:
            jump, typical, mismatch = seam_report(x, rate)
            line += f"  seam step {jump:.4f} (typical {typical:.4f}) mismatch {mismatch:.3f}"
            if jump > max(typical, 0.002) or mismatch > 0.35:
                problems.append("loop seam")
            if png:
                draw_seam(x, rate, os.path.join(png, s.name + "-seam.png"), f"{s.name} seam")
        else:
            tail = float(np.max(np.abs(x[:, -int(0.005 * rate):])))
            line += f"  end {tail:.4f}"
            if tail > 0.01:
                problems.append("does not end cleanly")
        print(line + ("  <- " + ", ".join(problems) if problems else ""))
        ok &= not problems
        if png:
            draw_png(x, rate, os.path.join(png, s.name + ".png"), f"{s.name}  {s.path}  {length:.2f} s")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
