#pragma once
// Stored settings: integers by text key, read at each access, persisted in the data folder.
// Writes go to memory at once; once a frame (Engine calls flush) a snapshot of what changed goes
// to the writer, which replaces the file durably off the frame. Pause, scene loads and exit wait
// for the last write (save). A damaged file never crashes the game and never silently wipes
// progress: it is set aside and the last good copy is used. The file format is in
// settings_format.h, the durable replace in durable_file.h.
//
// A game holds the data folder's lock from open to the store's end, so a second game, or a
// `settings set`, cannot write over its progress.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/settings_format.h"

namespace tr {

class Log;
class SettingsWriter;
class Trace;

class SettingsStore {
 public:
  // Play: a game, holding the folder for its whole run (the folder is made when missing).
  // Edit: a short change from outside the game, waiting a moment for the lock.
  // Read: looks only; creates, locks, sets aside and writes nothing.
  enum class Access { Play, Edit, Read };
  enum class Opened {
    Ready,       // bound to the folder (or, opened without one, in memory by choice)
    MemoryOnly,  // the folder cannot be used: progress is kept in memory only, and said so
    Busy,        // another process holds the folder's lock; nothing was read or touched
    Failed,      // the folder cannot be made, or (Read) the file cannot be read
  };

  SettingsStore(Trace& trace, Log& log);
  ~SettingsStore();  // saves what is pending first
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Writes on a thread of their own (the default where there are threads), or at once.
  void setBackgroundWrites(bool on) { backgroundWrites_ = on; }
  // Called where each write to the folder begins, on the writer's thread (tests hold a write in
  // flight with it). Set before open.
  void setWriteGate(std::function<void()> gate) { writeGate_ = std::move(gate); }

  // Binds the store to `folder` and loads it. Without a folder the store lives in memory only.
  Opened open(const std::filesystem::path& folder, Access access = Access::Play);
  bool persistent() const { return writer_ != nullptr; }
  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path filePath() const;
  std::filesystem::path backupPath() const;

  int getInt(std::string_view key, int defaultValue) const;
  std::optional<int> find(std::string_view key) const;
  // False, with a log line, when the file would grow beyond what loading accepts.
  bool setInt(std::string_view key, int value);
  bool hasKey(std::string_view key) const { return find(key).has_value(); }
  void deleteKey(std::string_view key);
  void deleteAll();
  const SettingsValues& all() const { return values_; }

  // Hands what changed to the writer without waiting for it. False while saving fails; the
  // change stays in memory and is tried again at the next flush.
  bool flush();
  // Flushes and waits until it is on the disk: true when everything is saved.
  bool save();
  bool dirty() const { return dirty_; }
  // Marks of the changes made so far: a mark taken now is on the disk once onDisk() reaches it.
  // What a report of the progress waits for without waiting on the frame. Without a folder
  // (memory by choice or not) everything counts as there: there is nothing to wait for.
  uint64_t changeMark() const;
  uint64_t onDisk() const;
  // After a failed save: whether the file was left as it was (else it holds newer values, but
  // they may not be safely on the disk yet).
  bool failedSaveKeptFile() const { return failedKeptFile_; }
  // Changes that are not on the disk and will not get there: the folder could not be used, or
  // the last save failed. A store in memory by choice has none.
  bool unsaved() const;
  // Called on the game's thread once a flush or save finds the file written (the web page then
  // copies the folder to the browser's storage).
  void setWrittenListener(std::function<void()> listener) { written_ = std::move(listener); }

 private:
  Opened load(Access access);
  void takeWriterReport();
  void memoryOnly(const std::string& why);

  // The folder's lock and the durable file (settings.cpp), so that what includes the store does
  // not take the file system's headers; it outlives writer_, which writes through the file.
  struct Impl;

  Trace& trace_;
  Log& log_;
  std::filesystem::path folder_;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<SettingsWriter> writer_;
  SettingsValues values_;
  // Map nodes made with the store, for keys stored for the first time in play (a fresh data
  // folder stores its first progress at a level's finish): taking one touches no heap.
  std::vector<SettingsValues::node_type> spareNodes_;
  size_t fileBytes_ = 0;  // the size of the file values_ makes
  std::string snapshot_;  // reused for every save
  bool dirty_ = false;
  bool failing_ = false;  // the last write failed; reported once until one works again
  bool failedKeptFile_ = true;
  bool lostFolder_ = false;  // asked for a folder it cannot use: changes stay in memory
  bool changedSinceLost_ = false;
  bool backgroundWrites_ = true;
  std::function<void()> written_;
  std::function<void()> writeGate_;
};

}  // namespace tr
