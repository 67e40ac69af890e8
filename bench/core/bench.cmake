# Frame-cost benchmarks of the engine core.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
