// Byte-to-character tables of the code pages the platform offers, for anyone who must turn bytes of
// one of them into text.
#pragma once

#include <QString>

#include "pmbase.h"

inline constexpr USHORT CP_UTF8 = 1208;
// UTF-16 in two bytes a unit: big-endian (1200) and little-endian (1202).
inline constexpr USHORT CP_UTF16BE = 1200;
inline constexpr USHORT CP_UTF16LE = 1202;
inline bool CpIsUtf16(USHORT cp) { return cp == CP_UTF16BE || cp == CP_UTF16LE; }

// True for 437, 850, 860, 863, 865, 819, 1252, 37, 273, 274, 277, 278, 280, 282, 284, 285, 297, 500,
// 1047, 1140 to 1148, 1208, 1200 and 1202.
bool CpIsSupported(USHORT cp);

// The character that a byte shows in a single-byte code page: every byte has a visible glyph (control
// positions show the PC graphic symbols or a substitute). 0 for 1208 or an unsupported code page.
char16_t CpCharOf(USHORT cp, unsigned char byte);

// The text that `length` bytes show in code page `cp`: one character per byte in the single-byte code
// pages; in 1208 the UTF-8 sequences complete within the bytes, each invalid byte shown as U+FFFD;
// in 1200 and 1202 the UTF-16 units, a surrogate pair as one character, an unpaired surrogate and a
// last odd byte each as U+FFFD.
// Empty for an unsupported code page or a negative length.
QString CpDecode(USHORT cp, const char* bytes, int length);
