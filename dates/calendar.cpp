#include "dates/calendar.h"
