"""Writes every sound file of the archive under the stage folder. Each file
is rendered from its source, normalised below full scale and written as WAV
or encoded to MP3 with lame; results are cached by a hash of their sources,
so an unchanged sound is only copied, and an unchanged file is not touched.

Usage: make_sounds.py STAGE CACHE"""

import hashlib
import importlib
import os
import shutil
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sounds  # noqa: E402

FORMAT_VERSION = "1"   # bump to re-render everything after a change outside the sources
PEAK = 0.89            # target peak, about -1 dBFS, leaving room for the MP3 decoder's overshoot
SHARED_SOURCES = ["synth.py", "score.py", "make_sounds.py"]


def lame_version():
    """The encoder's version line, part of every MP3's hash."""
    out = subprocess.run(["lame", "--version"], capture_output=True, text=True).stdout
    return out.splitlines()[0] if out else "lame"


def source_hash(entry, encoder):
    """A hash of everything that decides the bytes of one file."""
    h = hashlib.sha256()
    h.update(FORMAT_VERSION.encode())
    h.update(repr(entry).encode())
    h.update(encoder.encode())
    for name in SHARED_SOURCES + [entry.source + ".py"]:
        with open(os.path.join(HERE, name), "rb") as f:
            h.update(name.encode())
            h.update(f.read())
    return h.hexdigest()[:20]


def write_wav(path, x):
    """Writes the stereo float samples x as a 44.1 kHz 16-bit PCM WAV file."""
    import synth
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(synth.SR)
        w.writeframes(synth.to_pcm16(x))


def render_to(entry, out_path):
    """Renders one entry and writes its file (WAV or MP3) to out_path."""
    import synth
    module = importlib.import_module(entry.source)
    x = getattr(module, entry.func)()
    x = synth.normalise(x, PEAK)
    tmp_dir = os.path.dirname(out_path)
    fd, tmp = tempfile.mkstemp(dir=tmp_dir, suffix=".part")
    os.close(fd)
    try:
        if entry.path.endswith(".wav"):
            write_wav(tmp, x)
        else:
            fd, wav_tmp = tempfile.mkstemp(dir=tmp_dir, suffix=".wav")
            os.close(fd)
            try:
                write_wav(wav_tmp, x)
                # constant bit rate, 44.1 kHz kept, joint stereo; the encoder's
                # info tag lets the decoder drop its delay and padding exactly
                subprocess.run(["lame", "--quiet", "--noreplaygain", "-q", "2", "-m", "j",
                                "-b", str(entry.kbps), "--resample", "44.1", wav_tmp, tmp], check=True)
            finally:
                os.remove(wav_tmp)
        os.replace(tmp, out_path)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    return entry.name


def same_file(a, b):
    """True when both files exist with equal bytes."""
    if not (os.path.exists(a) and os.path.exists(b)) or os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def main(argv):
    stage, cache = argv[1], argv[2]
    os.makedirs(cache, exist_ok=True)
    encoder = lame_version()
    jobs = []
    cached = {}
    for e in sounds.TABLE:
        ext = os.path.splitext(e.path)[1]
        key = f"{e.name}-{source_hash(e, encoder)}{ext}"
        cached[e.name] = os.path.join(cache, key)
        if not os.path.exists(cached[e.name]):
            jobs.append(e)
        # forget older renders of the same file
        for old in os.listdir(cache):
            if old.startswith(e.name + "-") and old != key and not old.endswith(".part"):
                os.remove(os.path.join(cache, old))
    if jobs:
        print(f"sounds: rendering {', '.join(e.name for e in jobs)}", flush=True)
        workers = max(1, min(len(jobs), os.cpu_count() or 1, 4))
        with ProcessPoolExecutor(workers) as pool:
            list(pool.map(render_to, jobs, [cached[e.name] for e in jobs]))
    for e in sounds.TABLE:
        dst = os.path.join(stage, e.path)
        if not same_file(cached[e.name], dst):
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(cached[e.name], dst)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
