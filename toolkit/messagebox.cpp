#include "toolkit/messagebox.h"
