# Whole levels of the game scene, headless, played by the autoplayer.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_bench.cpp)
list(APPEND THROWRUN_BENCH_LIBS tr_autoplay tr_scenes)
# The cost of a dent per vertex.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/deform_bench.cpp)
list(APPEND THROWRUN_BENCH_LIBS tr_course)
