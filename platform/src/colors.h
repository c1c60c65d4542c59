// The default logical colour table, for anyone who needs a colour index outside a presentation space.
#pragma once

#include <QColor>

#include "pmbase.h"

// The colour of an index of the default table. CLR_DEFAULT gives the foreground default (neutral);
// an index outside the table gives an invalid QColor.
QColor PsColorFromIndex(LONG index);

// The same for a background: CLR_DEFAULT gives the background colour.
QColor PsBackColorFromIndex(LONG index);
