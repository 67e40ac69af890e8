#pragma once
// Carries snapshots of the stored settings to their file off the frame: the frame hands over
// the newest snapshot and goes on; a writer thread replaces the file durably. Snapshots that
// arrive while a write is in flight are coalesced, only the newest is written next. Without
// threads (a web build without them, or when asked) each snapshot is written at once instead.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/durable_file.h"

// A build may choose with -DTR_SETTINGS_WRITER_THREAD=0 or 1; by default there is a thread
// wherever the target has threads.
#ifndef TR_SETTINGS_WRITER_THREAD
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define TR_SETTINGS_WRITER_THREAD 0
#else
#define TR_SETTINGS_WRITER_THREAD 1
#endif
#endif

namespace tr {

class SettingsWriter {
 public:
  // `file` is used only by the writer from here on, until the writer is gone.
  SettingsWriter(DurableFile& file, bool background);
  ~SettingsWriter();  // writes what is pending, then stops
  SettingsWriter(const SettingsWriter&) = delete;
  SettingsWriter& operator=(const SettingsWriter&) = delete;

  bool background() const { return background_; }
  // Called where each write begins, on the thread that writes (tests hold a write in flight with
  // it). Set before the first submit.
  void setWriteGate(std::function<void()> gate) { gate_ = std::move(gate); }

  // Hands `snapshot` over by swapping it with a spare buffer, so no bytes are copied and the
  // buffers' capacity is kept from save to save.
  void submit(std::string& snapshot);
  // Blocks until every snapshot handed over is written or has failed; true when the last one
  // reached the disk.
  bool wait();
  // How many snapshots were handed over, and the number of the newest one on the disk (each
  // carries every change before it): a snapshot handed over as number n is safe once
  // written() >= n.
  uint64_t submitted() const { return submitted_; }
  uint64_t written();

  // What happened since the last call: the first failure, and whether the newest write worked.
  struct Report {
    std::optional<std::string> failure;
    DurableFile::Outcome failureOutcome = DurableFile::Outcome::Kept;  // of that failure
    std::optional<std::string> note;  // the folder was made again (FolderLock::keep)
    bool lastWritten = true;
    bool anyWritten = false;
  };
  Report takeReport();

 private:
  void run();
  void write(std::string& bytes, uint64_t serial);  // called with the mutex not held

  DurableFile& file_;
  const bool background_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  static constexpr size_t kBufferBytes = 4096;
  std::string pending_, writing_;
  bool hasPending_ = false, busy_ = false, stop_ = false;
  uint64_t submitted_ = 0, pendingSerial_ = 0, written_ = 0;
  std::string error_, note_;
  Report report_;
  std::function<void()> gate_;
#if TR_SETTINGS_WRITER_THREAD
  std::thread thread_;
#endif
};

}  // namespace tr
