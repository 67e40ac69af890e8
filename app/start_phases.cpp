/*
 * Prints how long each phase of a start took, measured from the moment begin() sets `zero`; mark()
 * stays silent until show() sets `shown`.
 */
#include "app/start_phases.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tr::start_phases {

namespace {

bool shown = false;
std::chrono::steady_clock::time_point zero = std::chrono::steady_clock::now();
// Negative means not measured, and show() then leaves out the main line.
double cpuBeforeMain = -1;

}  // namespace

void begin() {
  zero = std::chrono::steady_clock::now();
#if defined(CLOCK_PROCESS_CPUTIME_ID)
  timespec cpu{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) == 0)
    cpuBeforeMain = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6;
#endif
}

void show() {
  shown = true;
  if (cpuBeforeMain >= 0)
    std::fprintf(stderr, "throwrun: start: main at 0 ms (%.1f ms CPU before it)\n", cpuBeforeMain);
  mark("options read");
}

void mark(std::string_view phase) {
  if (!shown) return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - zero).count();
  // The length is passed along because a string_view need not end in a null character.
  std::fprintf(stderr, "throwrun: start: %.*s at %.1f ms\n", static_cast<int>(phase.size()),
               phase.data(), ms);
}

}  // namespace tr::start_phases
