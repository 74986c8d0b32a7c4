#include "core/angles.h"
