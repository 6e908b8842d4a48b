#!/usr/bin/env python3
"""Writes the built-in alarm sound: two short falling beeps, 16-bit mono PCM WAV."""
import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.35):
    n = int(RATE * seconds)
    fade = int(RATE * 0.006)  # soft edges, no clicks
    out = []
    for i in range(n):
        edge = min(1.0, i / fade, (n - 1 - i) / fade)
        # a square-ish wave (fundamental plus odd harmonics) cuts through room noise
        t = 2 * math.pi * freq * i / RATE
        s = math.sin(t) + math.sin(3 * t) / 3 + math.sin(5 * t) / 5
        out.append(int(32767 * volume * edge * s / 1.5))
    return out


def silence(seconds):
    return [0] * int(RATE * seconds)


samples = tone(1400, 0.18) + silence(0.07) + tone(1050, 0.18)
path = sys.argv[1] if len(sys.argv) > 1 else "resources/sounds/alarm.wav"
with wave.open(path, "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(struct.pack("<%dh" % len(samples), *samples))
