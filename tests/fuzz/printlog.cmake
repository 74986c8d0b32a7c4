# Printing a log of arbitrary bytes, on printers that work and printers that fail.
vort_fuzz(fuzz_printlog SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_printlog.cpp LIBS vort_app vort_platform_memory)
