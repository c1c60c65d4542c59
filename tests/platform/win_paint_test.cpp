// Painting through the backing store, checked on its pixels: scrolling moves pixels and
// invalidates only the uncovered strip, a paint draws only what was invalid, resizing invalidates
// as the class asks, and child windows are clipped out.
#include "pmgpi.h"
#include "win_fixture.h"

using namespace wintest;

namespace {

// The child size used by most tests; kH also flips y between the two coordinate systems.
constexpr LONG kW = 60, kH = 40;

class PaintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    top = MakeTopWindow(200, 200);
    // The three classes differ only in their class styles.
    ASSERT_TRUE(WinRegisterClass(hab, "WinTest.SizeRedraw", RecordingProc, CS_SIZEREDRAW, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "WinTest.SyncPaint", RecordingProc, CS_SIZEREDRAW | CS_SYNCPAINT, 0));
    ASSERT_TRUE(WinRegisterClass(hab, "WinTest.ClipChildren", RecordingProc, CS_CLIPCHILDREN, 0));
  }

  // The parent also owns the child, and every child gets the id 3.
  HWND Child(HWND parent, PCSZ cls, LONG x, LONG y, LONG cx, LONG cy) {
    return WinCreateWindow(parent, cls, "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, 3, nullptr, nullptr);
  }

  // Every pixel gets a colour of its own, so a moved pixel can be traced to where it came from.
  static QRgb Pattern(int x, int y) { return qRgb(x * 4, y * 6, 128); }
  // The pattern is written straight into the backing image, and then the whole window is
  // validated, so only the step under test creates invalid area. For 60×40, x * 4 ≤ 236 and y * 6
  // ≤ 234, so every pixel differs.
  void FillPattern(HWND w) {
    QImage& img = WindowEnsureBacking(*WindowFromHandle(w));
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, Pattern(x, y));
    WinValidateRect(w, nullptr, FALSE);
  }

  HWND top = NULLHANDLE;
};

// With no scroll rectangle, the whole window scrolls.
struct ScrollCase {
  const char* name;
  LONG dx, dy;
  std::optional<RECTL> scroll;
  RECTL strip;  // bottom-left coordinates
};

TEST_F(PaintTest, ScrollMovesPixelsAndInvalidatesOnlyTheUncoveredStrip) {
  // Contents moving up by 10 uncover the bottom strip 0..10; moving down uncovers the top rows
  // 30..40. Inside the rectangle, moving up by 5 uncovers 10..15 at its bottom.
  const ScrollCase cases[] = {
      {"contents up", 0, 10, std::nullopt, {0, 0, kW, 10}},
      {"contents down", 0, -10, std::nullopt, {0, kH - 10, kW, kH}},
      {"contents right", 7, 0, std::nullopt, {0, 0, 7, kH}},
      {"contents left", -7, 0, std::nullopt, {kW - 7, 0, kW, kH}},
      {"inside a rectangle", 0, 5, RECTL{10, 10, 50, 30}, {10, 10, 50, 15}},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh child per case keeps each case's invalid area apart.
    const HWND w = Child(top, kRecordingClass, 0, 0, kW, kH);
    FillPattern(w);
    const QImage before = WindowBackingStore(w);
    RECTL update{};
    const LONG kind =
        WinScrollWindow(w, c.dx, c.dy, c.scroll ? &*c.scroll : nullptr, nullptr, NULLHANDLE, &update, SW_INVALIDATERGN);
    // The uncovered strip is one rectangle, so the region kind is RGN_RECT.
    EXPECT_EQ(kind, RGN_RECT);

    const QImage after = WindowBackingStore(w);
    const Window& rec = *WindowFromHandle(w);
    const QRect scrollQt = c.scroll ? WindowRectToQt(rec, *c.scroll) : QRect(0, 0, kW, kH);
    const QRect stripQt = WindowRectToQt(rec, c.strip);
    int checked = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (stripQt.contains(x, y)) continue;
        // Qt's y runs down, so contents moving up by dy come from dy rows further down.
        const QPoint from = scrollQt.contains(x, y) ? QPoint(x - c.dx, y + c.dy) : QPoint(x, y);
        ASSERT_EQ(after.pixel(x, y), before.pixel(from)) << "pixel " << x << "," << y;
        ++checked;
      }
    EXPECT_GT(checked, 0);

    // The invalid region must be exactly the strip, with nothing left from the earlier validation.
    EXPECT_EQ(rec.invalid, QRegion(stripQt)) << "only the uncovered strip waits for a paint";
    RECTL r;
    ASSERT_TRUE(WinQueryUpdateRect(w, &r));
    // WinQueryUpdateRect and the rectangle returned by the scroll must both equal the strip in
    // bottom-left coordinates.
    for (const RECTL& got : {r, update}) {
      EXPECT_EQ(got.xLeft, c.strip.xLeft);
      EXPECT_EQ(got.yBottom, c.strip.yBottom);
      EXPECT_EQ(got.xRight, c.strip.xRight);
      EXPECT_EQ(got.yTop, c.strip.yTop);
    }
    WinDestroyWindow(w);
  }
}

TEST_F(PaintTest, AnInvalidAreaMovesWithItsPixels) {
  const HWND w = Child(top, kRecordingClass, 0, 0, kW, kH);
  FillPattern(w);
  const RECTL spot{5, 5, 10, 10};
  WinInvalidateRect(w, &spot, FALSE);
  WinScrollWindow(w, 0, 3, nullptr, nullptr, NULLHANDLE, nullptr, 0);  // no SW_INVALIDATERGN: the strip stays valid
  RECTL r;
  ASSERT_TRUE(WinQueryUpdateRect(w, &r));
  // The spot 5..10 moves up by 3 to 8..13.
  EXPECT_EQ(r.yBottom, 8);
  EXPECT_EQ(r.yTop, 13);
  EXPECT_EQ(r.xLeft, 5);
}

TEST_F(PaintTest, BeginPaintDrawsOnlyWhatWasInvalid) {
  const HWND w = Child(top, kRecordingClass, 0, 0, kW, kH);
  FillPattern(w);
  const RECTL spot{10, 5, 20, 15};
  WinInvalidateRect(w, &spot, FALSE);
  RECTL painted{};
  // The handler fills the whole window red, but only the invalid spot may change. Returning a null
  // result counts as handled, so WinDefWindowProc is skipped.
  CurrentHandler() = [&](HWND h, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (msg != WM_PAINT) return std::nullopt;
    const HPS hps = WinBeginPaint(h, NULLHANDLE, &painted);
    const RECTL all{0, 0, kW, kH};
    WinFillRect(hps, &all, CLR_RED);
    WinEndPaint(hps);
    return MRESULT(nullptr);
  };
  // WinUpdateWindow delivers WM_PAINT to the handler before it returns.
  ASSERT_TRUE(WinUpdateWindow(w));
  EXPECT_EQ(painted.xLeft, 10);
  EXPECT_EQ(painted.yBottom, 5);
  EXPECT_EQ(painted.xRight, 20);
  EXPECT_EQ(painted.yTop, 15);
  const QImage img = WindowBackingStore(w);
  const QRect spotQt = WindowRectToQt(*WindowFromHandle(w), spot);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(img.pixel(x, y) == qRgb(255, 0, 0), spotQt.contains(x, y)) << x << "," << y;
  RECTL r;
  // WinEndPaint has validated the spot, so nothing is left to paint.
  EXPECT_FALSE(WinQueryUpdateRect(w, &r));
}

TEST_F(PaintTest, ResizeInvalidatesAsTheClassAsks) {
  struct Case {
    PCSZ cls;
    bool all;
    bool paintsAtOnce;
  };
  for (const Case c : {Case{kRecordingClass, false, false}, Case{"WinTest.SizeRedraw", true, false},
                       Case{"WinTest.SyncPaint", true, true}}) {
    SCOPED_TRACE(c.cls);
    const HWND w = Child(top, c.cls, 0, 0, kW, kH);
    FillPattern(w);
    Log().clear();
    // The window grows by 20 in width and 10 in height.
    ASSERT_TRUE(WinSetWindowPos(w, HWND_TOP, 0, 0, kW + 20, kH + 10, SWP_SIZE));
    // WM_SIZE must carry the old size in mp1 and the new size in mp2.
    const Expect size{WM_SIZE, sent, LONGFROMMP(MPFROM2SHORT(kW, kH)), LONGFROMMP(MPFROM2SHORT(kW + 20, kH + 10))};
    // A class that paints at once gets its WM_PAINT sent, not through the queue.
    if (c.paintsAtOnce)
      ExpectSequence({size, {WM_PAINT, sent}}, {WM_SIZE, WM_PAINT});
    else
      ExpectSequence({size}, {WM_SIZE, WM_PAINT});
    const Window& rec = *WindowFromHandle(w);
    const QRegion whole(0, 0, kW + 20, kH + 10);
    // The old pixels keep their place above the bottom-left corner, ten rows lower in Qt's terms.
    const QRegion fresh = whole - QRegion(0, 10, kW, kH);
    // A class that paints at once has painted already, so nothing stays invalid. The plain class
    // gets only the new area, and CS_SIZEREDRAW gets the whole window.
    if (c.paintsAtOnce)
      EXPECT_TRUE(rec.invalid.isEmpty());
    else
      EXPECT_EQ(rec.invalid, c.all ? whole : fresh);
    if (!c.paintsAtOnce) {
      // The old top row, Qt row 39, now lies at row 49 after the window grew by 10 rows.
      EXPECT_EQ(WindowBackingStore(w).pixel(3, 10 + kH - 1), Pattern(3, kH - 1));
    }
    WinDestroyWindow(w);
  }
}

TEST_F(PaintTest, ClipChildrenKeepsTheParentOffItsChildren) {
  for (PCSZ cls : {kRecordingClass, "WinTest.ClipChildren"}) {
    SCOPED_TRACE(cls);
    const HWND parent = Child(top, cls, 0, 0, kW, kH);
    const HWND child = Child(parent, kRecordingClass, 10, 10, 20, 20);
    ASSERT_NE(child, NULLHANDLE);
    // WinGetPS draws outside WM_PAINT, so only the class decides whether the child is excluded.
    const HPS hps = WinGetPS(parent);
    const RECTL all{0, 0, kW, kH};
    WinFillRect(hps, &all, CLR_BLUE);
    WinReleasePS(hps);
    const QImage img = WindowBackingStore(parent);
    const bool clips = cls != kRecordingClass;
    // The corner lies outside the child, so it is blue for both classes.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 255));
    // (15, 15) bottom-left lies under the child.
    EXPECT_EQ(img.pixel(15, kH - 1 - 15) == qRgb(0, 0, 255), !clips);
    WinDestroyWindow(parent);
  }
}

}  // namespace
