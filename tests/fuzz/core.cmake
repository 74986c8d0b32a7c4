# The date text reader and the angle conversions and text, on arbitrary input.
vort_fuzz(fuzz_parsedate SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_parsedate.cpp LIBS vort_dates vort_platform_memory)
vort_fuzz(fuzz_angles SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_angles.cpp LIBS vort_core vort_platform_memory)
