# The terminal backend in a real terminal: the key probe under tmux.
add_test(NAME terminal_keyprobe
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/terminal_keyprobe.sh $<TARGET_FILE:keyprobe> "${TMUX_PROGRAM}")
set_tests_properties(terminal_keyprobe PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" SKIP_RETURN_CODE 77 TIMEOUT 120)
