#include "platform/core/settings_writer.h"

#include "platform/core/durable_file.h"

namespace tr {

SettingsWriter::SettingsWriter(DurableFile& file, bool background)
    : file_(file), background_(background && TR_SETTINGS_WRITER_THREAD) {
  // The snapshots' buffers go round between the frame and the writer: room for a game's file
  // in each, so a file that grows in play does not take the heap.
  pending_.reserve(kBufferBytes);
  writing_.reserve(kBufferBytes);
#if TR_SETTINGS_WRITER_THREAD
  if (background_) thread_ = std::thread([this] { run(); });
#endif
}

SettingsWriter::~SettingsWriter() {
#if TR_SETTINGS_WRITER_THREAD
  if (background_) {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
#endif
}

void SettingsWriter::submit(std::string& snapshot) {
  ++submitted_;
  if (!background_) {
    write(snapshot, submitted_);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    pending_.swap(snapshot);
    pendingSerial_ = submitted_;
    hasPending_ = true;
  }
  wake_.notify_one();
}

bool SettingsWriter::wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !hasPending_ && !busy_; });
  return report_.lastWritten;
}

uint64_t SettingsWriter::written() {
  std::lock_guard lock(mutex_);
  return written_;
}

SettingsWriter::Report SettingsWriter::takeReport() {
  std::lock_guard lock(mutex_);
  Report r = std::move(report_);
  report_ = Report{};
  report_.lastWritten = r.lastWritten;
  return r;
}

void SettingsWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return hasPending_ || stop_; });
    if (!hasPending_) break;  // stopping, with nothing left to write
    writing_.swap(pending_);
    const uint64_t serial = pendingSerial_;
    hasPending_ = false;
    busy_ = true;
    lock.unlock();
    write(writing_, serial);
    lock.lock();
    busy_ = false;
    if (!hasPending_) idle_.notify_all();
  }
}

void SettingsWriter::write(std::string& bytes, uint64_t serial) {
  if (gate_) gate_();
  // error_ belongs to whoever writes: the one writer thread, or the caller without one.
  error_.clear();
  note_.clear();
  DurableFile::Outcome outcome = DurableFile::Outcome::Kept;
  bool ok = file_.replace(bytes, error_, outcome, note_);
  std::lock_guard lock(mutex_);
  report_.lastWritten = ok;
  if (ok) report_.anyWritten = true;
  if (ok) written_ = serial;
  if (!note_.empty()) report_.note = note_;
  if (!ok && !report_.failure) {
    report_.failure = error_;
    report_.failureOutcome = outcome;
  }
}

}  // namespace tr
