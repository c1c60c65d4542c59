// Logical fonts, the character box and font metrics: turning FATTRS into a Qt font, once.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gpi_state.h"

namespace {

constexpr LONG kMaxLcid = 254;

bool HaveGui() { return qGuiApp != nullptr; }

double Dpi(bool vertical) {
  if (!HaveGui()) return 96.0;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96.0;
  const double dpi = vertical ? screen->logicalDotsPerInchY() : screen->logicalDotsPerInchX();
  return dpi > 0 ? dpi : 96.0;
}

QString FaceNameOf(const FATTRS& attrs) {
  return QString::fromUtf8(attrs.szFacename, static_cast<qsizetype>(strnlen(attrs.szFacename, FACESIZE)));
}

// The fixed-pitch system font at its own size: what a presentation space draws with by default.
QFont SystemFixedFont() { return QFontDatabase::systemFont(QFontDatabase::FixedFont); }

int PixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * Dpi(true) / 72.0)));
}

struct Face {
  QString family;
  QString style;  // empty: chosen by the flags of the attributes
  bool matched = false;
};

bool IsPlainStyle(const QString& style) {
  return style.isEmpty() || style.compare(u"Regular", Qt::CaseInsensitive) == 0 ||
         style.compare(u"Book", Qt::CaseInsensitive) == 0 || style.compare(u"Normal", Qt::CaseInsensitive) == 0 ||
         style.compare(u"Roman", Qt::CaseInsensitive) == 0;
}

// Face names may be a family alone ("DejaVu Sans Mono") or a family followed by a style ("DejaVu Sans
// Mono Bold"), as the metrics report them; the two system names stand for the desktop's fonts.
Face ResolveFace(const QString& name) {
  if (name.isEmpty()) return {SystemFixedFont().family(), {}, false};
  if (name == u"System Monospaced") return {SystemFixedFont().family(), {}, true};
  if (name == u"System Proportional") return {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), {}, true};
  if (QFontDatabase::hasFamily(name)) return {name, {}, true};
  const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
  for (qsizetype n = words.size() - 1; n >= 1; --n) {
    const QString family = words.first(n).join(u' ');
    const QString style = words.sliced(n).join(u' ');
    if (!QFontDatabase::hasFamily(family)) continue;
    for (const QString& known : QFontDatabase::styles(family))
      if (known.compare(style, Qt::CaseInsensitive) == 0) return {family, known, true};
  }
  // Let the font configuration substitute its nearest font for a name it does not have.
  return {name, {}, false};
}

void CopyName(char* out, const QString& name) {
  std::memset(out, 0, FACESIZE);
  QByteArray bytes = name.toUtf8();
  qsizetype n = std::min<qsizetype>(bytes.size(), FACESIZE - 1);
  // Never cut a UTF-8 sequence in half.
  while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(out, bytes.constData(), static_cast<size_t>(n));
}

std::shared_ptr<const RealizedFont> Realize(QFont font, const QString& style, bool kerning) {
  font.setKerning(kerning);
  const QFontInfo info(font);
  auto rf = std::make_shared<RealizedFont>();
  const bool fixed = info.fixedPitch() || GpiHasFixedAdvances(font);
  if (fixed) {
    const double advance = QFontMetricsF(font).horizontalAdvance(QChar(u'M'));
    rf->cell = std::max(1, static_cast<int>(std::lround(advance)));
    if (rf->cell != advance) font.setLetterSpacing(QFont::AbsoluteSpacing, rf->cell - advance);
  }
  const QFontMetrics fm(font);
  if (fixed && !font.underline() && !font.strikeOut() && font.stretch() == QFont::AnyStretch) {
    // Only a raw font of the same weight and slant draws what the Qt font draws; a synthesised bold
    // or italic would be lost.
    const QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid() && raw.style() == info.style() && std::abs(raw.weight() - info.weight()) < 50) rf->raw = raw;
  }
  rf->font = font;
  rf->fm = QFontMetricsF(font);
  rf->ascent = fm.ascent();
  rf->descent = fm.descent();

  FONTMETRICS& m = rf->metrics;
  const QString realStyle = style.isEmpty() ? info.styleName() : style;
  CopyName(m.szFamilyname, info.family());
  CopyName(m.szFacename, IsPlainStyle(realStyle) ? info.family() : info.family() + u' ' + realStyle);
  const int px = font.pixelSize();
  const double dpiY = Dpi(true);
  m.lEmHeight = px;
  m.lXHeight = fm.xHeight();
  m.lMaxAscender = fm.ascent();
  m.lMaxDescender = fm.descent();
  m.lLowerCaseAscent = -fm.tightBoundingRect(QStringLiteral("d")).top();
  m.lLowerCaseDescent = std::max(0, fm.tightBoundingRect(QStringLiteral("p")).bottom());
  m.lMaxBaselineExt = fm.ascent() + fm.descent();
  m.lInternalLeading = std::max(0, m.lMaxBaselineExt - px);
  m.lExternalLeading = std::max(0, fm.leading());
  m.lAveCharWidth = fixed ? rf->cell : fm.averageCharWidth();
  m.lMaxCharInc = fixed ? rf->cell : fm.maxWidth();
  m.lEmInc = fixed ? rf->cell : fm.horizontalAdvance(QChar(u'M'));
  m.sXDeviceRes = static_cast<SHORT>(std::lround(Dpi(false)));
  m.sYDeviceRes = static_cast<SHORT>(std::lround(dpiY));
  m.sFirstChar = 0;
  m.sLastChar = 255;
  m.sDefaultChar = 0;
  m.sBreakChar = 32;
  m.sNominalPointSize = static_cast<SHORT>(std::clamp<long>(std::lround(px * 720.0 / dpiY), 0, 32767));
  m.sMinimumPointSize = m.sNominalPointSize;
  m.sMaximumPointSize = m.sNominalPointSize;
  m.usWeightClass = static_cast<USHORT>(std::clamp(info.weight() / 100, 1, 9));
  m.usWidthClass = 5;
  const bool scalable = QFontDatabase::isSmoothlyScalable(info.family(), info.styleName());
  if (scalable) {
    m.fsDefn = FM_DEFN_OUTLINE;
    m.sMinimumPointSize = 10;
    m.sMaximumPointSize = 7200;
  }
  m.fsType = static_cast<USHORT>((fixed ? FM_TYPE_FIXED : 0) | (kerning ? FM_TYPE_KERNING : 0));
  // A face chosen by its style name ("Oblique") reports its slant only through that name.
  const bool italic = info.italic() || realStyle.contains(u"Italic", Qt::CaseInsensitive) ||
                      realStyle.contains(u"Oblique", Qt::CaseInsensitive);
  m.fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (font.underline() ? FM_SEL_UNDERSCORE : 0) |
                                      (font.strikeOut() ? FM_SEL_STRIKEOUT : 0) | (info.bold() ? FM_SEL_BOLD : 0));
  m.lUnderscoreSize = fm.lineWidth();
  m.lUnderscorePosition = fm.underlinePos();
  m.lStrikeoutSize = fm.lineWidth();
  m.lStrikeoutPosition = fm.strikeOutPos();
  return rf;
}

}  // namespace

bool GpiHasFixedAdvances(const QFont& font) {
  QFont plain = font;
  plain.setKerning(false);
  plain.setLetterSpacing(QFont::AbsoluteSpacing, 0);
  const QFontMetricsF fm(plain);
  const double cell = fm.horizontalAdvance(QChar(u'M'));
  if (cell <= 0) return false;
  for (char16_t c = 0x21; c < 0x7F; ++c)
    if (std::abs(fm.horizontalAdvance(QChar(c)) - cell) > cell / 1000.0) return false;
  return true;
}

bool GpiFamilyIsFixedPitch(const QString& family) {
  return QFontDatabase::isFixedPitch(family) || GpiHasFixedAdvances(QFont(family));
}

namespace {

// Realised fonts are kept across presentation spaces: every paint gets a fresh presentation space and
// realises the same font again, and measuring a font is far dearer than drawing a row with it.
std::map<QString, std::shared_ptr<const RealizedFont>>& Cache() {
  static std::map<QString, std::shared_ptr<const RealizedFont>> cache;
  static const bool registered = [] {
    // Fonts must not outlive the application's font database.
    qAddPostRoutine([] { Cache().clear(); });
    return true;
  }();
  (void)registered;
  return cache;
}

std::shared_ptr<const RealizedFont> Cached(const QFont& font, const QString& style, bool kerning) {
  auto& cache = Cache();
  const QString key = font.key() + u'|' + style + (kerning ? QStringLiteral("|k") : QStringLiteral("|-"));
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= 64) cache.clear();
  auto rf = Realize(font, style, kerning);
  cache.emplace(key, rf);
  return rf;
}

int DefaultPixelSize() { return PixelSizeOf(SystemFixedFont()); }

std::shared_ptr<const RealizedFont> MakeFont(const PresentationSpace& ps) {
  auto it = ps.logicalFonts.find(ps.charSet);
  if (it == ps.logicalFonts.end()) {
    QFont font = SystemFixedFont();
    font.setPixelSize(DefaultPixelSize());
    return Cached(font, {}, false);
  }
  const FATTRS& attrs = it->second;
  const Face face = ResolveFace(FaceNameOf(attrs));
  QFont font(face.family);
  if (!face.style.isEmpty()) font.setStyleName(face.style);
  font.setBold((attrs.fsSelection & FATTR_SEL_BOLD) != 0);
  font.setItalic((attrs.fsSelection & FATTR_SEL_ITALIC) != 0);
  font.setUnderline((attrs.fsSelection & FATTR_SEL_UNDERSCORE) != 0);
  font.setStrikeOut((attrs.fsSelection & FATTR_SEL_STRIKEOUT) != 0);
  int px = DefaultPixelSize();
  if ((attrs.fsFontUse & FATTR_FONTUSE_OUTLINE) != 0) {
    // The character box sizes outline fonts: its height is the em height, its width stretches.
    const double cy = std::fabs(ps.charBox.cy / 65536.0);
    const double cx = std::fabs(ps.charBox.cx / 65536.0);
    if (ps.hasCharBox && cy >= 0.5) {
      px = static_cast<int>(std::lround(cy));
      if (cx >= 0.5 && std::lround(cx) != px)
        font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * cx / cy)), 1, 4000));
    }
  } else if (attrs.lMaxBaselineExt > 0) {
    // A bitmap size is a row height; find the pixel size whose rows are that high.
    px = attrs.lMaxBaselineExt;
    font.setPixelSize(px);
    const int height = QFontMetrics(font).height();
    if (height > 0) px = std::max(1, static_cast<int>(std::lround(double(px) * attrs.lMaxBaselineExt / height)));
  }
  font.setPixelSize(std::clamp(px, 1, 4096));
  return Cached(font, face.style, (attrs.fsType & FATTR_TYPE_KERNING) != 0);
}

void Invalidate(PresentationSpace& ps) { ps.font.reset(); }

}  // namespace

double GpiDeviceDpiX() { return Dpi(false); }
double GpiDeviceDpiY() { return Dpi(true); }

const RealizedFont* GpiCurrentFont(PresentationSpace& ps) {
  if (!HaveGui()) return nullptr;
  if (!ps.font) ps.font = MakeFont(ps);
  return ps.font.get();
}

LONG GpiCreateLogFont(HPS hps, const char* /*name*/, LONG lcid, const FATTRS* attrs) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || attrs == nullptr || lcid < 1 || lcid > kMaxLcid) return GPI_ERROR;
  // Defining an id again replaces its font, so a caller that missed a GpiDeleteSetId still gets the
  // font it asked for rather than a stale one.
  ps->logicalFonts[lcid] = *attrs;
  if (ps->charSet == lcid) Invalidate(*ps);
  if (!HaveGui()) return FONT_DEFAULT;
  return ResolveFace(FaceNameOf(*attrs)).matched ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr) return FALSE;
  if (lcid != LCID_DEFAULT && !ps->logicalFonts.contains(lcid)) return FALSE;
  if (ps->charSet != lcid) Invalidate(*ps);
  ps->charSet = lcid;
  return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->charSet : LCID_ERROR;
}

BOOL GpiDeleteSetId(HPS hps, LONG lcid) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr) return FALSE;
  if (lcid == LCID_ALL) {
    ps->logicalFonts.clear();
  } else if (ps->logicalFonts.erase(lcid) == 0) {
    return FALSE;
  }
  // Deleting the font in use falls back to the default font rather than leaving a dangling id.
  if (ps->charSet != LCID_DEFAULT && !ps->logicalFonts.contains(ps->charSet)) {
    ps->charSet = LCID_DEFAULT;
    Invalidate(*ps);
  }
  return TRUE;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* box) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || box == nullptr) return FALSE;
  ps->hasCharBox = true;
  ps->charBox = *box;
  Invalidate(*ps);
  return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* box) {
  const PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || box == nullptr) return FALSE;
  if (ps->hasCharBox) {
    *box = ps->charBox;
  } else {
    const FIXED em = HaveGui() ? MAKEFIXED(static_cast<SHORT>(DefaultPixelSize()), 0) : 0;
    *box = SIZEF{em, em};
  }
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS* metrics) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || metrics == nullptr || length < 0) return FALSE;
  const RealizedFont* font = GpiCurrentFont(*ps);
  if (font == nullptr) return FALSE;
  FONTMETRICS m = font->metrics;
  m.usCodePage = ps->codePage;
  std::memcpy(metrics, &m, static_cast<size_t>(std::min<LONG>(length, sizeof m)));
  return TRUE;
}

// A presentation space is its own device: the device handle is the presentation space's number.
HDC GpiQueryDevice(HPS hps) { return GpiFindPs(hps) != nullptr ? HDC{hps.number()} : NULLHANDLE; }

BOOL DevQueryCaps(HDC hdc, LONG start, LONG count, LONG* values) {
  const PresentationSpace* ps = GpiFindPs(HPS{hdc.number()});
  if (ps == nullptr || start < 0 || count < 0 || (count > 0 && values == nullptr)) return FALSE;
  for (LONG i = 0; i < count; ++i) {
    LONG v = 0;
    switch (start + i) {
      case CAPS_WIDTH:
        if (ps->target != nullptr) v = static_cast<LONG>(std::lround(ps->target->deviceIndependentSize().width()));
        break;
      case CAPS_HEIGHT:
        if (ps->target != nullptr) v = static_cast<LONG>(std::lround(ps->target->deviceIndependentSize().height()));
        break;
      case CAPS_HORIZONTAL_RESOLUTION:
        v = static_cast<LONG>(std::lround(Dpi(false) / 0.0254));
        break;
      case CAPS_VERTICAL_RESOLUTION:
        v = static_cast<LONG>(std::lround(Dpi(true) / 0.0254));
        break;
      default:
        break;
    }
    values[i] = v;
  }
  return TRUE;
}

BOOL GpiConvert(HPS hps, LONG from, LONG to, LONG count, POINTL* points) {
  if (GpiFindPs(hps) == nullptr || from < CVTC_WORLD || from > CVTC_DEVICE || to < CVTC_WORLD || to > CVTC_DEVICE ||
      count < 0 || (count > 0 && points == nullptr))
    return FALSE;
  return TRUE;
}
