# The VORT program: time to the announcement (memory machine, and the real program in a
# pseudo-terminal), the bytes a typed key costs on the terminal, the processor time taken while
# waiting for a key, and the peak of the program's own dynamic memory over a scripted session.
vort_bench(app_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp LIBS vort_app vort_platform_memory util)
target_include_directories(app_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/app)
target_compile_definitions(app_bench PRIVATE VORT_PROGRAM="$<TARGET_FILE:vort>")
add_dependencies(app_bench vort)
