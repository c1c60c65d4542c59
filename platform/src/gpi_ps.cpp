// The table of presentation spaces and their plain attributes: colours, mixes, code page, position.
#include <cmath>
#include <unordered_map>

#include "codepage.h"
#include "colors.h"
#include "gpi_state.h"
#include "ps.h"

namespace {

// Handles count up from a base of their own and are never reused, so a stale handle kept by a caller
// can never reach a newer presentation space.
constexpr ULONG kFirstHandle = 0x50000001;
// The number the next new presentation space gets; it only ever grows, except for the restart at
// the base in PsCreateForImage.
ULONG nextHandle = kFirstHandle;
// Owns every live presentation space, so erasing an entry destroys it; a pointer from GpiFindPs
// stays valid only until PsDestroy of that handle.
std::unordered_map<HPS, std::unique_ptr<PresentationSpace>> spaces;

// Only these three foreground mixes are kept; DrawString treats FM_LEAVEALONE as drawing no glyphs
// while still moving the position on.
bool IsForeMix(LONG mix) { return mix == FM_DEFAULT || mix == FM_OVERPAINT || mix == FM_LEAVEALONE; }
bool IsBackMix(LONG mix) { return mix == BM_DEFAULT || mix == BM_OVERPAINT || mix == BM_LEAVEALONE; }

}  // namespace

PresentationSpace* GpiFindPs(HPS hps) {
  auto it = spaces.find(hps);
  return it != spaces.end() ? it->second.get() : nullptr;
}

// The image is not owned: before it goes away the caller must call PsDetachImage, after which
// drawing through these spaces returns an error.
HPS PsCreateForImage(QImage* target, const QRegion& clip, HWND hwnd) {
  if (target == nullptr) return NULLHANDLE;
  auto ps = std::make_unique<PresentationSpace>();
  ps->target = target;
  ps->clip = clip;
  ps->hwnd = hwnd;
  // A count that has run past the largest ULONG starts again at the base rather than handing out
  // 0.
  if (nextHandle == 0) nextHandle = kFirstHandle;
  const HPS hps{nextHandle++};
  spaces.emplace(hps, std::move(ps));
  return hps;
}

void PsDestroy(HPS hps) { spaces.erase(hps); }

HWND PsQueryWindow(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->hwnd : NULLHANDLE;
}

// Every space drawing into the image loses it, not just one; the spaces stay in the table with
// their attributes until PsDestroy.
void PsDetachImage(const QImage* target) {
  for (auto& [hps, ps] : spaces)
    if (ps->target == target) ps->target = nullptr;
}

// A colour is accepted only when PsColorFromIndex yields a valid colour; on failure the old colour
// stays.
BOOL GpiSetColor(HPS hps, LONG color) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || !PsColorFromIndex(color).isValid()) return FALSE;
  ps->color = color;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->color : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG color) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || !PsColorFromIndex(color).isValid()) return FALSE;
  ps->backColor = color;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->backColor : CLR_ERROR;
}

BOOL GpiSetMix(HPS hps, LONG mix) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || !IsForeMix(mix)) return FALSE;
  ps->mix = mix;
  return TRUE;
}

LONG GpiQueryMix(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->mix : FM_ERROR;
}

BOOL GpiSetBackMix(HPS hps, LONG mix) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || !IsBackMix(mix)) return FALSE;
  ps->backMix = mix;
  return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->backMix : BM_ERROR;
}

USHORT GpiQueryCp(HPS hps) {
  const PresentationSpace* ps = GpiFindPs(hps);
  return ps != nullptr ? ps->codePage : USHORT{0};
}

// An unsupported code page leaves the current one unchanged.
BOOL GpiSetCp(HPS hps, USHORT codePage) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || !CpIsSupported(codePage)) return FALSE;
  ps->codePage = codePage;
  return TRUE;
}

// The new x is whole, so any fraction left over from earlier text is dropped.
BOOL GpiMove(HPS hps, const POINTL* point) {
  PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || point == nullptr) return FALSE;
  ps->x = point->x;
  ps->y = point->y;
  return TRUE;
}

// x is rounded for the caller: after text 7.6 wide from 0 this reports 8, while the stored 7.6 is
// what the next string continues from.
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* point) {
  const PresentationSpace* ps = GpiFindPs(hps);
  if (ps == nullptr || point == nullptr) return FALSE;
  point->x = static_cast<LONG>(std::lround(ps->x));
  point->y = ps->y;
  return TRUE;
}
