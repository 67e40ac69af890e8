# Renderer benchmarks: the demo scene's frame cost offscreen, split by stage, and the renderer
# against a minimal GL probe drawing the same meshes.
list(APPEND THROWRUN_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp
     ${CMAKE_CURRENT_LIST_DIR}/probe_bench.cpp)
list(APPEND THROWRUN_BENCH_LIBS tr_gl)
pkg_check_modules(BENCH_EPOXY REQUIRED IMPORTED_TARGET epoxy)
list(APPEND THROWRUN_BENCH_LIBS PkgConfig::BENCH_EPOXY)
