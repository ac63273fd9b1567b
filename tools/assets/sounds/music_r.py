"""The credits music: the title's moonlit tune turned to C major and morning,
76 beats a minute. Piano, celesta, a warm pad and bass play five bars that
reach home on the sixth, a held chord that rings out and fades to silence;
about 21 seconds, played once. The final chord falls at about 16 s, where
the credits roll ends and the music is faded out."""

import score
import synth

BPM = 76
BAR = 4
LOOP = False
TAIL = 2.2          # seconds after the last bar for the ring to die away

# one or two chords a bar (two share the bar's four beats)
CHORDS = [score.chords(bar) for bar in (
    "f2 c3 g3 a3 e4",
    "g2 d3 g3 b3 d4",
    "e2 b2 d3 g3 b3 / a1 e2 g2 c3 e3",
    "d2 a2 c3 f3 a3 / g2 d3 f3 g3 b3",
    "f2 c3 e3 a3 c4 / g2 d3 f3 b3 d4",
    "c2 g2 d3 e3 g3",
)]

MELODY = (
    "e5:1.5 g5:0.5 a5:2 | b5:1.5 a5:0.5 g5:2 | g5:1 e5:1 c5:1 e5:1 |"
    "a5:1.5 g5:0.5 f5:1 d5:1 | c5:1 e5:1 a5:1 b5:1 | c6:4 |"
)

ARPEGGIO = [1, 2, 3, 4, 3, 2, 3, 4]


def render():
    beat = 60.0 / BPM
    bars = len(CHORDS)
    mix = synth.Mix(bars * BAR * beat + TAIL, LOOP, seed=67)
    mix.bus("bell", gain=0.50, rev=0.45, dly=0.25)
    mix.bus("piano", gain=0.36, rev=0.4)
    mix.bus("pad", gain=0.15, rev=0.45)
    mix.bus("bass", gain=0.28, rev=0.15)
    r = mix.rng

    for b, bar in enumerate(CHORDS):
        last = b == bars - 1
        span = BAR / len(bar)          # beats per chord
        for c, chord in enumerate(bar):
            t0 = (b * BAR + c * span) * beat
            if last:
                # the final chord, rolled upwards and held
                for i, f in enumerate(chord):
                    mix.add("piano", t0 + 0.06 * i, synth.piano(f, BAR * beat, 0.5), pan=-0.3 + 0.15 * i)
            else:
                for i in range(int(span * 2)):
                    idx = ARPEGGIO[(i + c * 4) % len(ARPEGGIO)]
                    vel = 0.45 + 0.12 * (i % 4 == 0) + r.uniform(-0.04, 0.04)
                    t = t0 + i * beat / 2 + r.uniform(0, 0.012)
                    mix.add("piano", t, synth.piano(chord[idx], beat * 1.5, vel), pan=-0.35 + 0.1 * (i % 3))
            hold = span * beat + (TAIL * 0.6 if last else 1.4)
            n = int(hold * synth.SR)
            env = synth.ramp_env(n, 0.9, hold - 0.9 if last else 1.4)
            for k, f in enumerate(chord[2:]):
                mix.add("pad", t0, synth.pad_tone(f, n, r, cutoff=1000.0) * env, pan=(-0.6, 0.0, 0.6)[k])
            mix.add("bass", t0, synth.bass(chord[0], span * beat * (1.2 if last else 0.95), 0.65))

    for start, beats, freqs, vel in score.parse(MELODY, BAR):
        for f in freqs:
            mix.add("bell", start * beat, synth.bell(f, beats * beat, vel, length=4.0), pan=0.2)

    ir = synth.reverb_ir(2.8, 2.3, r, damp_hz=5000.0, predelay=0.025)
    out = mix.render(ir, echo_s=beat * 0.75, echo_fb=0.35, echo_repeats=4)
    # a long, even fade over the ring, reaching exact silence at the end
    return synth.fade_edges(out, fade_in=0.005, fade_out=TAIL + 1.0)
