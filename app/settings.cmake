# The `throwrun settings` command, apart from the CLI parsing so tests can drive it directly.
add_library(tr_settings_command STATIC ${CMAKE_CURRENT_LIST_DIR}/settings_command.cpp)
target_link_libraries(tr_settings_command PUBLIC tr_engine)
