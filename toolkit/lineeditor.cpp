#include "toolkit/lineeditor.h"
