// The raw tables behind codepage.cpp: one entry per byte, 0 where the position has no printable
// character.
#pragma once

// The High tables hold only bytes 80 to FF, and byte b is at entry b - 0x80. MakePcTable fills 00
// to 7F itself with the PC symbols and ASCII.
extern const char16_t kCp437High[128];
extern const char16_t kCp850High[128];
extern const char16_t kCp860High[128];
extern const char16_t kCp863High[128];
extern const char16_t kCp865High[128];
// The full tables hold every byte, 00 to FF. Code page 282 has no table of its own and reuses
// kCp037.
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
extern const char16_t kCp1047[256];
extern const char16_t kCp1140[256];
extern const char16_t kCp1141[256];
extern const char16_t kCp1142[256];
extern const char16_t kCp1143[256];
extern const char16_t kCp1144[256];
extern const char16_t kCp1145[256];
extern const char16_t kCp1146[256];
extern const char16_t kCp1147[256];
extern const char16_t kCp1148[256];
// The 819 and 1252 tables take the PC layout below 80, so their control bytes show the PC symbols.
extern const char16_t kCp819High[128];
extern const char16_t kCp1252High[128];
