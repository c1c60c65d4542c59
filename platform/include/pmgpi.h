// Graphics: presentation spaces, colours and mixes, code pages, logical fonts, text output and the
// device's capabilities. Coordinates are pixels with the origin at the bottom left, y up.
//
// A presentation space (HPS) is handed out by the window system (WinBeginPaint, WinGetPS) and taken
// back by it (WinEndPaint, WinReleasePS). Every call here rejects an unknown or released handle
// without touching anything. All calls belong to the thread that owns the windows.
#pragma once

#include "pmbase.h"

// Results of the drawing calls.
inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;
inline constexpr LONG GPI_ALTERROR = -1;

// Colour indices of the default logical colour table.
inline constexpr LONG CLR_ERROR = -255;
inline constexpr LONG CLR_DEFAULT = -3;
// The desktop's colours for selected text and its background.
inline constexpr LONG SYSCLR_HILITEFOREGROUND = -20;
inline constexpr LONG SYSCLR_HILITEBACKGROUND = -21;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;

// Foreground mixes.
inline constexpr LONG FM_ERROR = -1;
inline constexpr LONG FM_DEFAULT = 0;
inline constexpr LONG FM_OVERPAINT = 2;
inline constexpr LONG FM_LEAVEALONE = 5;  // text draws nothing (but its background) and moves on

// Background mixes: whether text output fills its character cells with the back colour.
inline constexpr LONG BM_ERROR = -1;
inline constexpr LONG BM_DEFAULT = 0;
inline constexpr LONG BM_OVERPAINT = 2;
inline constexpr LONG BM_LEAVEALONE = 5;

// Logical fonts.
inline constexpr LONG LCID_ERROR = -1;  // GpiQueryCharSet on a bad handle
inline constexpr LONG LCID_ALL = -1;    // GpiDeleteSetId: every logical font
inline constexpr LONG LCID_DEFAULT = 0;
inline constexpr LONG FONT_DEFAULT = 1;  // GpiCreateLogFont: no such face, a substitute is used
inline constexpr LONG FONT_MATCH = 2;    // GpiCreateLogFont: the face was found

// FATTRS.fsSelection
inline constexpr USHORT FATTR_SEL_ITALIC = 0x0001;
inline constexpr USHORT FATTR_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FATTR_SEL_OUTLINE = 0x0008;
inline constexpr USHORT FATTR_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FATTR_SEL_BOLD = 0x0020;

// FATTRS.fsType
inline constexpr USHORT FATTR_TYPE_KERNING = 0x0004;

// FATTRS.fsFontUse
inline constexpr USHORT FATTR_FONTUSE_NOMIX = 0x0002;
inline constexpr USHORT FATTR_FONTUSE_OUTLINE = 0x0004;
inline constexpr USHORT FATTR_FONTUSE_TRANSFORMABLE = 0x0008;

// FONTMETRICS.fsType
inline constexpr USHORT FM_TYPE_FIXED = 0x0001;
inline constexpr USHORT FM_TYPE_KERNING = 0x0004;

// FONTMETRICS.fsDefn
inline constexpr USHORT FM_DEFN_OUTLINE = 0x0001;

// FONTMETRICS.fsSelection
inline constexpr USHORT FM_SEL_ITALIC = 0x0001;
inline constexpr USHORT FM_SEL_UNDERSCORE = 0x0002;
inline constexpr USHORT FM_SEL_STRIKEOUT = 0x0010;
inline constexpr USHORT FM_SEL_BOLD = 0x0020;

// Device capabilities (DevQueryCaps). Resolutions are in pels per metre.
inline constexpr LONG CAPS_WIDTH = 3;   // pels
inline constexpr LONG CAPS_HEIGHT = 4;  // pels
inline constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 8;
inline constexpr LONG CAPS_VERTICAL_RESOLUTION = 9;

// Coordinate spaces (GpiConvert).
inline constexpr LONG CVTC_WORLD = 1;
inline constexpr LONG CVTC_MODEL = 2;
inline constexpr LONG CVTC_DEFAULTPAGE = 3;
inline constexpr LONG CVTC_PAGE = 4;
inline constexpr LONG CVTC_DEVICE = 5;

// Colours and mixes. An index outside the table, or a mix not listed above, is refused (FALSE) and
// leaves the presentation space as it was.
BOOL GpiSetColor(HPS hps, LONG color);
LONG GpiQueryColor(HPS hps);  // CLR_ERROR for a bad handle
BOOL GpiSetBackColor(HPS hps, LONG color);
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG mix);
LONG GpiQueryMix(HPS hps);  // FM_ERROR for a bad handle
BOOL GpiSetBackMix(HPS hps, LONG mix);
LONG GpiQueryBackMix(HPS hps);  // BM_ERROR for a bad handle

// Fills a rectangle (bottom-left coordinates, xRight and yTop exclusive) with a colour index.
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color);

// Code page through which GpiCharString* turn bytes into characters. A presentation space starts with
// 1208 (UTF-8); GpiSetCp refuses (FALSE, unchanged) a code page the platform has no table for.
USHORT GpiQueryCp(HPS hps);  // 0 for a bad handle
BOOL GpiSetCp(HPS hps, USHORT codePage);

// Logical fonts. `name` (an eight-character logical name) may be null and is not used; `lcid` is 1 to
// 254, and defining an id again replaces its font. The face name may be a family ("DejaVu Sans
// Mono"), a family and style ("DejaVu Sans Mono Bold"), "System Monospaced" or "System
// Proportional"; an empty one gives the default font. Outline fonts (FATTR_FONTUSE_OUTLINE) take
// their size from the character box, others from lMaxBaselineExt as a row height. The text is always
// drawn through the presentation space's code page; usCodePage is not used.
// Returns FONT_MATCH, FONT_DEFAULT (the face is not installed; the nearest one is used) or GPI_ERROR.
LONG GpiCreateLogFont(HPS hps, const char* name, LONG lcid, const FATTRS* attrs);
BOOL GpiSetCharSet(HPS hps, LONG lcid);  // LCID_DEFAULT or a defined id
LONG GpiQueryCharSet(HPS hps);           // LCID_ERROR for a bad handle
// Deleting the font in use returns the presentation space to the default font.
BOOL GpiDeleteSetId(HPS hps, LONG lcid);
// Sets the em height (cy) and width (cx) of outline logical fonts, in page units (pixels); the
// default font keeps its own size.
BOOL GpiSetCharBox(HPS hps, const SIZEF* box);
BOOL GpiQueryCharBox(HPS hps, SIZEF* box);
// Copies the first `length` bytes (at most 228) of the metrics of the current font.
BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS* metrics);

// The device a presentation space draws on, and its capabilities.
HDC GpiQueryDevice(HPS hps);
BOOL DevQueryCaps(HDC hdc, LONG start, LONG count, LONG* values);
// Page, world and device coordinates are all pixels with the origin at the bottom left, so the
// conversion leaves the points as they are; it only checks its arguments.
BOOL GpiConvert(HPS hps, LONG from, LONG to, LONG count, POINTL* points);

// Current position and text output. The baseline of the text lies at y; the current position ends
// after the drawn text. `count` bytes are drawn (0 draws nothing and succeeds; negative fails).
BOOL GpiMove(HPS hps, const POINTL* point);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point);
LONG GpiCharStringAt(HPS hps, const POINTL* point, LONG count, const char* bytes);
LONG GpiCharString(HPS hps, LONG count, const char* bytes);
