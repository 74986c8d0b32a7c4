# The terminal backend on a pseudo-terminal: bytes per typed key, per repaint, and the processor
# time of the key wait. The program under measurement lies beside the benchmark.
add_executable(terminal_screen_program ${CMAKE_CURRENT_LIST_DIR}/terminal_screen_program.cpp)
target_link_libraries(terminal_screen_program PRIVATE vort_platform_terminal)
set_target_properties(terminal_screen_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
vort_bench(terminal_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/terminal_bench.cpp LIBS util)
add_dependencies(terminal_bench terminal_screen_program)
