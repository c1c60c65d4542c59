/*
 * Maps an index of the default logical colour table to a QColor. The entries for default, neutral,
 * background and the highlight pair come from the desktop palette through PaletteColor, so they
 * follow the user's theme. The other named colours are fixed RGB values, and any unknown index
 * gives an invalid QColor. PsBackColorFromIndex uses the same switch; the only difference is that
 * it reads CLR_DEFAULT as CLR_BACKGROUND.
 */
#include "colors.h"

#include <QGuiApplication>
#include <QPalette>

#include "pmgpi.h"

namespace {

// Background and neutral follow the desktop's palette, so the default colours of the view match the
// user's theme; without a GUI application they are the usual white and black.
QColor PaletteColor(QPalette::ColorRole role, Qt::GlobalColor fallback) {
  // Without a QGuiApplication there is no palette to read, so the fixed fallback is used instead.
  if (qGuiApp == nullptr) return QColor(fallback);
  // The Active group is always used, whether or not the view's window currently has the focus.
  return QGuiApplication::palette().color(QPalette::Active, role);
}

}  // namespace

QColor PsColorFromIndex(LONG index) {
  // CLR_DEFAULT and CLR_NEUTRAL both give the theme's text colour.
  switch (index) {
    case CLR_DEFAULT:
    case CLR_NEUTRAL:
      return PaletteColor(QPalette::WindowText, Qt::black);
    case CLR_BACKGROUND:
      return PaletteColor(QPalette::Base, Qt::white);
    case SYSCLR_HILITEFOREGROUND:
      return PaletteColor(QPalette::HighlightedText, Qt::white);
    case SYSCLR_HILITEBACKGROUND:
      return PaletteColor(QPalette::Highlight, Qt::darkBlue);
    case CLR_WHITE:
      return QColor(0xFF, 0xFF, 0xFF);
    case CLR_BLACK:
      return QColor(0x00, 0x00, 0x00);
    case CLR_BLUE:
      return QColor(0x00, 0x00, 0xFF);
    case CLR_RED:
      return QColor(0xFF, 0x00, 0x00);
    case CLR_PINK:
      return QColor(0xFF, 0x00, 0xFF);
    case CLR_GREEN:
      return QColor(0x00, 0xFF, 0x00);
    case CLR_CYAN:
      return QColor(0x00, 0xFF, 0xFF);
    case CLR_YELLOW:
      return QColor(0xFF, 0xFF, 0x00);
    case CLR_DARKGRAY:
      return QColor(0x80, 0x80, 0x80);
    case CLR_DARKBLUE:
      return QColor(0x00, 0x00, 0x80);
    case CLR_DARKRED:
      return QColor(0x80, 0x00, 0x00);
    case CLR_DARKPINK:
      return QColor(0x80, 0x00, 0x80);
    case CLR_DARKGREEN:
      return QColor(0x00, 0x80, 0x00);
    case CLR_DARKCYAN:
      return QColor(0x00, 0x80, 0x80);
    case CLR_BROWN:
      return QColor(0x80, 0x80, 0x00);
    case CLR_PALEGRAY:
      return QColor(0xCC, 0xCC, 0xCC);
    default:
      // An invalid QColor (isValid() is false) lets the caller tell an unknown index apart from
      // black.
      return QColor();
  }
}

// PsBackColorFromIndex(CLR_DEFAULT) gives the palette's Base colour, which is white without an
// application. Any other index, such as CLR_RED, gives the same result as PsColorFromIndex.
QColor PsBackColorFromIndex(LONG index) { return PsColorFromIndex(index == CLR_DEFAULT ? CLR_BACKGROUND : index); }
