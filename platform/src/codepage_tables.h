// The raw tables behind codepage.cpp: one entry per byte, 0 where the position has no printable
// character.
#pragma once

extern const char16_t kCp437High[128];
extern const char16_t kCp850High[128];
extern const char16_t kCp860High[128];
extern const char16_t kCp863High[128];
extern const char16_t kCp865High[128];
extern const char16_t kCp037[256];
extern const char16_t kCp273[256];
extern const char16_t kCp274[256];
extern const char16_t kCp277[256];
extern const char16_t kCp278[256];
extern const char16_t kCp280[256];
extern const char16_t kCp284[256];
extern const char16_t kCp285[256];
extern const char16_t kCp297[256];
extern const char16_t kCp500[256];
