#pragma once
// Where a start's time goes: with --verbose each phase up to the first frame (and the run's end)
// prints its milliseconds since main began; the first line also gives the CPU the process spent
// before main (loading and linking its libraries, static constructors). Standard error only:
// the lines are timings, so they stay out of the log and the trace, which are reproducible.

#include <string_view>

namespace tr::start_phases {

// Starts the clock (first thing in main); quiet until `show`.
void begin();
// Prints the phases from here on (--verbose), and the main line.
void show();
// "throwrun: start: <phase> at <ms> ms" when shown.
void mark(std::string_view phase);

}  // namespace tr::start_phases
