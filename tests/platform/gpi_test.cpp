// Presentation spaces drawing into an image: colours, fonts and metrics, code pages and text, checked
// on the image's pixels.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "colors.h"
#include "pmgpi.h"
#include "ps.h"

namespace {

// One application for the whole run, ended after the last test so that nothing of Qt's font
// machinery is left behind.
class AppEnvironment : public testing::Environment {
 public:
  void SetUp() override { app_ = std::make_unique<QGuiApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  // QGuiApplication keeps references to argc and argv, so they are members that outlive app_
  // rather than locals of SetUp. name_ has 9 bytes for "gpi_test" and its NUL.
  int argc_ = 1;
  char name_[9] = "gpi_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};
// Registering from a namespace-scope initializer happens before main runs the tests. Google Test
// takes ownership of the environment and deletes it.
testing::Environment* const appEnvironment = testing::AddGlobalTestEnvironment(new AppEnvironment);

// Also the device size that DevQueryCaps reports for CAPS_WIDTH.
constexpr int kWidth = 240;
constexpr int kHeight = 120;

// Each test draws into a fresh white RGB32 image through a presentation space covering the whole
// image and tied to HWND 7, which PsQueryWindow returns.
class Gpi : public testing::Test {
 protected:
  void SetUp() override {
    image = QImage(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    hps = PsCreateForImage(&image, QRegion(image.rect()), HWND{7});
    ASSERT_NE(hps, NULLHANDLE);
  }
  void TearDown() override { PsDestroy(hps); }

  // The colour of the pixel at x, y in bottom-left coordinates: the pixel whose lower-left corner is
  // at (x, y).
  QRgb At(int x, int y) const { return image.pixel(x, kHeight - 1 - y) & 0xFFFFFF; }
  // Only pixels with a gray level below 100 count as ink; light anti-aliased edges do not.
  static bool Dark(QRgb c) { return qGray(c) < 100; }
  // x1 is exclusive.
  bool RowHasDark(int y, int x0, int x1) const {
    for (int x = x0; x < x1; ++x)
      if (Dark(At(x, y))) return true;
    return false;
  }
  // Uses EXPECT rather than ASSERT, so a failed query is recorded and zeroed metrics are returned.
  FONTMETRICS Metrics() const {
    FONTMETRICS m{};
    EXPECT_TRUE(GpiQueryFontMetrics(hps, sizeof m, &m));
    return m;
  }

  QImage image;
  HPS hps = NULLHANDLE;
};

// --- handles -------------------------------------------------------------------------------------

TEST_F(Gpi, UnknownAndReleasedHandlesFailEveryCall) {
  // Created and destroyed at once, so its number was issued by the library but is no longer known
  // to it.
  const HPS released = PsCreateForImage(&image, QRegion(image.rect()), NULLHANDLE);
  PsDestroy(released);
  for (HPS bad : {HPS{NULLHANDLE}, released, HPS{12345}}) {
    SCOPED_TRACE(bad);
    RECTL rect{0, 0, 10, 10};
    POINTL at{5, 5};
    FONTMETRICS fm{};
    FATTRS fa{};
    SIZEF box{MAKEFIXED(10, 0), MAKEFIXED(10, 0)};
    LONG caps = -7;
    EXPECT_FALSE(GpiSetColor(bad, CLR_RED));
    EXPECT_EQ(GpiQueryColor(bad), CLR_ERROR);
    EXPECT_FALSE(GpiSetBackColor(bad, CLR_RED));
    EXPECT_FALSE(GpiSetMix(bad, FM_OVERPAINT));
    EXPECT_FALSE(GpiSetBackMix(bad, BM_OVERPAINT));
    EXPECT_FALSE(WinFillRect(bad, &rect, CLR_BLACK));
    EXPECT_EQ(GpiQueryCp(bad), 0);
    EXPECT_FALSE(GpiSetCp(bad, 437));
    EXPECT_EQ(GpiCreateLogFont(bad, nullptr, 1, &fa), GPI_ERROR);
    EXPECT_FALSE(GpiSetCharSet(bad, LCID_DEFAULT));
    EXPECT_FALSE(GpiDeleteSetId(bad, 1));
    EXPECT_FALSE(GpiSetCharBox(bad, &box));
    EXPECT_FALSE(GpiQueryFontMetrics(bad, sizeof fm, &fm));
    EXPECT_EQ(GpiQueryDevice(bad), NULLHANDLE);
    EXPECT_FALSE(DevQueryCaps(HDC{bad.number()}, CAPS_HORIZONTAL_RESOLUTION, 1, &caps));
    EXPECT_FALSE(GpiConvert(bad, CVTC_DEVICE, CVTC_PAGE, 1, &at));
    EXPECT_FALSE(GpiMove(bad, &at));
    EXPECT_EQ(GpiCharStringAt(bad, &at, 1, "A"), GPI_ERROR);
    EXPECT_EQ(GpiCharString(bad, 1, "A"), GPI_ERROR);
    EXPECT_EQ(PsQueryWindow(bad), NULLHANDLE);
  }
  // pixel(0, 0) is the top-left pixel in Qt's coordinates, and it must still be white.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a failed call drew";
  // The fixture's own handle is unaffected by the failures.
  EXPECT_EQ(PsQueryWindow(hps), HWND{7});
}

TEST_F(Gpi, DetachedImageIsNeverTouched) {
  // After detaching, drawing calls fail and pixels stay white, while attribute setters still
  // succeed.
  PsDetachImage(&image);
  RECTL all{0, 0, kWidth, kHeight};
  POINTL at{0, 20};
  EXPECT_FALSE(WinFillRect(hps, &all, CLR_BLACK));
  EXPECT_EQ(GpiCharStringAt(hps, &at, 3, "abc"), GPI_ERROR);
  EXPECT_TRUE(GpiSetColor(hps, CLR_RED)) << "attributes still work";
  EXPECT_EQ(At(0, 20), 0xFFFFFFu);
}

// --- colours and mixes ---------------------------------------------------------------------------

TEST_F(Gpi, ColourIndicesFillWithTheirColours) {
  const QPalette palette = QGuiApplication::palette();
  const struct {
    LONG index;
    QRgb rgb;
  } cases[] = {
      {CLR_WHITE, 0xFFFFFF},
      {CLR_BLACK, 0x000000},
      {CLR_BLUE, 0x0000FF},
      {CLR_RED, 0xFF0000},
      {CLR_PINK, 0xFF00FF},
      {CLR_GREEN, 0x00FF00},
      {CLR_CYAN, 0x00FFFF},
      {CLR_YELLOW, 0xFFFF00},
      {CLR_DARKGRAY, 0x808080},
      {CLR_DARKBLUE, 0x000080},
      {CLR_DARKRED, 0x800000},
      {CLR_DARKPINK, 0x800080},
      {CLR_DARKGREEN, 0x008000},
      {CLR_DARKCYAN, 0x008080},
      {CLR_BROWN, 0x808000},
      {CLR_PALEGRAY, 0xCCCCCC},
      {CLR_BACKGROUND, palette.color(QPalette::Base).rgb() & 0xFFFFFF},
      {CLR_NEUTRAL, palette.color(QPalette::WindowText).rgb() & 0xFFFFFF},
      // As a fill colour the default is the background.
      {CLR_DEFAULT, palette.color(QPalette::Base).rgb() & 0xFFFFFF},
  };
  for (const auto& c : cases) {
    // Qt::gray is 0xA0A0A4, the value the pixels outside the rectangle are compared with.
    image.fill(Qt::gray);
    // RECTL is xLeft, yBottom, xRight, yTop, so pixels 10..29 by 20..39 are filled, and At(29, 39)
    // is the last one inside.
    RECTL rect{10, 20, 30, 40};
    ASSERT_TRUE(WinFillRect(hps, &rect, c.index)) << c.index;
    EXPECT_EQ(At(10, 20), c.rgb) << c.index;
    EXPECT_EQ(At(29, 39), c.rgb) << c.index;
    // xRight and yTop are exclusive; nothing outside the rectangle changes.
    for (auto [x, y] : {std::pair{9, 20}, {30, 20}, {10, 19}, {10, 40}})
      EXPECT_EQ(At(x, y), 0xA0A0A4u) << c.index << " at " << x << "," << y;
  }
  // Indices outside the accepted table, and a null rectangle, are refused.
  RECTL rect{0, 0, 5, 5};
  EXPECT_FALSE(WinFillRect(hps, &rect, 16));
  EXPECT_FALSE(WinFillRect(hps, &rect, -4));
  EXPECT_FALSE(WinFillRect(hps, nullptr, CLR_RED));
}

TEST_F(Gpi, ColoursAndMixesOutsideTheTablesAreRefused) {
  EXPECT_EQ(GpiQueryColor(hps), CLR_DEFAULT);
  EXPECT_EQ(GpiQueryBackColor(hps), CLR_DEFAULT);
  // Every index from CLR_DEFAULT through CLR_PALEGRAY is accepted.
  for (LONG index = CLR_DEFAULT; index <= CLR_PALEGRAY; ++index) {
    EXPECT_TRUE(GpiSetColor(hps, index));
    EXPECT_EQ(GpiQueryColor(hps), index);
  }
  EXPECT_TRUE(GpiSetBackColor(hps, CLR_BLUE));
  // A refused value leaves the previous colour, here CLR_PALEGRAY from the loop's last pass.
  for (LONG bad : {-4, 16, 0xFF0000}) {
    EXPECT_FALSE(GpiSetColor(hps, bad));
    EXPECT_FALSE(GpiSetBackColor(hps, bad));
  }
  EXPECT_EQ(GpiQueryColor(hps), CLR_PALEGRAY);
  EXPECT_EQ(GpiQueryBackColor(hps), CLR_BLUE);

  EXPECT_TRUE(GpiSetMix(hps, FM_OVERPAINT));
  // A mix outside the table is refused, and the earlier mix stays.
  EXPECT_FALSE(GpiSetMix(hps, 3));
  EXPECT_EQ(GpiQueryMix(hps), FM_OVERPAINT);
  EXPECT_TRUE(GpiSetBackMix(hps, BM_OVERPAINT));
  EXPECT_FALSE(GpiSetBackMix(hps, 3));
  EXPECT_EQ(GpiQueryBackMix(hps), BM_OVERPAINT);
  EXPECT_TRUE(GpiSetBackMix(hps, BM_LEAVEALONE));
  EXPECT_EQ(GpiQueryBackMix(hps), BM_LEAVEALONE);
}

// --- code pages ----------------------------------------------------------------------------------

TEST_F(Gpi, CodePageStartsAtUtf8AndTakesOnlyTheOfferedPages) {
  // A new presentation space starts at code page 1208.
  EXPECT_EQ(GpiQueryCp(hps), 1208);
  for (USHORT cp : {437,  850, 860,  863,  865,  37,   273,  274,  277,  278,  280,  282,  284,  285,  297, 500,
                    1208, 819, 1252, 1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1200, 1202}) {
    EXPECT_TRUE(GpiSetCp(hps, cp)) << cp;
    EXPECT_EQ(GpiQueryCp(hps), cp);
  }
  // 850 is set as a known state, so each refusal can be checked not to change it.
  GpiSetCp(hps, 850);
  for (USHORT cp : {0, 1250, 1201, 1149}) {
    EXPECT_FALSE(GpiSetCp(hps, cp)) << cp;
    EXPECT_EQ(GpiQueryCp(hps), 850) << "refused " << cp;
  }
}

// --- fonts and metrics ---------------------------------------------------------------------------

FATTRS Attrs(const char* face, USHORT fontUse = FATTR_FONTUSE_OUTLINE, USHORT selection = 0) {
  // strncpy into a zeroed record with FACESIZE - 1 keeps the face name NUL-terminated even when it
  // is truncated. lMaxBaselineExt stays 0 unless the caller sets it for a bitmap request.
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::strncpy(fa.szFacename, face, FACESIZE - 1);
  fa.fsFontUse = fontUse;
  fa.fsSelection = selection;
  fa.usCodePage = 437;
  return fa;
}

// The character box for a size in tenths of a point, computed the way the viewer does it: from the
// device's resolution in pels per metre, converted from device to page units.
SIZEF CharBoxFor(HPS hps, LONG tenths) {
  LONG res[2] = {};
  EXPECT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_RESOLUTION, 2, res));
  // 254 / 7200000 is 0.0254 metres per inch over 72 points and 10 tenths. At 96 dpi the resolution
  // is 3780, so 100 tenths gives 96012000 / 7200000 = 13 after truncation, 80 gives 10, and 240
  // gives 230428800 / 7200000 = 32. Multiplying first keeps these products well below 2^31.
  POINTL p{tenths * res[0] * 254 / 7200000, tenths * res[1] * 254 / 7200000};
  EXPECT_TRUE(GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 1, &p));
  // Only the whole part is used; the fraction is zero.
  return SIZEF{MAKEFIXED(static_cast<SHORT>(p.x), 0), MAKEFIXED(static_cast<SHORT>(p.y), 0)};
}

TEST_F(Gpi, DefaultFontIsTheSystemFixedFont) {
  const FONTMETRICS m = Metrics();
  // The default family is the family Qt reports for its system fixed font.
  EXPECT_EQ(std::string(m.szFamilyname),
            QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family().toStdString());
  EXPECT_EQ(m.fsType & FM_TYPE_FIXED, FM_TYPE_FIXED);
  EXPECT_EQ(m.fsDefn & FM_DEFN_OUTLINE, FM_DEFN_OUTLINE);
  EXPECT_GT(m.lAveCharWidth, 0);
  // Fixed pitch makes the maximum increment and the em increment equal the average width.
  EXPECT_EQ(m.lMaxCharInc, m.lAveCharWidth);
  EXPECT_EQ(m.lEmInc, m.lAveCharWidth);
  EXPECT_GT(m.lMaxAscender, 0);
  EXPECT_GT(m.lMaxDescender, 0);
  EXPECT_EQ(m.lMaxBaselineExt, m.lMaxAscender + m.lMaxDescender);
  EXPECT_GE(m.lExternalLeading, 0);
  EXPECT_GE(m.lMaxBaselineExt, m.lEmHeight);
  // The metrics report the current code page, 1208 at first and 437 after GpiSetCp.
  EXPECT_EQ(m.usCodePage, 1208);
  GpiSetCp(hps, 437);
  EXPECT_EQ(Metrics().usCodePage, 437);
  // The character box sizes outline logical fonts only.
  const SIZEF box = CharBoxFor(hps, 300);
  GpiSetCharBox(hps, &box);
  // The default font is no logical outline font, so the box leaves its em height unchanged.
  EXPECT_EQ(Metrics().lEmHeight, m.lEmHeight);
}

TEST_F(Gpi, DeviceResolutionIsTheScreensInPelsPerMetre) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  LONG res[2] = {};
  ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_RESOLUTION, 2, res));
  // Logical dpi divided by 0.0254 metres per inch, rounded: 96 dpi gives 3780. Asking for 2 values
  // returns the vertical item after the horizontal one, and likewise the height after CAPS_WIDTH.
  EXPECT_EQ(res[0], std::lround(screen->logicalDotsPerInchX() / 0.0254));
  EXPECT_EQ(res[1], std::lround(screen->logicalDotsPerInchY() / 0.0254));
  LONG size[2] = {};
  ASSERT_TRUE(DevQueryCaps(GpiQueryDevice(hps), CAPS_WIDTH, 2, size));
  EXPECT_EQ(size[0], kWidth);
  EXPECT_EQ(size[1], kHeight);
  // Device and page coordinates are the same here, even for negative points and points outside the
  // image.
  POINTL points[2] = {{13, 13}, {-4, 700}};
  ASSERT_TRUE(GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 2, points));
  EXPECT_EQ(points[0].x, 13);
  EXPECT_EQ(points[0].y, 13);
  EXPECT_EQ(points[1].x, -4);
  EXPECT_EQ(points[1].y, 700);
  // An unknown target space and a negative count are refused.
  EXPECT_FALSE(GpiConvert(hps, CVTC_DEVICE, 9, 1, points));
  EXPECT_FALSE(DevQueryCaps(GpiQueryDevice(hps), 0, -1, res));
}

TEST_F(Gpi, CharBoxSizesAnOutlineFontByPointSize) {
  // CharBoxFor's sizes of 13, 10 and 32 hold only at 96 dpi.
  if (std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInchY()) != 96)
    GTEST_SKIP() << "the expected sizes hold for a 96-dpi screen";
  const FATTRS fa = Attrs("DejaVu Sans Mono");
  ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  for (auto [tenths, em] : {std::pair{100, 13}, {80, 10}, {240, 32}}) {
    const SIZEF box = CharBoxFor(hps, tenths);
    ASSERT_TRUE(GpiSetCharBox(hps, &box));
    const FONTMETRICS m = Metrics();
    EXPECT_EQ(m.lEmHeight, em) << tenths;
    EXPECT_STREQ(m.szFamilyname, "DejaVu Sans Mono");
    EXPECT_GE(m.lMaxBaselineExt, em) << tenths;
    EXPECT_LE(m.lMaxBaselineExt, em * 3 / 2) << tenths;
    // 13 * 0.602 rounds to 8, 10 * 0.602 to 6, and 32 * 0.602 to 19.
    EXPECT_EQ(m.lAveCharWidth, std::lround(em * 0.602)) << "DejaVu Sans Mono's cell is 0.602 em";
  }
}

TEST_F(Gpi, FaceNamesAndSelectionsChooseTheFont) {
  const struct {
    const char* face;
    USHORT selection;
    LONG match;
    bool fixed;
    USHORT selected;  // FM_SEL_ bits expected in the metrics
    const char* family;
  } cases[] = {
      {"DejaVu Sans Mono", 0, FONT_MATCH, true, 0, "DejaVu Sans Mono"},
      {"DejaVu Sans Mono", FATTR_SEL_BOLD | FATTR_SEL_ITALIC, FONT_MATCH, true, FM_SEL_BOLD | FM_SEL_ITALIC,
       "DejaVu Sans Mono"},
      {"DejaVu Sans Mono Oblique", 0, FONT_MATCH, true, FM_SEL_ITALIC, "DejaVu Sans Mono"},
      {"DejaVu Serif", FATTR_SEL_UNDERSCORE | FATTR_SEL_STRIKEOUT, FONT_MATCH, false,
       FM_SEL_UNDERSCORE | FM_SEL_STRIKEOUT, "DejaVu Serif"},
      {"System Monospaced", 0, FONT_MATCH, true, 0, nullptr},
      {"System Proportional", 0, FONT_MATCH, false, 0, nullptr},
      {"No Such Face At All", 0, FONT_DEFAULT, false, 0, nullptr},
  };
  // The "Oblique" face name alone gives italic in the family "DejaVu Sans Mono". An unknown face
  // gives FONT_DEFAULT, and for it pitch is not checked. Rows with a null family skip the family
  // check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.face);
    const FATTRS fa = Attrs(c.face, FATTR_FONTUSE_OUTLINE, c.selection);
    EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), c.match);
    ASSERT_TRUE(GpiSetCharSet(hps, 1));
    const FONTMETRICS m = Metrics();
    if (c.match == FONT_MATCH) {
      EXPECT_EQ((m.fsType & FM_TYPE_FIXED) != 0, c.fixed);
    }
    EXPECT_EQ(m.fsSelection & (FM_SEL_BOLD | FM_SEL_ITALIC | FM_SEL_UNDERSCORE | FM_SEL_STRIKEOUT), c.selected);
    if (c.family != nullptr) {
      EXPECT_STREQ(m.szFamilyname, c.family);
    }
    EXPECT_GT(m.lMaxBaselineExt, 0);
    // Id 1 is released before deletion, so each case defines it afresh.
    ASSERT_TRUE(GpiSetCharSet(hps, LCID_DEFAULT));
    ASSERT_TRUE(GpiDeleteSetId(hps, 1));
  }
}

TEST_F(Gpi, BitmapSizeIsARowHeight) {
  FATTRS fa = Attrs("DejaVu Sans Mono", 0);
  for (LONG height : {12, 20, 31}) {
    // fontUse 0 makes a non-outline request, where lMaxBaselineExt asks for a row height, met
    // within 1 pel. The create result is not checked.
    fa.lMaxBaselineExt = height;
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    EXPECT_NEAR(Metrics().lMaxBaselineExt, height, 1);
  }
}

TEST_F(Gpi, LogicalFontLifecycle) {
  const FONTMETRICS standard = Metrics();
  EXPECT_FALSE(GpiSetCharSet(hps, 1)) << "not defined yet";
  FATTRS fa = Attrs("DejaVu Serif", 0);
  fa.lMaxBaselineExt = 30;
  // Ids 0 and 255 and null attributes are refused before any font is defined.
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 0, &fa), GPI_ERROR);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 255, &fa), GPI_ERROR);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, nullptr), GPI_ERROR);
  ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fa), FONT_MATCH);
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  EXPECT_EQ(GpiQueryCharSet(hps), 1);
  EXPECT_STREQ(Metrics().szFamilyname, "DejaVu Serif");
  // Defining the id again replaces the font in use.
  fa = Attrs("DejaVu Sans", 0);
  fa.lMaxBaselineExt = 30;
  // Only non-failure is required, since the match result for the replacement is not fixed.
  ASSERT_NE(GpiCreateLogFont(hps, nullptr, 1, &fa), GPI_ERROR);
  EXPECT_STREQ(Metrics().szFamilyname, "DejaVu Sans");
  // Deleting the font in use falls back to the default font.
  EXPECT_TRUE(GpiDeleteSetId(hps, 1));
  EXPECT_FALSE(GpiDeleteSetId(hps, 1));
  EXPECT_EQ(GpiQueryCharSet(hps), LCID_DEFAULT);
  const FONTMETRICS back = Metrics();
  // The whole record must be byte-identical to the untouched default.
  EXPECT_EQ(std::memcmp(&back, &standard, sizeof standard), 0);
  // An all-zero record, as a chooser cancelled before any font was chosen leaves it, gives the
  // default font.
  const FATTRS zero{};
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &zero), FONT_DEFAULT);
  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  EXPECT_STREQ(Metrics().szFamilyname, standard.szFamilyname);
  EXPECT_EQ(Metrics().lMaxBaselineExt, standard.lMaxBaselineExt);
}

TEST_F(Gpi, MetricsCopyNoMoreThanAskedFor) {
  FONTMETRICS m;
  // The 0xAB fill marks unwritten bytes. With 40 asked for, the family name at the start is
  // written, byte 40 onward keeps 0xAB, and so lMaxBaselineExt still reads 0xABABABAB.
  std::memset(&m, 0xAB, sizeof m);
  ASSERT_TRUE(GpiQueryFontMetrics(hps, 40, &m));
  EXPECT_NE(m.szFamilyname[0], char(0xAB));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(&m)[40], 0xAB);
  EXPECT_EQ(m.lMaxBaselineExt, LONG(0xABABABAB));
  EXPECT_FALSE(GpiQueryFontMetrics(hps, -1, &m));
  EXPECT_FALSE(GpiQueryFontMetrics(hps, sizeof m, nullptr));
}

// --- text output ---------------------------------------------------------------------------------

TEST_F(Gpi, TextSitsOnTheBaselineAtY) {
  GpiSetColor(hps, CLR_BLACK);
  const FONTMETRICS m = Metrics();
  const POINTL at{20, 40};
  // The baseline is at y: the stem of "H" inks row 40, and row 39 stays clear. x1 bounds the first
  // cell.
  ASSERT_EQ(GpiCharStringAt(hps, &at, 1, "H"), GPI_OK);
  const int x1 = 20 + m.lAveCharWidth;
  EXPECT_TRUE(RowHasDark(40, 20, x1)) << "the stem reaches the baseline";
  EXPECT_FALSE(RowHasDark(39, 0, kWidth)) << "nothing below the baseline";
  EXPECT_FALSE(RowHasDark(40 + m.lMaxAscender, 0, kWidth)) << "nothing above the ascender";
  // "p" is drawn over "H" without clearing; row 39, which "H" left blank, must now have ink.
  ASSERT_EQ(GpiCharStringAt(hps, &at, 1, "p"), GPI_OK);
  EXPECT_TRUE(RowHasDark(39, 20, x1)) << "a descender goes below";
  EXPECT_FALSE(RowHasDark(40 - m.lMaxDescender - 1, 0, kWidth)) << "no deeper than the descender";
}

TEST_F(Gpi, TextInPiecesMatchesTextInOneCall) {
  const char* faces[] = {nullptr, "System Proportional"};
  for (const char* face : faces) {
    SCOPED_TRACE(face != nullptr ? face : "default font");
    if (face != nullptr) {
      const FATTRS fa = Attrs(face);
      GpiCreateLogFont(hps, nullptr, 1, &fa);
      GpiSetCharSet(hps, 1);
      // An 11-point box.
      const SIZEF box = CharBoxFor(hps, 110);
      GpiSetCharBox(hps, &box);
    }
    image.fill(Qt::white);
    const POINTL at{3, 50};
    ASSERT_EQ(GpiCharStringAt(hps, &at, 13, "Whole, in one"), GPI_OK);
    POINTL end{};
    GpiQueryCurrentPosition(hps, &end);
    const QImage once = image.copy();

    image.fill(Qt::white);
    ASSERT_EQ(GpiCharStringAt(hps, &at, 5, "Whole"), GPI_OK);
    // A zero-length string succeeds and does not move the position.
    ASSERT_EQ(GpiCharString(hps, 0, ""), GPI_OK);
    ASSERT_EQ(GpiCharString(hps, 4, ", in"), GPI_OK);
    ASSERT_EQ(GpiCharString(hps, 4, " one"), GPI_OK);
    POINTL end2{};
    GpiQueryCurrentPosition(hps, &end2);
    // Each continued call starts at the position the previous call left.
    EXPECT_EQ(end2.x, end.x);
    EXPECT_EQ(end2.y, 50);
    EXPECT_TRUE(image == once) << "continued text lands where one call puts it";
    if (face == nullptr) {
      // For the fixed default font, 13 characters advance exactly 13 whole cells from x 3.
      EXPECT_EQ(end.x, 3 + 13 * Metrics().lAveCharWidth) << "fixed cells are whole pixels";
    }
  }
}

TEST_F(Gpi, BackMixDecidesWhetherTheCellsAreFilled) {
  const FONTMETRICS m = Metrics();
  // Two cells of spaces; x1 is exclusive.
  const int x0 = 10, y = 40, x1 = x0 + 2 * m.lAveCharWidth;
  for (LONG mix : {BM_LEAVEALONE, BM_OVERPAINT}) {
    SCOPED_TRACE(mix);
    image.fill(Qt::white);
    GpiSetBackColor(hps, CLR_RED);
    GpiSetBackMix(hps, mix);
    const POINTL at{x0, y};
    ASSERT_EQ(GpiCharStringAt(hps, &at, 2, "  "), GPI_OK);
    // BM_OVERPAINT fills the cells with the back colour even without glyph ink; BM_LEAVEALONE
    // leaves them white.
    const QRgb inside = mix == BM_OVERPAINT ? 0xFF0000 : 0xFFFFFF;
    // A cell spans y - lMaxDescender to y + lMaxAscender - 1 and x0 to x1 - 1. The four probes
    // check just outside each edge.
    EXPECT_EQ(At(x0, y - m.lMaxDescender), inside);
    EXPECT_EQ(At(x1 - 1, y + m.lMaxAscender - 1), inside);
    for (auto [x, yy] : {std::pair{x0 - 1, y}, {x1, y}, {x0, y + m.lMaxAscender}, {x0, y - m.lMaxDescender - 1}})
      EXPECT_EQ(At(x, yy), 0xFFFFFFu) << x << "," << yy;
  }
}

TEST_F(Gpi, TextTakesTheForegroundColour) {
  // For text, CLR_DEFAULT is WindowText, while for fills it is Base.
  const QRgb neutral = QGuiApplication::palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
  const struct {
    LONG index;
    QRgb rgb;
  } cases[] = {{CLR_BLUE, 0x0000FF}, {CLR_RED, 0xFF0000}, {CLR_DEFAULT, neutral}, {CLR_NEUTRAL, neutral}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    image.fill(Qt::white);
    GpiSetColor(hps, c.index);
    const POINTL at{10, 40};
    // Full blocks cover whole pixels in any font; the stems of a letter in an unhinted font may
    // cover none of them completely.
    GpiSetCp(hps, 437);
    ASSERT_EQ(GpiCharStringAt(hps, &at, 4, "\xDB\xDB\xDB\xDB"), GPI_OK);
    // exact counts pixels of the exact colour. foreign counts pixels darker than the colour in any
    // channel: for 0x0000FF an edge pixel of 0x8080FF passes, but any blue below 0xFF counts.
    int exact = 0, foreign = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const QRgb px = At(x, y);
        if (px == c.rgb) {
          ++exact;
        } else if (px != 0xFFFFFF) {
          // Edges blend the colour with white: no channel may fall below the colour's own.
          if (qRed(px) < qRed(c.rgb) || qGreen(px) < qGreen(c.rgb) || qBlue(px) < qBlue(c.rgb)) ++foreign;
        }
      }
    EXPECT_GT(exact, 0);
    EXPECT_EQ(foreign, 0);
  }
}

TEST_F(Gpi, BytesAreDrawnThroughTheCodePage) {
  const POINTL at{5, 60};
  GpiSetCp(hps, 37);
  // Five code page 37 bytes must give the same pixels as "Hello" in code page 1208, so bytes are
  // converted through the code page before drawing.
  ASSERT_EQ(GpiCharStringAt(hps, &at, 5, "\xC8\x85\x93\x93\x96"), GPI_OK);
  const QImage ebcdic = image.copy();
  image.fill(Qt::white);
  GpiSetCp(hps, 1208);
  ASSERT_EQ(GpiCharStringAt(hps, &at, 5, "Hello"), GPI_OK);
  EXPECT_TRUE(RowHasDark(60, 5, kWidth));
  EXPECT_TRUE(image == ebcdic);
  POINTL end{};
  GpiQueryCurrentPosition(hps, &end);

  // The same characters arriving as single bytes or as UTF-8 sequences look the same and end at the
  // same place.
  image.fill(Qt::white);
  GpiSetCp(hps, 437);
  // Seven bytes in code page 437 and ten in UTF-8 are the same seven characters, so both end seven
  // cells on.
  ASSERT_EQ(GpiCharStringAt(hps, &at, 7, "H\x82llo \xC9"), GPI_OK);
  POINTL end437{};
  GpiQueryCurrentPosition(hps, &end437);
  const QImage pc = image.copy();
  image.fill(Qt::white);
  GpiSetCp(hps, 1208);
  ASSERT_EQ(GpiCharStringAt(hps, &at, 10, "H\xC3\xA9llo \xE2\x95\x94"), GPI_OK);
  POINTL end1208{};
  GpiQueryCurrentPosition(hps, &end1208);
  EXPECT_EQ(end437.x, end1208.x);
  EXPECT_EQ(end437.x, at.x + 7 * Metrics().lAveCharWidth);
  EXPECT_TRUE(image == pc);
}

TEST_F(Gpi, BoxLinesJoinAcrossRows) {
  GpiSetCp(hps, 437);
  GpiSetColor(hps, CLR_BLACK);
  const FONTMETRICS m = Metrics();
  // The second glyph sits one row height higher, directly on top of the first cell.
  const LONG row = m.lMaxBaselineExt;
  const LONG y0 = 30;
  for (LONG y : {y0, y0 + row}) {
    const POINTL at{10, y};
    ASSERT_EQ(GpiCharStringAt(hps, &at, 1, "\xB3"), GPI_OK);  // │
  }
  int column = -1;
  // The first inked column in the lower glyph's cell.
  for (int x = 10; x < 10 + m.lAveCharWidth && column < 0; ++x)
    if (Dark(At(x, y0))) column = x;
  ASSERT_GE(column, 0);
  // Every pixel of that column from the bottom of the lower cell to the top of the upper cell must
  // be inked.
  for (LONG y = y0 - m.lMaxDescender; y < y0 + row + m.lMaxAscender; ++y)
    EXPECT_TRUE(Dark(At(column, y))) << "gap at y " << y;
}

TEST_F(Gpi, DrawingStaysInsideTheClip) {
  PsDestroy(hps);
  // The clip is the left half only.
  hps = PsCreateForImage(&image, QRegion(0, 0, kWidth / 2, kHeight), NULLHANDLE);
  RECTL all{0, 0, kWidth, kHeight};
  ASSERT_TRUE(WinFillRect(hps, &all, CLR_BLACK));
  EXPECT_EQ(At(kWidth / 2 - 1, 0), 0x000000u);
  EXPECT_EQ(At(kWidth / 2, 0), 0xFFFFFFu);
  EXPECT_EQ(At(kWidth - 1, kHeight - 1), 0xFFFFFFu);
  GpiSetColor(hps, CLR_WHITE);
  GpiSetBackColor(hps, CLR_RED);
  GpiSetBackMix(hps, BM_OVERPAINT);
  const POINTL at{kWidth / 2 - 20, 40};
  // The text starts 20 pels left of the clip edge, so its cells cross it.
  ASSERT_EQ(GpiCharStringAt(hps, &at, 10, "HHHHHHHHHH"), GPI_OK);
  const LONG cellTop = 40 + Metrics().lMaxAscender - 1;  // above the letters, inside the cells
  EXPECT_EQ(At(kWidth / 2 - 1, cellTop), 0xFF0000u);
  EXPECT_EQ(At(kWidth / 2, cellTop), 0xFFFFFFu) << "nothing right of the clip";
  // Red counts as dark (qGray of 0xFF0000 is 87), so this also catches background fill past the
  // clip.
  EXPECT_FALSE(RowHasDark(40, kWidth / 2, kWidth));

  // An empty clip draws nothing but text still advances.
  PsDestroy(hps);
  image.fill(Qt::white);
  // With an empty region, fills still report success but draw nothing, and text still advances
  // three cells.
  hps = PsCreateForImage(&image, QRegion(), NULLHANDLE);
  ASSERT_TRUE(WinFillRect(hps, &all, CLR_BLACK));
  ASSERT_EQ(GpiCharStringAt(hps, &at, 3, "abc"), GPI_OK);
  POINTL end{};
  GpiQueryCurrentPosition(hps, &end);
  EXPECT_EQ(end.x, at.x + 3 * Metrics().lAveCharWidth);
  // pixel() on an RGB32 image includes an alpha of 0xFF, hence the comparison with 0xFFFFFFFF.
  EXPECT_TRUE(image.pixel(0, 0) == 0xFFFFFFFFu && image.pixel(kWidth - 1, kHeight - 1) == 0xFFFFFFFFu);
}

TEST_F(Gpi, BadTextArgumentsFailWithoutMoving) {
  const POINTL start{7, 9};
  // A known current position. Each bad call (a negative length, a null string with a length, or a
  // null point) must fail and leave it unchanged.
  GpiMove(hps, &start);
  const POINTL elsewhere{50, 50};
  EXPECT_EQ(GpiCharStringAt(hps, &elsewhere, -1, "abc"), GPI_ERROR);
  EXPECT_EQ(GpiCharString(hps, -5, "abc"), GPI_ERROR);
  EXPECT_EQ(GpiCharString(hps, 3, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiCharStringAt(hps, nullptr, 3, "abc"), GPI_ERROR);
  POINTL now{};
  ASSERT_TRUE(GpiQueryCurrentPosition(hps, &now));
  EXPECT_EQ(now.x, 7);
  EXPECT_EQ(now.y, 9);
  // A zero length with a null string succeeds and moves to elsewhere.
  EXPECT_EQ(GpiCharStringAt(hps, &elsewhere, 0, nullptr), GPI_OK) << "nothing to draw is no error";
  ASSERT_TRUE(GpiQueryCurrentPosition(hps, &now));
  EXPECT_EQ(now.x, 50);
  // No call in this test drew anything.
  for (int y = 0; y < kHeight; ++y) ASSERT_FALSE(RowHasDark(y, 0, kWidth));
}

}  // namespace
