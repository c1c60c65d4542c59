// The chosen font on a presentation space: realised before measuring or drawing, released after.
#pragma once

#include <platform.h>

inline constexpr LONG LCID_VIEWFONT = 1;

void RealizeFont(HPS hps, const FATTRS* attrs);
void ReleaseFont(HPS hps);
// Sets the character box for a size in tenths of a point, through the device's resolution.
BOOL SetCharBoxForPointSize(HPS hps, SHORT width, SHORT height);
