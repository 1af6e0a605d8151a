#!/usr/bin/env python3
"""Writes the audio tests' tone: 1 s of 16-bit stereo at 44100 Hz, 441 Hz at
half scale on the left and 882 Hz at quarter scale on the right. Both fit a
whole number of periods into the second, so the tone loops without a seam.
A number after the file's name makes it that many seconds long (the second
repeated).

With --blip before the file's name, 0.05 s instead: 10 ms of silence, then
the tone starting at full scale, a sudden onset the encoder meets with short
blocks. A stream that short decodes whole in a moment (the fuzz seeds)."""
import math
import struct
import sys
import wave

RATE = 44100
args = sys.argv[1:]
blip = args[0] == "--blip"
if blip:
    args = args[1:]
SECONDS = int(args[1]) if len(args) > 1 else 1
count = RATE // 20 if blip else RATE
silent = RATE // 100 if blip else 0
with wave.open(args[0], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(RATE)
    frames = bytearray()
    for i in range(count):
        scale = 0.0 if i < silent else (2.0 if blip else 1.0)
        left = 0.5 * scale * math.sin(2 * math.pi * 441 * i / RATE)
        right = 0.25 * scale * math.sin(2 * math.pi * 882 * i / RATE)
        frames += struct.pack("<hh", round(left * 32767), round(right * 32767))
    out.writeframes(bytes(frames) * SECONDS)
