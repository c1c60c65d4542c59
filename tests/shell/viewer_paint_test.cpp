// Which rows a paint draws for an update rectangle, checked on the pixels of an unclipped image.
#include "platform_testing.h"
#include "view/paint.h"
#include "viewer_fixture.h"

namespace {

class PaintRowsTest : public ViewerTest {
 protected:
  // Rows of full blocks (code page 437), so that a drawn row inks the middle of its band.
  void SetUp() override {
    ViewerTest::SetUp();
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(20, '\xDB') + "\r\n";
    ASSERT_EQ(document_.Open(MakeFile("blocks.txt", text).c_str(), 1000, nullptr), NO_ERROR);
    ASSERT_TRUE(document_.WaitForReadyRows(40, 60000));
  }

  Document document_;
  AllRows rows_{document_};

  // Paints into a 10-row image with the given update band (rows counted from the top of the
  // client, and `pixels` more below it) and returns, per band, whether it has ink.
  std::vector<bool> Paint(USHORT topRow, LONG updateTopRow, LONG updateBottomRow, BOOL exactRange, LONG pixels = 0) {
    QImage probe(10, 10, QImage::Format_RGB32);
    HPS measure = CreateImagePS(&probe);
    GpiSetCp(measure, 437);
    FONTMETRICS metrics{};
    GpiQueryFontMetrics(measure, sizeof metrics, &metrics);
    DestroyImagePS(measure);
    const LONG rh = metrics.lMaxBaselineExt;
    const LONG height = 10 * rh;
    QImage image(200, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    HPS hps = CreateImagePS(&image);
    GpiSetColor(hps, CLR_WHITE);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    View view;
    view.settings.codePage = 437;
    view.viewport.topRow = topRow;
    view.viewport.clientHeight = height;
    QueryViewExtent(rows_, view.extent);
    RECTL update{0, height - updateBottomRow * rh - pixels, 200, height - updateTopRow * rh};
    const PaintedRows painted = PaintRows(hps, rows_, view.settings, view.viewport, view.extent, update, exactRange);
    DestroyImagePS(hps);
    EXPECT_EQ(painted.cell.lineHeight, rh);
    std::vector<bool> inked;
    for (int band = 0; band < 10; ++band) inked.push_back(image.pixelColor(5, band * rh + rh / 2) != QColor(Qt::black));
    return inked;
  }
};

TEST_F(PaintRowsTest, FullRepaintDrawsEveryBandFromTheTopRow) {
  std::vector<bool> inked = Paint(0, 0, 10, FALSE);
  EXPECT_EQ(inked, std::vector<bool>(10, true));
}

TEST_F(PaintRowsTest, BottomBandAlsoDrawsTheRowAbove) {
  // After a one-row scroll down only the bottom band is invalid: rows top + 8, 9 (and 10, below).
  std::vector<bool> inked = Paint(5, 9, 10, FALSE);
  std::vector<bool> expected(10, false);
  expected[8] = expected[9] = true;
  EXPECT_EQ(inked, expected);
}

TEST_F(PaintRowsTest, ExactRangeWithAOnePixelBandDrawsOnlyThatRow) {
  // The highlight's rectangle: one pixel high at the top edge of row 4's band.
  std::vector<bool> inked = Paint(0, 4, 4, TRUE, 1);
  std::vector<bool> expected(10, false);
  expected[4] = true;
  EXPECT_EQ(inked, expected);
}

TEST_F(PaintRowsTest, RowsPastTheEndAreNotDrawn) {
  std::vector<bool> inked = Paint(35, 0, 10, FALSE);
  std::vector<bool> expected(10, false);
  for (int i = 0; i < 5; ++i) expected[i] = true;
  EXPECT_EQ(inked, expected);
}

// A hex row's offset, digits and separators are the viewer's own text: under an EBCDIC code page
// they are drawn exactly as under UTF-8, lit or marked or neither, and only the character column
// between the two "*" differs.
TEST_F(ViewerTest, HexRowsDrawTheirOwnTextReadableInEveryCodePage) {
  Document document;
  const AllRows rows(document);
  ASSERT_EQ(document.Open(MakeFile("host.bin",
                                   "\xC8\x85\x93\x93\x96\x40\xE6\x96\x99\x93\x84\x25"
                                   "ABCD")
                              .c_str(),
                          100, nullptr),
            NO_ERROR);
  document.SetHexMode(TRUE);
  char row[HEX_ROW_LENGTH_MAX + 1] = {};
  ULONG length = 0;
  ASSERT_EQ(document.GetDisplayLine(0, row, sizeof row, &length), DOCUMENT_OK);
  const LONG columnStart = static_cast<LONG>(std::string(row, length).find('*'));
  const size_t dump = std::string(row, length).find("c8");
  ASSERT_NE(dump, std::string::npos);
  const auto paint = [&rows](USHORT codePage, const std::vector<HitMark>& marks, LONG* cellWidth) {
    QImage image(900, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    HPS hps = CreateImagePS(&image);
    GpiSetColor(hps, CLR_WHITE);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    View view;
    view.settings.codePage = codePage;
    view.settings.hexMode = 1;
    view.viewport.clientHeight = 40;
    view.hit = {TRUE, 0, [marks](RowNumber, const char*, size_t, BOOL, BOOL, std::vector<HitMark>& out) {
                  out.insert(out.end(), marks.begin(), marks.end());
                }};
    QueryViewExtent(rows, view.extent);
    const RECTL update{0, 0, 900, 40};
    const PaintedRows painted = PaintRows(hps, rows, view.settings, view.viewport, view.extent, update, TRUE,
                                          marks.empty() ? nullptr : &view.hit);
    DestroyImagePS(hps);
    *cellWidth = painted.cell.cellWidth;
    return image;
  };
  const size_t chars = static_cast<size_t>(columnStart) + 1;
  // Marks as the search gives them: a hit's digits (the middle "-" within one), its characters.
  const struct {
    const char* what;
    std::vector<HitMark> marks;
  } cases[] = {
      {"unlit", {}},
      {"lit digits", {{dump, dump + 8, TRUE}}},
      {"marked digits across the middle", {{dump + 18, dump + 29, FALSE}}},
      {"lit and marked, digits and characters",
       {{dump, dump + 8, TRUE}, {dump + 9, dump + 14, FALSE}, {chars, chars + 3, TRUE}, {chars + 3, chars + 5, FALSE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LONG cell = 0;
    const QImage ebcdic = paint(37, c.marks, &cell);
    const QImage utf8 = paint(1208, c.marks, &cell);
    ASSERT_GT(cell, 0);
    ASSERT_GT(columnStart, 0);
    const LONG ownTextWidth = (columnStart + 1) * cell;
    EXPECT_EQ(ebcdic.copy(0, 0, ownTextWidth, 40), utf8.copy(0, 0, ownTextWidth, 40))
        << "the offset and the hex digits look the same in every code page";
    EXPECT_NE(ebcdic.copy(ownTextWidth, 0, 16 * cell, 40), utf8.copy(ownTextWidth, 0, 16 * cell, 40))
        << "the character column follows the code page";
    if (!c.marks.empty()) {
      EXPECT_NE(ebcdic.copy(0, 0, ownTextWidth, 40), paint(37, {}, &cell).copy(0, 0, ownTextWidth, 40))
          << "the marks are drawn";
    }
  }
}

// A line longer than a row shows is cut where the row buffer ends: the horizontal range ends there,
// as for a line that ends there, and a bar after the last character marks the cut.
TEST_F(ViewerTest, ALongLineIsCutWhereTheRowEndsAndTheCutIsMarked) {
  struct Shown {
    LONG maxLeftOffset;
    QImage image;
  };
  const auto show = [this](const std::string& name, size_t length) {
    StartViewer({MakeFile(name, std::string(length, 'x') + "\nshort\n")});
    WaitForLoad();
    SizeClient(300, 100);
    WinSendMsg(viewer().windows.client, WM_HSCROLL, MPVOID,
               MPFROM2SHORT(ScrollBarPosition(viewer().viewport.maxLeftOffset, viewer().viewport.maxLeftOffset),
                            SB_SLIDERTRACK));
    WinUpdateWindow(viewer().windows.client);
    Shown shown{viewer().viewport.maxLeftOffset, WindowBackingStore(viewer().windows.client)};
    CloseViewer();
    return shown;
  };
  const Shown whole = show("whole.txt", ROW_BUFFER_SIZE);
  const Shown cut = show("cut.txt", 5000);
  EXPECT_GT(whole.maxLeftOffset, 0);
  EXPECT_EQ(cut.maxLeftOffset, whole.maxLeftOffset) << "the range ends where the row does";
  EXPECT_NE(cut.image, whole.image) << "the cut is marked";
}

}  // namespace
