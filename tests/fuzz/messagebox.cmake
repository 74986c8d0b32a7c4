# Message boxes: the line breaking of arbitrary messages, and a box that gives the screen back.
vort_fuzz(fuzz_messagebox SOURCES ${CMAKE_CURRENT_LIST_DIR}/messagebox_fuzz.cpp
  LIBS vort_toolkit vort_platform_memory)
