# The key decoder: no byte stream may crash it, hang it or swallow the keys after it.
vort_fuzz(fuzz_keydecode SOURCES ${CMAKE_CURRENT_LIST_DIR}/keydecode_fuzz.cpp ${PROJECT_SOURCE_DIR}/platform/keydecode.cpp
          LIBS vort_platform)
