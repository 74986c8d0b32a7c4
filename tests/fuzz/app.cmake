# The form's number reading, on arbitrary text.
vort_fuzz(fuzz_readnumber SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_readnumber.cpp LIBS vort_app vort_platform_memory)
