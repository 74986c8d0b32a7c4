#include "dates/datefield.h"
