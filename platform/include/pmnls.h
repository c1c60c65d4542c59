// Text in the code pages of the platform: what each byte of a single-byte code page means, and
// text turned from one code page into another, so that a program can look for what the user reads.
#pragma once

#include "pmbase.h"

// Classes of a byte's character (CPCHARINFO::fsClass).
inline constexpr USHORT CPC_LETTER = 0x0001;
inline constexpr USHORT CPC_UPPER = 0x0002;
inline constexpr USHORT CPC_LOWER = 0x0004;
inline constexpr USHORT CPC_DIGIT = 0x0008;  // the decimal digits 0 to 9 only
inline constexpr USHORT CPC_SPACE = 0x0010;
inline constexpr USHORT CPC_PUNCT = 0x0020;  // visible, neither letter nor digit
inline constexpr USHORT CPC_CONTROL = 0x0040;

// What one byte of a single-byte code page stands for.
struct CPCHARINFO {
  ULONG ulChar;    // the Unicode character: a control byte's control (tab, line feed ...), not the
                   // symbol shown for it; 0xFFFFFFFF where the position holds none
  USHORT fsClass;  // CPC_* flags
  UCHAR chUpper;   // the byte of the same letter in upper case, or the byte itself
  UCHAR chLower;   // likewise in lower case
};
inline constexpr ULONG CPCHAR_NONE = 0xFFFFFFFF;

// Fills aInfo[256] for a single-byte code page (437, 850, 860, 863, 865, 37, 273, ... 500).
// FALSE for 1208 (UTF-8) and any code page the platform has no table for.
BOOL WinQueryCpChars(HAB hab, ULONG idCodePage, CPCHARINFO* aInfo);

// Translates the NUL-terminated `pszSource` from code page `idCpSource` into `idCpTarget`, writing
// at most cchTargetMax bytes with the NUL to pchTarget. Every character keeps its meaning (a tab
// stays a tab, an "e" with acute stays one). FALSE when a character has no byte in the target code
// page (it becomes the target's "?"), the text does not fit, or either code page is unknown; the
// target is NUL-terminated whenever cchTargetMax is not 0.
BOOL WinCpTranslateString(HAB hab, ULONG idCpSource, PCSZ pszSource, ULONG idCpTarget, ULONG cchTargetMax,
                          PSZ pchTarget);

// The upper and lower case of a character: in 1208 `ch` is a Unicode character (the result as
// well), in a single-byte code page a byte of that page. A character without such a case comes
// back unchanged.
ULONG WinUpperChar(HAB hab, ULONG idCodePage, ULONG idCountryCode, ULONG ch);
ULONG WinLowerChar(HAB hab, ULONG idCodePage, ULONG idCountryCode, ULONG ch);
