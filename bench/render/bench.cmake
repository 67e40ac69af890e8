# Renderer benchmarks: the demo scene's frame cost offscreen, split by stage.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
list(APPEND THROWRUN_BENCH_LIBS tr_gl)
