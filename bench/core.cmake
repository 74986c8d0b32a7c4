# The computation core: both evaluations of the model and the angle text.
vort_bench(core_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_bench.cpp LIBS vort_core vort_platform_memory)
