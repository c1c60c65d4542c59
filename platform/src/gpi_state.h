// What a presentation space holds, shared by the graphics sources. Internal to the platform.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRawFont>
#include <QRegion>
#include <array>
#include <bitset>
#include <map>
#include <memory>

#include "pmgpi.h"

// The glyph of every byte of one code page in one font, for drawing fixed-pitch text without
// shaping it; `missing` marks bytes the font has no glyph for (those need Qt's font fallback).
struct GlyphTable {
  std::array<quint32, 256> glyph{};
  std::bitset<256> missing;
};

// A font ready to draw with: the Qt font and the integer metrics that the presentation space reports
// and positions text by.
struct RealizedFont {
  QFont font;
  QFontMetricsF fm{font};  // set again with the font once it is final
  int ascent = 0;
  int descent = 0;
  // Fixed-pitch fonts are snapped to a whole-pixel cell so that columns of text line up exactly with
  // what the metrics promise; 0 for proportional fonts.
  int cell = 0;
  FONTMETRICS metrics{};
  // The font file behind a fixed-pitch font, when it draws exactly what the Qt font draws; invalid
  // otherwise. Text in it can be drawn as glyph runs on the cell grid.
  QRawFont raw;
  mutable std::map<USHORT, GlyphTable> glyphTables;
};

struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  QImage* target = nullptr;  // null once detached
  QRegion clip;
  LONG color = CLR_DEFAULT;
  LONG backColor = CLR_DEFAULT;
  LONG mix = FM_DEFAULT;
  LONG backMix = BM_DEFAULT;
  USHORT codePage = 1208;
  // The current position; x keeps its fraction so that proportional text continued with
  // GpiCharString does not drift.
  double x = 0;
  LONG y = 0;
  std::map<LONG, FATTRS> logicalFonts;
  LONG charSet = LCID_DEFAULT;
  bool hasCharBox = false;
  SIZEF charBox{};
  std::shared_ptr<const RealizedFont> font;  // the current font, made when first needed
};

// The presentation space of a handle, or null for an unknown or released one.
PresentationSpace* GpiFindPs(HPS hps);

// The font that text output and metrics use now; null when no font can be made (no GUI application).
const RealizedFont* GpiCurrentFont(PresentationSpace& ps);

// Whether every printable ASCII character of the font advances by the same width. Fontconfig does not
// mark every monospace font as such (Noto Sans Mono is one), so the glyphs decide.
bool GpiHasFixedAdvances(const QFont& font);
bool GpiFamilyIsFixedPitch(const QString& family);

// The device resolution in dots per inch: the screen's logical resolution, 96 without a screen.
double GpiDeviceDpiX();
double GpiDeviceDpiY();
