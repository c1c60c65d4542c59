// Scalar types, handles, message parameters and the small structures every part of the platform
// and the viewer share. Widths are fixed: records built from these types are file formats.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

using BYTE = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using BOOL = std::uint32_t;
using APIRET = ULONG;
using FIXED = LONG;  // 16.16 fixed point
using COLOR = LONG;  // a colour index
using PSZ = char*;
using PCSZ = const char*;
using PVOID = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are plain numbers, never pointers: an unknown or destroyed handle is just a number that
// every call rejects. Each kind of handle is a type of its own, so that a presentation space cannot
// be passed, assigned or compared where a window is meant. NULLHANDLE converts to every kind. Where
// a handle must travel as a number (message parameters, window words, the platform's tables), the
// conversion is spelled out: HWND{n} makes one from a number, number() gives it back.
struct NullHandle {
  explicit constexpr NullHandle() = default;
  template <class Stream>
  friend auto operator<<(Stream& out, NullHandle) -> decltype(out << ULONG{}) {
    return out << ULONG{0};
  }
};
inline constexpr NullHandle NULLHANDLE{};

template <class Kind>
class Handle {
 public:
  constexpr Handle() = default;
  constexpr Handle(NullHandle) {}  // implicit: `HWND h = NULLHANDLE;`
  explicit constexpr Handle(ULONG number) : number_(number) {}

  constexpr ULONG number() const { return number_; }
  explicit constexpr operator bool() const { return number_ != 0; }

  // Ordering only so that handles can key ordered tables.
  friend constexpr auto operator<=>(Handle, Handle) = default;
  // Diagnostics (test messages, logs) show the number; any stream that prints a ULONG will do.
  template <class Stream>
  friend auto operator<<(Stream& out, Handle h) -> decltype(out << ULONG{}) {
    return out << h.number();
  }

 private:
  ULONG number_ = 0;
};

using HWND = Handle<struct WindowHandleKind>;
using HAB = Handle<struct AnchorHandleKind>;
using HMQ = Handle<struct QueueHandleKind>;
using HPS = Handle<struct PresentationSpaceHandleKind>;
using HDC = Handle<struct DeviceContextHandleKind>;
using HPOINTER = Handle<struct PointerHandleKind>;
using HMODULE = Handle<struct ModuleHandleKind>;
using HINI = Handle<struct ProfileHandleKind>;

namespace std {
template <class Kind>
struct hash<Handle<Kind>> {
  size_t operator()(Handle<Kind> h) const noexcept { return h.number(); }
};
}  // namespace std

// Message parameters and results carry either a pointer or up to 32 bits of data.
using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

inline constexpr MPARAM MPVOID = nullptr;

inline MPARAM MPFROMLONG(ULONG l) { return reinterpret_cast<MPARAM>(static_cast<std::uintptr_t>(l)); }
inline MPARAM MPFROMSHORT(USHORT s) { return MPFROMLONG(s); }
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
  return MPFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MPARAM MPFROMHWND(HWND h) { return MPFROMLONG(h.number()); }
inline MPARAM MPFROMP(const void* p) { return const_cast<void*>(p); }
inline ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mp)); }
inline USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>(LONGFROMMP(mp) >> 16); }
inline HWND HWNDFROMMP(MPARAM mp) { return HWND{LONGFROMMP(mp)}; }
inline void* PVOIDFROMMP(MPARAM mp) { return mp; }

inline MRESULT MRFROMLONG(ULONG l) { return reinterpret_cast<MRESULT>(static_cast<std::uintptr_t>(l)); }
inline MRESULT MRFROMSHORT(USHORT s) { return MRFROMLONG(s); }
inline MRESULT MRFROM2SHORT(USHORT lo, USHORT hi) {
  return MRFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MRESULT MRFROMP(const void* p) { return const_cast<void*>(p); }
inline ULONG LONGFROMMR(MRESULT mr) { return static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(mr)); }
inline USHORT SHORT1FROMMR(MRESULT mr) { return static_cast<USHORT>(LONGFROMMR(mr) & 0xFFFF); }
inline USHORT SHORT2FROMMR(MRESULT mr) { return static_cast<USHORT>(LONGFROMMR(mr) >> 16); }

inline constexpr USHORT LOUSHORT(ULONG l) { return static_cast<USHORT>(l & 0xFFFF); }
inline constexpr USHORT HIUSHORT(ULONG l) { return static_cast<USHORT>(l >> 16); }
inline constexpr FIXED MAKEFIXED(SHORT intpart, USHORT fractpart) {
  return static_cast<FIXED>((static_cast<ULONG>(static_cast<USHORT>(intpart)) << 16) | fractpart);
}
inline constexpr SHORT FIXEDINT(FIXED f) { return static_cast<SHORT>(static_cast<ULONG>(f) >> 16); }

struct POINTL {
  LONG x;
  LONG y;
};

// Bottom-left origin, y up; xRight and yTop are exclusive.
struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};

struct SIZEF {
  FIXED cx;
  FIXED cy;
};

// A window's position: the first five fields are also the leading fields of the stored window record.
struct SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
};

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
};

inline constexpr int FACESIZE = 32;

// Font attributes: 56 bytes, stored byte for byte in the settings record.
struct FATTRS {
  USHORT usRecordLength;
  USHORT fsSelection;
  LONG lMatch;
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;
  USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
  BYTE fbPassedISO;
  BYTE fbFailedISO;
};

struct FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
  PANOSE panose;
};
static_assert(sizeof(FONTMETRICS) == 228);

inline constexpr int CCHMAXPATH = 260;  // a file name with its NUL
