# The real vort ended by signals and by a fatal capture: the terminal given back, the log whole.
add_test(NAME e2e_signals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/signals_e2e.sh $<TARGET_FILE:vort> "${TMUX_PROGRAM}")
set_tests_properties(e2e_signals PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 ENVIRONMENT "LC_ALL=C.UTF-8")
