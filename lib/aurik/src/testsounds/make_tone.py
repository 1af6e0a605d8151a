#!/usr/bin/env python3
"""Writes the audio tests' tone: 1 s of 16-bit stereo at 44100 Hz, 441 Hz at
half scale on the left and 882 Hz at quarter scale on the right. Both fit a
whole number of periods into the second, so the tone loops without a seam.
A second argument makes it that many seconds long (the second repeated)."""
import math
import struct
import sys
import wave

RATE = 44100
SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 1
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(RATE)
    frames = bytearray()
    for i in range(RATE):
        left = 0.5 * math.sin(2 * math.pi * 441 * i / RATE)
        right = 0.25 * math.sin(2 * math.pi * 882 * i / RATE)
        frames += struct.pack("<hh", round(left * 32767), round(right * 32767))
    out.writeframes(bytes(frames) * SECONDS)
