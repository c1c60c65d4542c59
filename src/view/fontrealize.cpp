#include "view/fontrealize.h"

void RealizeFont(HPS hps, const FATTRS* attrs) {
  GpiCreateLogFont(hps, nullptr, LCID_VIEWFONT, attrs);
  GpiSetCharSet(hps, LCID_VIEWFONT);
}

void ReleaseFont(HPS hps) {
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_VIEWFONT);
}

BOOL SetCharBoxForPointSize(HPS hps, SHORT width, SHORT height) {
  LONG resolution[2] = {0, 0};
  DevQueryCaps(GpiQueryDevice(hps), CAPS_HORIZONTAL_RESOLUTION, 2, resolution);
  // One tenth of a point is 254 / 7,200,000 of a metre. 64-bit, so that large sizes do not overflow.
  POINTL size{static_cast<LONG>(static_cast<long long>(width) * resolution[0] * 254 / 7200000),
              static_cast<LONG>(static_cast<long long>(height) * resolution[1] * 254 / 7200000)};
  GpiConvert(hps, CVTC_DEVICE, CVTC_PAGE, 1, &size);
  SIZEF box{MAKEFIXED(static_cast<SHORT>(size.x), 0), MAKEFIXED(static_cast<SHORT>(size.y), 0)};
  return GpiSetCharBox(hps, &box);
}
