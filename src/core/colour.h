// Colour helpers: the system's 0xBBGGRR colour integers, hue/saturation/value
// triples (each 0 to 255, hue scaled from degrees) and colour mixing.
#pragma once

#include <cstdint>

/// Stores {b, g, r} into a colour triple.
void Colour_SetRGB(uint8_t triple[3], int r, int g, int b);
/// Stores {h, s, v} into an HSV triple.
void Colour_SetHSV(uint8_t triple[3], int h, int s, int v);
/// byte 0 << 16 | byte 1 << 8 | byte 2: the colour integer of a colour triple.
uint32_t Colour_PackTriple(const uint8_t triple[3]);
/// HSV triple of an integer holding red in bits 16-23 and blue in bits 0-7.
void Colour_ToHSV(uint8_t hsv[3], uint32_t rgb);
/// HSV triple of a colour integer (0xBBGGRR).
void Colour_IntToHSV(uint8_t hsv[3], uint32_t colour);
/// Colour triple {b, g, r} of an HSV triple.
void Colour_FromHSV(uint8_t triple[3], const uint8_t hsv[3]);
/// Colour integer of an HSV triple.
uint32_t Colour_HSVToInt(const uint8_t hsv[3]);
/// Per channel round(a × (1 − t) + b × t), ties to even, low 8 bits kept.
uint32_t Colour_Merge(uint32_t a, uint32_t b, float t);
/// The same mix stored as a triple {low, middle, high byte}.
void Colour_MergeTriple(uint8_t triple[3], uint32_t a, uint32_t b, float t);
