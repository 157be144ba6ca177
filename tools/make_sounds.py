#!/usr/bin/env python3
"""Synthesise Tessarin's sound effects into data/sfx/ as 16-bit mono 22050 Hz WAV files.

Standard library only, and every sound draws from its own fixed-seed random generator,
so running the script again rewrites byte-identical files.

    python3 tools/make_sounds.py [OUTPUT_DIR]
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 10 ** (-3 / 20)  # every sound is normalised to -3 dBFS
END_FADE = 0.015  # seconds of fade-out so no sound ends on a click
START_RAMP = 0.001


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


NOTE_RELEASE = 0.004  # every mixed piece ends on a short fade, so a cut-off tail never clicks


def mix_into(buf, src, at_seconds=0.0, gain=1.0, wrap=False):
    """Add src into buf starting at at_seconds; with wrap, the tail folds back to the start."""
    start = int(round(at_seconds * RATE))
    n = len(buf)
    release = min(len(src), int(NOTE_RELEASE * RATE))
    fade_from = len(src) - release
    for i, v in enumerate(src):
        j = start + i
        if wrap:
            j %= n
        elif j >= n:
            break
        g = gain
        if i >= fade_from:
            g *= 0.5 + 0.5 * math.cos(math.pi * (i - fade_from + 1) / release)
        buf[j] += v * g


def mode(freq, tau, seconds, phase=0.0, glide=0.0):
    """A damped sine: one resonant mode of a struck object. glide bends the pitch by that
    fraction over the first tau seconds."""
    out = []
    ph = phase
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq * (1.0 - glide * (1.0 - math.exp(-t / tau)))
        ph += 2 * math.pi * f / RATE
        out.append(math.sin(ph) * math.exp(-t / tau))
    return out


def noise(rng, seconds, tau):
    """White noise with an exponential decay."""
    return [rng.uniform(-1, 1) * math.exp(-(i / RATE) / tau) for i in range(int(seconds * RATE))]


def one_pole_lowpass(x, cutoff):
    a = math.exp(-2 * math.pi * cutoff / RATE)
    y, out = 0.0, []
    for v in x:
        y = (1 - a) * v + a * y
        out.append(y)
    return out


def one_pole_highpass(x, cutoff):
    low = one_pole_lowpass(x, cutoff)
    return [v - lv for v, lv in zip(x, low)]


def bandpass(x, centre, q):
    """RBJ biquad band-pass (constant 0 dB peak gain)."""
    w = 2 * math.pi * centre / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    b0, b2, a1, a2 = b0 / a0, b2 / a0, a1 / a0, a2 / a0
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for v in x:
        y = b0 * v + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, y
        out.append(y)
    return out


def tone(freq, seconds, attack, tau, harmonics=((1, 1.0),), vibrato=0.0):
    """A pitched note: additive harmonics, linear attack, exponential decay."""
    out = []
    ph = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 6 * t) * min(1.0, t / 0.1))
        ph += 2 * math.pi * f / RATE
        env = min(1.0, t / attack) * math.exp(-t / tau)
        out.append(env * sum(a * math.sin(k * ph) for k, a in harmonics))
    return out


def finish(buf, loop=False, tail=END_FADE):
    """Remove DC, shape the ends and normalise to the target peak. A ringing sound gets a
    longer tail so it dies away instead of being cut."""
    mean = sum(buf) / len(buf)
    buf = [v - mean for v in buf]
    if not loop:
        buf = one_pole_highpass(buf, 20)
        ramp = int(START_RAMP * RATE)
        fade = int(tail * RATE)
        for i in range(ramp):
            buf[i] *= i / ramp
        for i in range(fade):
            buf[-1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fade)
    peak = max(abs(v) for v in buf)
    return [v * PEAK / peak for v in buf]


def write_wav(path, buf):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in buf)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


# --- the sounds ---------------------------------------------------------------------------


def wood_hit(seed, f0):
    """A dry knock: a few quickly damped wooden modes over a short noise tick."""
    rng = random.Random(seed)
    dur = 0.16
    buf = silence(dur)
    for ratio, gain, tau in ((1.0, 1.0, 0.035), (2.31, 0.5, 0.02), (3.93, 0.25, 0.012)):
        mix_into(buf, mode(f0 * ratio * rng.uniform(0.98, 1.02), tau, dur), gain=gain)
    mix_into(buf, mode(f0 * 0.5, 0.03, dur), gain=0.5)  # body thump
    tick = bandpass(noise(rng, 0.02, 0.003), 2500, 0.8)
    mix_into(buf, tick, gain=1.2)
    return finish(buf)


def wood_break(seed, f0):
    """A sharp crack, a low thump and a spray of decaying splinter crackles."""
    rng = random.Random(seed)
    dur = 0.42
    buf = silence(dur)
    crack = bandpass(noise(rng, 0.05, 0.008), 1800, 0.6)
    mix_into(buf, crack, gain=2.0)
    mix_into(buf, mode(f0, 0.05, 0.2, glide=0.3), gain=0.8)
    mix_into(buf, mode(f0 * 2.7, 0.03, 0.15), gain=0.3)
    t = 0.01
    while t < dur - 0.05:
        amp = math.exp(-t / 0.1)
        grain = bandpass(noise(rng, 0.012, 0.002), rng.uniform(900, 3200), 3.0)
        mix_into(buf, grain, at_seconds=t, gain=1.6 * amp * rng.uniform(0.4, 1.0))
        t += rng.uniform(0.004, 0.02) + t * 0.08
    creak = bandpass(noise(rng, dur, 0.1), 700, 3.0)
    mix_into(buf, creak, gain=0.4)
    return finish(one_pole_lowpass(buf, 5000))


def metal_hit(seed, f0):
    """A dull clang: inharmonic plate modes, the high ones dying first, with a faint beat."""
    rng = random.Random(seed)
    dur = 0.5
    buf = silence(dur)
    partials = ((1.0, 1.0, 0.25), (1.0 * 1.012, 0.5, 0.25), (2.32, 0.6, 0.16),
                (3.76, 0.35, 0.1), (5.1, 0.2, 0.06), (6.9, 0.12, 0.04))
    for ratio, gain, tau in partials:
        mix_into(buf, mode(f0 * ratio, tau, dur, phase=rng.uniform(0, 6.28)), gain=gain)
    thud = one_pole_lowpass(noise(rng, 0.06, 0.01), 900)
    mix_into(buf, thud, gain=3.0)
    buf = one_pole_lowpass(buf, 3500)  # dull, not bright
    return finish(buf, tail=0.12)


def metal_break(seed, f0):
    """A shattering clang: a bright strike, a noise burst and scattered high tinkles."""
    rng = random.Random(seed)
    dur = 0.6
    buf = silence(dur)
    for ratio, gain, tau in ((1.0, 1.0, 0.2), (2.32, 0.7, 0.14), (3.76, 0.5, 0.1),
                             (5.1, 0.4, 0.07), (7.3, 0.3, 0.05)):
        mix_into(buf, mode(f0 * ratio, tau, dur, phase=rng.uniform(0, 6.28)), gain=gain)
    burst = one_pole_highpass(noise(rng, 0.2, 0.04), 1500)
    mix_into(buf, burst, gain=1.5)
    for _ in range(26):
        at = rng.uniform(0.02, 0.4)
        ping = mode(rng.uniform(2200, 6000), rng.uniform(0.01, 0.04), 0.12)
        mix_into(buf, ping, at_seconds=at, gain=0.35 * math.exp(-at / 0.2))
    return finish(buf)


BRIGHT = ((1, 1.0), (2, 0.35), (3, 0.2), (4, 0.08))
BELL = ((1, 1.0), (2, 0.5), (3, 0.12), (4.2, 0.18))


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def bonus_start():
    """A rising major arpeggio ending on a shimmering top note."""
    buf = silence(0.6)
    notes = (72, 76, 79, 84)
    for k, n in enumerate(notes):
        last = k == len(notes) - 1
        note = tone(midi(n), 0.6 - 0.07 * k, 0.004, 0.25 if last else 0.08,
                    BRIGHT, vibrato=0.006 if last else 0.0)
        mix_into(buf, note, at_seconds=0.07 * k, gain=1.0 if last else 0.8)
        mix_into(buf, tone(midi(n - 12), 0.2, 0.004, 0.06), at_seconds=0.07 * k, gain=0.3)
    return finish(buf, tail=0.15)


def kick():
    """A soft drum thump whose pitch falls from 115 Hz to 55 Hz."""
    out = []
    for i in range(int(0.25 * RATE)):
        t = i / RATE
        phase = 2 * math.pi * (55 * t + 60 * 0.03 * (1 - math.exp(-t / 0.03)))
        out.append(math.sin(phase) * math.exp(-t / 0.09))
    return out


def bonus_loop():
    """Two seconds at 120 bpm: kick on the beats, hats on the off-beats and a plucked
    pentatonic line. Tails wrap round, so the loop joins without a seam."""
    rng = random.Random(8)
    dur = 2.0
    buf = silence(dur)
    beat = 0.5
    for b in range(4):
        mix_into(buf, kick(), at_seconds=b * beat, gain=1.0, wrap=True)
        hat = one_pole_highpass(noise(rng, 0.05, 0.012), 5000)
        mix_into(buf, hat, at_seconds=b * beat + beat / 2, gain=0.5, wrap=True)
        small = one_pole_highpass(noise(rng, 0.03, 0.006), 6000)
        mix_into(buf, small, at_seconds=b * beat + beat * 0.75, gain=0.25, wrap=True)
    line = (69, 72, 74, 76, 79, 76, 74, 72, 69, 72, 74, 79, 81, 79, 76, 74)
    step = dur / len(line)
    for k, n in enumerate(line):
        pluck = tone(midi(n), 0.3, 0.003, 0.07, BRIGHT)
        mix_into(buf, pluck, at_seconds=k * step, gain=0.45, wrap=True)
    for k, n in enumerate((45, 45, 48, 43)):
        bass = tone(midi(n), 0.45, 0.005, 0.18, ((1, 1.0), (2, 0.3)))
        mix_into(buf, bass, at_seconds=k * beat, gain=0.55, wrap=True)
    return finish(buf, loop=True)


def bonus_end():
    """A falling chime of bell-like tones."""
    buf = silence(0.6)
    for k, n in enumerate((91, 88, 84, 79)):
        last = k == 3
        bell = tone(midi(n), 0.6 - 0.08 * k, 0.002, 0.2 if last else 0.12, BELL)
        mix_into(buf, bell, at_seconds=0.08 * k, gain=1.0 if last else 0.7)
    return finish(buf, tail=0.15)


def button_click():
    """A short, soft tick."""
    rng = random.Random(21)
    buf = silence(0.1)
    mix_into(buf, mode(1800, 0.006, 0.05), gain=1.0)
    mix_into(buf, mode(900, 0.01, 0.06), gain=0.4)
    mix_into(buf, bandpass(noise(rng, 0.01, 0.002), 4000, 1.0), gain=0.8)
    return finish(buf)


def coin():
    """The classic bright two-note coin: a short B, then a ringing E a fourth above."""
    buf = silence(0.36)
    mix_into(buf, tone(midi(83), 0.08, 0.002, 0.2, BRIGHT), gain=0.8)
    mix_into(buf, tone(midi(88), 0.28, 0.002, 0.09, BRIGHT), at_seconds=0.07, gain=1.0)
    return finish(buf)


def game_over():
    """A descending gong: low inharmonic partials in beating pairs, bending downwards."""
    rng = random.Random(34)
    dur = 1.2
    buf = silence(dur)
    f0 = 130.0
    for ratio, gain, tau in ((1.0, 1.0, 0.6), (1.007, 0.7, 0.6), (1.49, 0.6, 0.45),
                             (2.02, 0.5, 0.35), (2.44, 0.4, 0.3), (3.1, 0.25, 0.2),
                             (4.3, 0.12, 0.12)):
        mix_into(buf, mode(f0 * ratio, tau, dur, phase=rng.uniform(0, 6.28)), gain=gain)
    # The whole gong sinks in pitch: resample it along a slowing read head.
    bent = []
    pos = 0.0
    for i in range(len(buf)):
        j = int(pos)
        if j + 1 >= len(buf):
            bent.append(0.0)
            continue
        frac = pos - j
        bent.append(buf[j] * (1 - frac) + buf[j + 1] * frac)
        pos += 1.0 - 0.18 * (i / len(buf))
    mallet = one_pole_lowpass(noise(rng, 0.08, 0.015), 600)
    mix_into(bent, mallet, gain=2.0)
    bent = one_pole_lowpass(bent, 2500)
    return finish(bent, tail=0.4)


SOUNDS = {
    "wood_hit_1": lambda: wood_hit(1, 360),
    "wood_hit_2": lambda: wood_hit(2, 410),
    "wood_hit_3": lambda: wood_hit(3, 320),
    "wood_break_1": lambda: wood_break(4, 150),
    "wood_break_2": lambda: wood_break(5, 125),
    "metal_hit_1": lambda: metal_hit(6, 330),
    "metal_hit_2": lambda: metal_hit(7, 290),
    "metal_break_1": lambda: metal_break(9, 420),
    "metal_break_2": lambda: metal_break(10, 370),
    "bonus_start": bonus_start,
    "bonus_loop": bonus_loop,
    "bonus_end": bonus_end,
    "button_click": button_click,
    "coin": coin,
    "game_over": game_over,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "sfx")
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for name, make in SOUNDS.items():
        path = os.path.join(out_dir, name + ".wav")
        buf = make()
        write_wav(path, buf)
        size = os.path.getsize(path)
        total += size
        print(f"{name}.wav  {len(buf) / RATE:.2f} s  {size} bytes")
    print(f"total {total} bytes")


if __name__ == "__main__":
    main()
