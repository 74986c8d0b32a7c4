#include "menubar/menubar.h"
