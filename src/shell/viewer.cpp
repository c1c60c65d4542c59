#include "shell/viewer.h"

Viewer viewer;
