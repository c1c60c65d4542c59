// The standard font dialog: the installed families, their styles and sizes, and a preview in the
// caller's colours.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "colors.h"
#include "dlg_internal.h"
#include "gpi_state.h"
#include "pmgpi.h"
#include "pmstddlg.h"

namespace {

// The window class FontPreviewRegisterClass registers and the template's sample item uses.
constexpr PCSZ kPreviewClass = "#fontpreview";
// The size field accepts at most 6 characters.
constexpr ENTRYFDATA kSizeLimit{sizeof(ENTRYFDATA), 6, 0, 0};
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kList = WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
// Used whenever the size text is missing, unreadable or outside 1 to 999.
constexpr double kDefaultSize = 10.0;

// The preview: the sample text in the chosen font and the caller's colours.
class PreviewWidget : public QWidget {
 public:
  // paintEvent fills the whole rectangle, so Qt need not erase the background first.
  explicit PreviewWidget(QWidget* host) : QWidget(host) { setAttribute(Qt::WA_OpaquePaintEvent); }
  // Set directly by UpdatePreview, which then calls update() to repaint.
  QFont font_;
  QString text_;
  QColor fore_ = Qt::black;
  QColor back_ = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), back_);
    p.setPen(fore_);
    p.setFont(font_);
    // The text is inset 4 pixels at the sides and 2 at top and bottom, centred on one line; longer
    // text is cut at the widget's edges.
    p.drawText(rect().adjusted(4, 2, -4, -2), Qt::AlignCenter | Qt::TextSingleLine, text_);
  }
};

// The factory for the preview class; the Window argument is not used.
QWidget* MakePreviewWidget(Window&, QWidget* host) { return new PreviewWidget(host); }

// A family and style as QFontDatabase names them, and a size in points that may be fractional.
struct Choice {
  QString family;
  QString style;
  double size = kDefaultSize;
};

struct FontDlgState {
  FONTDLG* fd = nullptr;
  HWND hwnd = NULLHANDLE;
  // Handle 0 is what an item without a handle gives, so handles start at 1: the third family
  // pushed has handle 3 and lives at index 2.
  std::vector<QString> families;  // item handles are indexes + 1
  // Set at WM_INITDLG and restored by the Reset button.
  Choice initial;                 // what Reset returns to
};

// The states of the open font dialogs, found by their window.
std::vector<FontDlgState*> active;

FontDlgState* StateOf(HWND hwnd) {
  for (FontDlgState* s : active)
    if (s->hwnd == hwnd) return s;
  return nullptr;
}

bool IsPlainStyle(const QString& style) {
  // A plain style is never added to the face name Store writes, and FillStyles prefers it when the
  // wanted style is missing.
  return style.isEmpty() || style.compare(u"Regular", Qt::CaseInsensitive) == 0 ||
         style.compare(u"Book", Qt::CaseInsensitive) == 0 || style.compare(u"Normal", Qt::CaseInsensitive) == 0 ||
         style.compare(u"Roman", Qt::CaseInsensitive) == 0;
}

// Oblique counts as slanted as much as italic does, though Qt tells only italic apart.
bool Slanted(const QString& family, const QString& style) {
  // Qt reports both italic and oblique as a style other than StyleNormal, so either one counts
  // here.
  return QFontDatabase::font(family, style, 10).style() != QFont::StyleNormal;
}

MRESULT Send(HWND hwnd, USHORT id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendDlgItemMsg(hwnd, id, msg, mp1, mp2);
}
// Truncated to 16 bits, so negative LIT_ constants arrive as their 16-bit form.
MPARAM Short(int v) { return MPFROMSHORT(static_cast<USHORT>(v)); }

SHORT Selection(HWND hwnd, USHORT id) {
  // Negative when nothing is selected.
  return static_cast<SHORT>(SHORT1FROMMR(Send(hwnd, id, LM_QUERYSELECTION, Short(LIT_FIRST), MPVOID)));
}

QString ItemText(HWND hwnd, USHORT id, SHORT index) {
  // Empty when the message reaches no list box and nothing is written.
  char buf[512] = {};
  // The zeroed buffer makes the result empty when nothing is written.
  Send(hwnd, id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(index), sizeof buf), MPFROMP(buf));
  return QString::fromUtf8(buf);
}

void SelectByText(HWND hwnd, USHORT id, const QString& text, bool orFirst = true) {
  const QByteArray bytes = text.toUtf8();
  // Searched without LSS_CASESENSITIVE; when nothing matches, orFirst selects item 0 and otherwise
  // the selection stays as it was.
  SHORT at = static_cast<SHORT>(SHORT1FROMMR(
      Send(hwnd, id, LM_SEARCHSTRING, MPFROM2SHORT(0, static_cast<USHORT>(LIT_FIRST)), MPFROMP(bytes.constData()))));
  if (at < 0 && !orFirst) return;
  if (at < 0) at = 0;
  Send(hwnd, id, LM_SELECTITEM, Short(at), MPFROMLONG(TRUE));
}

Choice Current(const FontDlgState& s) {
  Choice c;
  const SHORT fam = Selection(s.hwnd, DID_NAME);
  if (fam >= 0) {
    // The family comes from the item's handle, not its text, because the text may carry the "
    // (fixed pitch)" suffix.
    const auto handle =
        reinterpret_cast<std::uintptr_t>(Send(s.hwnd, DID_NAME, LM_QUERYITEMHANDLE, Short(fam), MPVOID));
    if (handle >= 1 && handle <= s.families.size()) c.family = s.families[handle - 1];
  }
  const SHORT sty = Selection(s.hwnd, DID_STYLE);
  if (sty >= 0) c.style = ItemText(s.hwnd, DID_STYLE, sty);
  char size[16];
  WinQueryDlgItemText(s.hwnd, DID_SIZE, sizeof size, size);
  bool ok = false;
  // Spaces are trimmed and a comma works as the decimal point: "10,5" gives 10.5, while "0.5"
  // falls back to 10.
  const double v = QString::fromUtf8(size).trimmed().replace(u',', u'.').toDouble(&ok);
  c.size = ok && v >= 1.0 && v <= 999.0 ? v : kDefaultSize;
  return c;
}

QFont QtFontOf(const Choice& c) {
  // The font is looked up at 10 points and then resized, keeping its family and style.
  QFont f = QFontDatabase::font(c.family, c.style, 10);
  f.setPointSizeF(c.size);
  return f;
}

void UpdatePreview(FontDlgState& s) {
  // If the sample window's widget is not a PreviewWidget, nothing is updated.
  const Window* w = WindowFromHandle(WinWindowFromID(s.hwnd, DID_SAMPLE));
  auto* preview = w != nullptr ? dynamic_cast<PreviewWidget*>(w->widget.data()) : nullptr;
  if (preview == nullptr) return;
  preview->font_ = QtFontOf(Current(s));
  // The caller's sample text or a fixed default.
  preview->text_ = QString::fromUtf8(s.fd->pszPreview != nullptr ? s.fd->pszPreview : "abcdABCD");
  const QColor fore = PsColorFromIndex(s.fd->clrFore);
  const QColor back = PsBackColorFromIndex(s.fd->clrBack);
  // Colours that do not convert fall back to black on white.
  preview->fore_ = fore.isValid() ? fore : QColor(Qt::black);
  preview->back_ = back.isValid() ? back : QColor(Qt::white);
  preview->update();
}

// Shows the sizes of the family and style; the size chosen stays, whatever notifications the list
// sends while it is filled again.
void FillSizes(FontDlgState& s, const QString& family, const QString& style) {
  // The typed size is saved because clearing and refilling the list can select items, and Control
  // copies a selected item into the size field.
  char kept[16] = {};
  WinQueryDlgItemText(s.hwnd, DID_SIZE, sizeof kept, kept);
  Send(s.hwnd, DID_SIZE_LB, LM_DELETEALL, MPVOID, MPVOID);
  // Scalable styles offer Qt's standard sizes, bitmap ones their own, and an empty list falls back
  // to the standard sizes.
  QList<int> sizes = QFontDatabase::isSmoothlyScalable(family, style) ? QFontDatabase::standardSizes()
                                                                      : QFontDatabase::pointSizes(family, style);
  if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
  for (int size : sizes) {
    const std::string text = std::to_string(size);
    Send(s.hwnd, DID_SIZE_LB, LM_INSERTITEM, Short(LIT_END), MPFROMP(text.c_str()));
  }
  // An empty size field stays empty and nothing in the list is selected.
  if (kept[0] == '\0') return;
  // Without the fallback to the first item: a kept "10.5" selects nothing but still stays in the
  // field.
  SelectByText(s.hwnd, DID_SIZE_LB, QString::fromUtf8(kept).trimmed(), false);
  WinSetDlgItemText(s.hwnd, DID_SIZE, kept);
}

// The styles as a person looks for them: the plain one first, then by weight, upright before
// slanted, and the narrow or wide cuts after all the normal ones.
QStringList OrderedStyles(const QString& family) {
  QStringList styles = QFontDatabase::styles(family);
  // The tuple sorts normal widths first, then normal weight, then by weight, upright before
  // slanted, then by name: Regular, Italic, Light, Bold, then any Condensed style.
  const auto key = [&](const QString& st) {
    static const QStringList widths = {QStringLiteral("Condensed"),  QStringLiteral("Narrow"),
                                       QStringLiteral("Compressed"), QStringLiteral("Expanded"),
                                       QStringLiteral("Extended"),   QStringLiteral("Wide")};
    const bool otherWidth = std::any_of(widths.begin(), widths.end(),
                                        [&](const QString& w) { return st.contains(w, Qt::CaseInsensitive); });
    const int weight = QFontDatabase::weight(family, st);
    return std::tuple(otherWidth, weight != QFont::Normal, weight, Slanted(family, st), st);
  };
  // The key is recomputed for each comparison, asking QFontDatabase each time.
  std::stable_sort(styles.begin(), styles.end(), [&](const QString& a, const QString& b) { return key(a) < key(b); });
  return styles;
}

// Shows the styles of the family, keeping `style` when the family has it.
void FillStyles(FontDlgState& s, const QString& family, const QString& style) {
  Send(s.hwnd, DID_STYLE, LM_DELETEALL, MPVOID, MPVOID);
  const QStringList styles = OrderedStyles(family);
  QString chosen;
  for (const QString& st : styles) {
    Send(s.hwnd, DID_STYLE, LM_INSERTITEM, Short(LIT_END), MPFROMP(st.toUtf8().constData()));
    // The match ignores case and keeps the list's spelling; if several styles match, the last one
    // wins.
    if (st.compare(style, Qt::CaseInsensitive) == 0) chosen = st;
  }
  // Otherwise the first plain style in sort order, then the first style of all; a family without
  // styles leaves chosen empty.
  if (chosen.isEmpty())
    for (const QString& st : styles)
      if (IsPlainStyle(st)) {
        chosen = st;
        break;
      }
  if (chosen.isEmpty() && !styles.isEmpty()) chosen = styles.first();
  // An empty or missing choice selects the first item, since orFirst is left true.
  SelectByText(s.hwnd, DID_STYLE, chosen);
  // The sizes follow the style actually chosen, not the one asked for.
  FillSizes(s, family, chosen);
}

QString FamilyItemText(const QString& family) {
  // Show searches for this same text, so the suffix must match the one FillFamilies inserts.
  return GpiFamilyIsFixedPitch(family) ? family + QStringLiteral("  (fixed pitch)") : family;
}

void Show(FontDlgState& s, const Choice& c) {
  // A family that is not listed, for example one left out by the fixed-only flag, selects nothing
  // here, yet its styles and sizes are still shown below.
  for (size_t i = 0; i < s.families.size(); ++i)
    if (s.families[i] == c.family) {
      const SHORT at = static_cast<SHORT>(SHORT1FROMMR(
          Send(s.hwnd, DID_NAME, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
               MPFROMP(FamilyItemText(c.family).toUtf8().constData()))));
      if (at >= 0) Send(s.hwnd, DID_NAME, LM_SELECTITEM, Short(at), MPFROMLONG(TRUE));
      // The selected item is scrolled to the third row; when the search fails, max keeps the top
      // index at 0.
      Send(s.hwnd, DID_NAME, LM_SETTOPINDEX, Short(std::max<int>(0, at - 2)), MPVOID);
    }
  FillStyles(s, c.family, c.style);
  // At most four significant digits: 10.5 gives "10.5" and 12 gives "12".
  const QString size = QString::number(c.size, 'g', 4);
  // Only whole sizes are looked up in the list, and without falling back to its first item.
  if (c.size == std::floor(c.size)) SelectByText(s.hwnd, DID_SIZE_LB, size, false);
  WinSetDlgItemText(s.hwnd, DID_SIZE, size.toUtf8().constData());
  UpdatePreview(s);
}

// A face name as the presentation spaces read it: the family, or the family and a style that is
// not the plain one. The two system names stand for the desktop's fonts.
Choice ChoiceFromFace(const QString& face, USHORT fsSelection, USHORT weight) {
  Choice c;
  QString name = face;
  // The two system names map to Qt's general and fixed system font families.
  if (name == u"System Proportional") name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  if (name == u"System Monospaced") name = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  // Bold comes from the selection flag or a weight of FWEIGHT_BOLD or more; italic comes only from
  // the flag.
  const bool bold = (fsSelection & FATTR_SEL_BOLD) != 0 || weight >= FWEIGHT_BOLD;
  const bool italic = (fsSelection & FATTR_SEL_ITALIC) != 0;
  if (QFontDatabase::hasFamily(name)) {
    // A generic name of the font configuration is not listed: the family it stands for is.
    c.family = QFontInfo(QFont(name)).family();
  } else {
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    // Otherwise the longest leading run of words that names a family wins, and the rest is the
    // style: "Some Sans Bold Italic" tries "Some Sans Bold", then "Some Sans", with style "Bold
    // Italic".
    for (qsizetype n = words.size() - 1; n >= 1 && c.family.isEmpty(); --n) {
      const QString family = words.first(n).join(u' ');
      if (QFontDatabase::hasFamily(family)) {
        c.family = family;
        c.style = words.sliced(n).join(u' ');
      }
    }
  }
  // A face that names no family falls back to the system's general font.
  if (c.family.isEmpty()) c.family = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
  // The family's ordinary style of that weight and slant, before any condensed or light one.
  const auto usual = [](const QString& st) {
    return IsPlainStyle(st) || st == u"Bold" || st == u"Italic" || st == u"Oblique" || st == u"Bold Italic" ||
           st == u"Bold Oblique";
  };
  // Only when the face named no style: the first pass takes an ordinary style with the wanted
  // boldness and slant, the second any style with them; if none has them, the style stays empty
  // and FillStyles picks one.
  for (int pass = 0; pass < 2 && c.style.isEmpty(); ++pass)
    for (const QString& st : QFontDatabase::styles(c.family))
      if ((pass == 1 || usual(st)) && QFontDatabase::bold(c.family, st) == bold && Slanted(c.family, st) == italic) {
        c.style = st;
        break;
      }
  return c;
}

Choice InitialChoice(const FONTDLG& fd) {
  // The attributes' face is used only with FNTS_INITFROMFATTRS and a non-empty name; otherwise the
  // family name buffer is read.
  const bool fromAttrs = (fd.fl & FNTS_INITFROMFATTRS) != 0 && fd.fAttrs.szFacename[0] != '\0';
  QString face;
  if (fromAttrs)
    face = QString::fromUtf8(fd.fAttrs.szFacename, static_cast<qsizetype>(strnlen(fd.fAttrs.szFacename, FACESIZE)));
  else if (fd.pszFamilyname != nullptr)
    face = QString::fromUtf8(
        fd.pszFamilyname,
        static_cast<qsizetype>(strnlen(fd.pszFamilyname, fd.usFamilyBufLen != 0 ? fd.usFamilyBufLen : 256)));
  // The selection flags count only when the face came from the attributes; usWeight counts both
  // ways.
  Choice c = ChoiceFromFace(face, fromAttrs ? fd.fAttrs.fsSelection : 0, fd.usWeight);
  // fxPointSize is 16.16 fixed point: 0x000A8000 gives 10.5; 0 or less keeps the default size.
  if (fd.fxPointSize > 0) c.size = fd.fxPointSize / 65536.0;
  return c;
}

void CopyFamily(FONTDLG& fd, const QString& family) {
  if (fd.pszFamilyname == nullptr || fd.usFamilyBufLen == 0) return;
  const QByteArray bytes = family.toUtf8();
  // At most the buffer minus one byte, stepping back while the cut falls inside a UTF-8 sequence:
  // buffer 5 and "Café" (43 61 66 C3 A9) give n 4, then 3, so "Caf".
  size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), fd.usFamilyBufLen - 1u);
  while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(fd.pszFamilyname, bytes.constData(), n);
  fd.pszFamilyname[n] = '\0';
}

// Puts the dialog's current choice into the block.
void Store(FontDlgState& s) {
  const Choice c = Current(s);
  FONTDLG& fd = *s.fd;
  const bool bold = QFontDatabase::bold(c.family, c.style);
  const bool italic = Slanted(c.family, c.style);
  const bool outline = QFontDatabase::isSmoothlyScalable(c.family, c.style);
  const QString face = IsPlainStyle(c.style) ? c.family : c.family + u' ' + c.style;

  FATTRS& a = fd.fAttrs;
  // The code page is saved before the reset and put back, so the caller's choice survives.
  const USHORT codePage = a.usCodePage;  // the caller's code page stays with its font
  // Value-initialised, so every field not set below is zero and the face name needs no explicit
  // terminator.
  a = FATTRS{};
  a.usRecordLength = sizeof(FATTRS);
  a.fsSelection = static_cast<USHORT>((bold ? FATTR_SEL_BOLD : 0) | (italic ? FATTR_SEL_ITALIC : 0));
  const QByteArray faceBytes = face.toUtf8();
  // The same character-safe cut as CopyFamily, within FACESIZE - 1 bytes.
  size_t n = std::min<size_t>(static_cast<size_t>(faceBytes.size()), FACESIZE - 1);
  while (n > 0 && n < static_cast<size_t>(faceBytes.size()) &&
         (static_cast<unsigned char>(faceBytes[n]) & 0xC0) == 0x80)
    --n;
  std::memcpy(a.szFacename, faceBytes.constData(), n);
  a.usCodePage = codePage;
  // Outline fonts are marked as such; bitmap fonts get the cell height and average width of the
  // chosen size from Qt's metrics.
  if (outline) {
    a.fsFontUse = FATTR_FONTUSE_OUTLINE;
  } else {
    // A bitmap font is named by its cell, which the size selects.
    const QFontMetrics fm(QtFontOf(c));
    a.lMaxBaselineExt = fm.height();
    a.lAveCharWidth = fm.averageCharWidth();
  }
  // Back to 16.16 fixed point and to tenths of a point: 10.5 gives 688128 and 105.
  fd.fxPointSize = static_cast<FIXED>(std::lround(c.size * 65536.0));
  fd.sNominalPointSize = static_cast<SHORT>(std::lround(c.size * 10.0));
  fd.usWeight = bold ? FWEIGHT_BOLD : FWEIGHT_NORMAL;
  fd.usWidth = FWIDTH_NORMAL;
  // Only the bold and italic type bits are ever set.
  fd.flType = (bold ? FTYPE_BOLD : 0) | (italic ? FTYPE_ITALIC : 0);
  CopyFamily(fd, c.family);
}

void FillFamilies(FontDlgState& s) {
  // With both flags set, every family is skipped below.
  const bool fixedOnly = (s.fd->fl & FNTS_FIXEDWIDTHONLY) != 0;
  const bool proportionalOnly = (s.fd->fl & FNTS_PROPORTIONALONLY) != 0;
  Send(s.hwnd, DID_NAME, LM_DELETEALL, MPVOID, MPVOID);
  s.families.clear();
  QStringList seen;
  for (QString family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    // A family that several foundries make comes as "Family [Foundry]"; the family alone chooses
    // among them, and a person wants it once.
    if (const qsizetype bracket = family.indexOf(QStringLiteral(" [")); bracket > 0 && family.endsWith(u']'))
      family.truncate(bracket);
    // Checked after the cut, so a family several foundries make is listed once.
    if (seen.contains(family)) continue;
    seen.push_back(family);
    // The font configuration's generic names (Monospace, Sans Serif) stand for another family.
    if (QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) != 0) continue;
    const bool fixed = GpiFamilyIsFixedPitch(family);
    if ((fixedOnly && !fixed) || (proportionalOnly && fixed)) continue;
    s.families.push_back(family);
    // The sorted insert returns the item's position, and the 1-based index into families is stored
    // as its handle there.
    const MRESULT at = Send(s.hwnd, DID_NAME, LM_INSERTITEM, Short(LIT_SORTASCENDING),
                            MPFROMP(FamilyItemText(family).toUtf8().constData()));
    Send(s.hwnd, DID_NAME, LM_SETITEMHANDLE, Short(SHORT1FROMMR(at)),
         MPFROMLONG(static_cast<ULONG>(s.families.size())));
  }
}

MRESULT Control(FontDlgState& s, USHORT id, USHORT code) {
  // Enter in any list acts as OK; posting it lets FrontProc store the choice before the hook sees
  // the command.
  if (code == LN_ENTER) {
    WinPostMsg(s.hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return nullptr;
  }
  if (id == DID_NAME && code == LN_SELECT) {
    const Choice c = Current(s);
    // A new family refills the styles, keeping the current style's name when the new family has
    // it.
    FillStyles(s, c.family, c.style);
    UpdatePreview(s);
  } else if (id == DID_STYLE && code == LN_SELECT) {
    UpdatePreview(s);
  } else if (id == DID_SIZE_LB && code == LN_SELECT) {
    const SHORT sel = Selection(s.hwnd, DID_SIZE_LB);
    // The chosen size goes into the size field, which Current reads.
    if (sel >= 0) WinSetDlgItemText(s.hwnd, DID_SIZE, ItemText(s.hwnd, DID_SIZE_LB, sel).toUtf8().constData());
  } else if (id == DID_SIZE && code == EN_CHANGE) {
    UpdatePreview(s);
  }
  return nullptr;
}

// The dialog's own procedure: the block holds the current choice before the hook hears of OK or
// Apply, so that the hook can act on it at once.
MRESULT FrontProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The link is made here, in the procedure the dialog always has, so it does not rely on the
  // caller's hook passing WM_INITDLG on.
  if (msg == WM_INITDLG)
    for (FontDlgState* st : active)
      if (st->fd == mp2 && st->hwnd == NULLHANDLE) st->hwnd = hwnd;
  FontDlgState* s = StateOf(hwnd);
  // Only OK and Apply store the choice; Cancel and Reset leave the block as it is.
  if (s != nullptr && msg == WM_COMMAND && (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_APPLY_BUTTON))
    Store(*s);
  // Filling the lists and dismissing happen in WinDefFontDlgProc, so a caller's procedure reaches
  // them only by passing messages on.
  const PFNWP hook = s != nullptr && s->fd->pfnDlgProc != nullptr ? s->fd->pfnDlgProc : WinDefFontDlgProc;
  return hook(hwnd, msg, mp1, mp2);
}

std::vector<DLGTEMPLATEITEM> Template(const FONTDLG& fd) {
  const PCSZ title = fd.pszTitle != nullptr ? fd.pszTitle : "Font";
  std::vector<DLGTEMPLATEITEM> t = {
      {WC_FRAME, title, FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 330, 212, fd.usDlgId, nullptr},
      {WC_STATIC, "~Name:", kLabel, 0, 8, 198, 160, 8, DID_NAME_TXT, nullptr},
      {WC_LISTBOX, "", kList | LS_HORZSCROLL, 0, 8, 96, 160, 100, DID_NAME, nullptr},
      {WC_STATIC, "S~tyle:", kLabel, 0, 176, 198, 90, 8, DID_STYLE_TXT, nullptr},
      {WC_LISTBOX, "", kList, 0, 176, 96, 90, 100, DID_STYLE, nullptr},
      {WC_STATIC, "~Size:", kLabel, 0, 274, 198, 48, 8, DID_SIZE_TXT, nullptr},
      {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 276, 184, 44, 8, DID_SIZE, &kSizeLimit},
      {WC_LISTBOX, "", kList, 0, 274, 96, 48, 84, DID_SIZE_LB, nullptr},
      {WC_STATIC, "Sample", SS_GROUPBOX | WS_VISIBLE, 0, 8, 28, 314, 62, DID_SAMPLE_GB, nullptr},
      {kPreviewClass, "", WS_VISIBLE, 0, 14, 32, 302, 46, DID_SAMPLE, nullptr},
  };
  // Buttons go left to right 56 apart: with Apply and Reset, Cancel sits at 176; without them, at
  // 64.
  SHORT x = 8;
  const auto button = [&](PCSZ text, ULONG style, USHORT id) {
    t.push_back({WC_BUTTON, text, kButton | style, 0, x, 6, 50, 14, id, nullptr});
    x = static_cast<SHORT>(x + 56);
  };
  button("OK", BS_DEFAULT | WS_GROUP, DID_OK);
  if ((fd.fl & FNTS_APPLYBUTTON) != 0) button("~Apply", 0, DID_APPLY_BUTTON);
  if ((fd.fl & FNTS_RESETBUTTON) != 0) button("~Reset", 0, DID_RESET_BUTTON);
  button("Cancel", 0, DID_CANCEL);
  if ((fd.fl & FNTS_HELPBUTTON) != 0) button("Help", BS_HELP | BS_NOPOINTERFOCUS, DID_HELP_BUTTON);
  return t;
}

}  // namespace

// Registered once, from WinFontDlg's first call.
void FontPreviewRegisterClass() {
  WindowClass cls;
  cls.name = kPreviewClass;
  cls.pfnwp = WinDefWindowProc;
  cls.createWidget = MakePreviewWidget;
  WindowRegisterClass(std::move(cls));
}

MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  FontDlgState* s = StateOf(hwnd);
  if (s == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_INITDLG:
      if ((s->fd->fl & FNTS_CENTER) != 0) DlgCenterOverOwner(hwnd);
      FillFamilies(*s);
      // Read after the families are listed, so Show can select the initial family among them.
      s->initial = InitialChoice(*s->fd);
      Show(*s, s->initial);
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      return Control(*s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          s->fd->lReturn = DID_OK;
          WinDismissDlg(hwnd, DID_OK);
          return nullptr;
        case DID_CANCEL:
          s->fd->lReturn = DID_CANCEL;
          WinDismissDlg(hwnd, DID_CANCEL);
          return nullptr;
        case DID_RESET_BUTTON:
          // Only the controls go back to the initial choice; the block keeps whatever the last
          // Apply stored.
          Show(*s, s->initial);
          return nullptr;
        default:
          return nullptr;  // Apply: the block already holds the choice
      }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

HWND WinFontDlg(HWND, HWND hwndOwner, FONTDLG* pfntd) {
  if (pfntd == nullptr) return NULLHANDLE;
  pfntd->lReturn = 0;
  pfntd->lSRC = 0;
  if (pfntd->cbSize < sizeof(FONTDLG)) {
    pfntd->lSRC = FNTS_ERR_PARAMETER;
    return NULLHANDLE;
  }
  if (WinInitialize(0) == NULLHANDLE ||
      (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !WinIsWindow(NULLHANDLE, hwndOwner))) {
    pfntd->lSRC = FNTS_ERR_WINDOW;
    return NULLHANDLE;
  }
  // The local static runs both registrations on the first call only.
  static const bool registered = [] {
    ControlsRegisterClasses();
    FontPreviewRegisterClass();
    return true;
  }();
  (void)registered;
  FontDlgState state;
  state.fd = pfntd;
  active.push_back(&state);
  const std::vector<DLGTEMPLATEITEM> t = Template(*pfntd);
  // FrontProc is always the dialog's procedure, and the caller's procedure is reached through it.
  const HWND hwnd = DlgCreate(hwndOwner, FrontProc, t.data(), static_cast<ULONG>(t.size()), pfntd);
  if (hwnd == NULLHANDLE) {
    std::erase(active, &state);
    pfntd->lSRC = FNTS_ERR_WINDOW;
    return NULLHANDLE;
  }
  const ULONG result = WinProcessDlg(hwnd);
  // Any result but DID_OK counts as cancel when no procedure set lReturn.
  if (pfntd->lReturn == 0) pfntd->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
  WinDestroyWindow(hwnd);
  std::erase(active, &state);
  // The destroyed window's handle, which only tells success from NULLHANDLE.
  return hwnd;
}
