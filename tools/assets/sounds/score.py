"""A tiny text notation for the game's music, so that the scores stay readable
and editable. A line is a sequence of tokens "pitch:beats" ("e5:1.5"), a
chord "c4+e4+g4:4", a rest "r:2", optionally with a velocity "a4:1@0.5";
bar lines "|" only help the eye and are checked against the metre."""

from synth import note_freq


def parse(line, beats_per_bar=None, vel=0.7):
    """Parses a voice into a list of (start_beat, beats, [Hz], velocity)."""
    events = []
    beat = 0.0
    bar_start = 0.0
    for tok in line.replace("|", " | ").split():
        if tok == "|":
            if beats_per_bar is not None and abs((beat - bar_start) - beats_per_bar) > 1e-6:
                raise ValueError(f"bar of {beat - bar_start} beats before beat {beat}: {line[:40]}")
            bar_start = beat
            continue
        v = vel
        if "@" in tok:
            tok, vs = tok.split("@")
            v = float(vs)
        pitch, dur = tok.split(":")
        beats = float(eval(dur, {"__builtins__": {}}))  # allows "1/3"
        if pitch != "r":
            events.append((beat, beats, [note_freq(p) for p in pitch.split("+")], v))
        beat += beats
    return events


def length_beats(line):
    """Total length of a voice in beats."""
    total = 0.0
    for tok in line.replace("|", " | ").split():
        if tok == "|":
            continue
        tok = tok.split("@")[0]
        total += float(eval(tok.split(":")[1], {"__builtins__": {}}))
    return total


def chords(text):
    """Parses "f2 c3 g3 a3 e4 / e2 b2 ..." into a list of voicings in Hz."""
    return [[note_freq(p) for p in c.split()] for c in text.split("/")]
