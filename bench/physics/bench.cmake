# Physics benchmarks: steps per second by world size, and the bridge against raw Bullet.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_step_bench.cpp)
list(APPEND THROWRUN_BENCH_LIBS tr_physics)
