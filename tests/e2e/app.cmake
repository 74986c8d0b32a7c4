# The VORT program in a real terminal: announcement, banner, main screen, one observation, the
# log, Sair, and the banner left on the terminal.
add_test(NAME e2e_vort COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/vort_e2e.sh $<TARGET_FILE:vort> "${TMUX_PROGRAM}")
set_tests_properties(e2e_vort PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 ENVIRONMENT "LC_ALL=C.UTF-8")
