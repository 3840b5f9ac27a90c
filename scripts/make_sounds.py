#!/usr/bin/env python3
"""Synthesise the four feedback sounds used by the drill screen.

    z0.wav, z1.wav  cheerful "right answer" sounds (rising major chimes)
    c0.wav, c1.wav  gentle "try again" sounds (soft low falling tones)

Usage: make_sounds.py [OUTPUT_DIR]      (default: ../sound next to this script)

Every tone is a sum of a few harmonics that die away exponentially, like a
marimba bar or a small bell, so nothing sounds harsh.  Each note starts with a
few milliseconds of attack and every file ends with a fade-out, so there are no
clicks.  All files are normalised to the same peak level (about -6 dBFS).
The output is fully deterministic: no randomness, no time stamps.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050
PEAK = 10 ** (-6.0 / 20.0)  # -6 dBFS as a fraction of full scale
MIN_SECONDS = 0.3
MAX_SECONDS = 0.7


def note_hz(name):
    """Frequency of a note such as 'C5' or 'F#4' (equal temperament, A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis += 1
        rest = rest[1:]
    elif rest[0] == "b":
        semis -= 1
        rest = rest[1:]
    semis += 12 * (int(rest) - 4)
    return 440.0 * 2.0 ** (semis / 12.0)


# (harmonic number, relative amplitude, decay rate in 1/s)
MARIMBA = ((1.0, 1.0, 7.0), (2.0, 0.30, 14.0), (3.0, 0.12, 22.0), (4.0, 0.18, 30.0))
BELL = ((1.0, 1.0, 5.0), (2.0, 0.50, 9.0), (3.0, 0.22, 14.0), (4.2, 0.10, 24.0), (5.4, 0.05, 32.0))
MELLOW = ((1.0, 1.0, 5.0), (2.0, 0.18, 11.0), (3.0, 0.05, 18.0))


def add_tone(buf, start, length, freq, gain, partials, attack=0.004, glide_to=None):
    """Mix one decaying tone into buf (a list of floats).

    start/length/attack are in seconds.  With glide_to the pitch slides
    exponentially from freq to glide_to over the length of the tone.
    """
    first = int(round(start * RATE))
    count = int(round(length * RATE))
    attack_n = max(1, int(attack * RATE))
    phase = 0.0
    for i in range(count):
        t = i / RATE
        if glide_to is None:
            f = freq
        else:
            f = freq * (glide_to / freq) ** (i / count)
        phase += 2.0 * math.pi * f / RATE
        env = 1.0 if i >= attack_n else 0.5 - 0.5 * math.cos(math.pi * i / attack_n)
        s = 0.0
        for mult, amp, decay in partials:
            s += amp * math.exp(-decay * t) * math.sin(mult * phase)
        idx = first + i
        if idx < len(buf):
            buf[idx] += gain * env * s


def finish(buf, fade_out=0.04):
    """Fade the tail to silence and normalise to the target peak."""
    n = len(buf)
    fade_n = int(fade_out * RATE)
    for i in range(fade_n):
        k = n - fade_n + i
        buf[k] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / fade_n)
    top = max(abs(v) for v in buf)
    return [v * PEAK / top for v in buf]


def sound_z0():
    """Quick rising C-major arpeggio on a marimba: C5 E5 G5 C6."""
    buf = [0.0] * int(0.56 * RATE)
    for k, name in enumerate(("C5", "E5", "G5", "C6")):
        start = 0.07 * k
        add_tone(buf, start, 0.56 - start, note_hz(name), 0.8 + 0.1 * k, MARIMBA)
    return finish(buf)


def sound_z1():
    """Bright bell chime: G5 then a ringing C6 + E6 major third on top."""
    buf = [0.0] * int(0.62 * RATE)
    add_tone(buf, 0.0, 0.62, note_hz("G5"), 0.8, BELL)
    add_tone(buf, 0.11, 0.51, note_hz("C6"), 0.9, BELL)
    add_tone(buf, 0.11, 0.51, note_hz("E6"), 0.55, BELL)
    add_tone(buf, 0.20, 0.42, note_hz("G6"), 0.25, BELL)
    return finish(buf, fade_out=0.06)


def sound_c0():
    """Soft falling minor third, G4 to E4, with a slow mellow attack."""
    buf = [0.0] * int(0.55 * RATE)
    add_tone(buf, 0.0, 0.55, note_hz("G4"), 0.9, MELLOW, attack=0.02)
    add_tone(buf, 0.17, 0.38, note_hz("E4"), 1.0, MELLOW, attack=0.02)
    return finish(buf, fade_out=0.08)


def sound_c1():
    """Low soft "boop" whose pitch sinks a minor third (D4 down to B3)."""
    buf = [0.0] * int(0.45 * RATE)
    add_tone(buf, 0.0, 0.45, note_hz("D4"), 1.0, MELLOW, attack=0.03, glide_to=note_hz("B3"))
    return finish(buf, fade_out=0.12)


SOUNDS = {"z0": sound_z0, "z1": sound_z1, "c0": sound_c0, "c1": sound_c1}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def check_wav(path):
    """Re-read a written file and assert its format, length and levels."""
    with open(path, "rb") as f:
        head = f.read(36)
    assert head[0:4] == b"RIFF" and head[8:12] == b"WAVE", path
    assert head[12:16] == b"fmt ", path
    fmt_tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", head[20:36])
    assert (fmt_tag, channels, rate, bits) == (1, 1, RATE, 16), path
    assert struct.unpack("<I", head[4:8])[0] + 8 == os.path.getsize(path), path

    with wave.open(path, "rb") as w:
        n = w.getnframes()
        data = w.readframes(n)
    seconds = n / RATE
    assert MIN_SECONDS <= seconds <= MAX_SECONDS, (path, seconds)
    samples = struct.unpack("<%dh" % n, data)
    peak = max(abs(s) for s in samples) / 32768.0
    peak_db = 20 * math.log10(peak)
    assert -6.5 <= peak_db <= -5.5, (path, peak_db)
    # starts and ends at (near) silence, so playback does not click
    edge = int(0.001 * RATE)
    assert abs(samples[0]) < 0.005 * 32768 and abs(samples[-1]) < 0.005 * 32768, path
    assert max(abs(s) for s in samples[:edge]) < 0.15 * 32768, path
    assert max(abs(s) for s in samples[-edge:]) < 0.01 * 32768, path
    return seconds, peak_db


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.normpath(os.path.join(here, "..", "sound"))
    os.makedirs(out_dir, exist_ok=True)
    written = {}
    for name, make in SOUNDS.items():
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, make())
        seconds, peak_db = check_wav(path)
        with open(path, "rb") as f:
            written[name] = f.read()
        print("%s  %.3f s  peak %.1f dBFS  %d bytes" % (path, seconds, peak_db, len(written[name])))
    # the two variants of each kind must really differ
    assert written["z0"] != written["z1"] and written["c0"] != written["c1"]


if __name__ == "__main__":
    main(sys.argv)
