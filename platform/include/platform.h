// The one header the viewer includes: every service of the platform.
#pragma once

#include "pmbase.h"
#include "pmdos.h"
#if __has_include("pmwin.h")
#include "pmwin.h"
#endif
#if __has_include("pmgpi.h")
#include "pmgpi.h"
#endif
#if __has_include("pmshapi.h")
#include "pmshapi.h"
#endif
#if __has_include("pmdlg.h")
#include "pmdlg.h"
#endif
#if __has_include("pmstddlg.h")
#include "pmstddlg.h"
#endif
#if __has_include("pmdrag.h")
#include "pmdrag.h"
#endif
#if __has_include("pmdosinfo.h")
#include "pmdosinfo.h"
#endif
#if __has_include("pmhelp.h")
#include "pmhelp.h"
#endif
#if __has_include("pmnls.h")
#include "pmnls.h"
#endif
