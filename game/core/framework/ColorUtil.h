#pragma once
// Packed colour helpers: ARGB (alpha in the top byte) to and from packed HSV
// (alpha, hue in six sectors of 43 steps, saturation, value), a pulsing
// channel, and channel-wise blending.

#include <cstdint>

uint32_t ArgbToHsv(uint32_t argb);
uint32_t HsvToArgb(uint32_t hsv);
// The byte at bit `shift` (0, 8, 16 or 24) swung between its value and its
// value minus twice `amplitude` over `periodMs`, held within 0..255; the
// wall clock comes from GetFrameInfo. A period of 0 leaves the colour as is.
uint32_t PulseColorChannel(uint32_t color, int amplitude, uint32_t periodMs, int shift);
// Channel-wise sum modulo 256.
uint32_t AddColors(uint32_t a, uint32_t b);
// Every channel, alpha included, times `factor` (0..1).
uint32_t ScaleColor(uint32_t color, float factor);
