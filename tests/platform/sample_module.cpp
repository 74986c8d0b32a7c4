// A module for the loader's tests: its table holds one number and one function.
#include "platform/platform.h"

namespace {

struct SampleTable {
    int number;
    int (*twice)(int);
};

int Twice(int value) { return 2 * value; }

const SampleTable table{42, &Twice};

}  // namespace

VORT_MODULE_ENTRY(sample_module_entry) { return &table; }
