/*
 * Keeps integers by text key in memory and carries them to and from a data folder. Opening for
 * play or an edit takes the folder's lock, loads the main file or its backup, and starts a writer
 * if that ends in Ready; without a writer, changes stay in memory. Setting and deleting raise
 * dirty_, flush hands the writer a snapshot of the whole map, and the writer's report is read at a
 * later flush or in save, where a failure can raise dirty_ again.
 */
#include "platform/core/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/data_folder.h"
#include "platform/core/durable_file.h"
#include "platform/core/log.h"
#include "platform/core/settings_writer.h"
#include "platform/core/trace.h"

namespace tr {
namespace {

namespace fs = std::filesystem;

// A damaged copy is kept for a person to look at; the newest few are enough for that.
constexpr int kDamagedCopiesKept = 3;
constexpr std::chrono::milliseconds kPlayPatience{1000}, kEditPatience{2000};

// The status decides what load may do next: Missing and Damaged let it go on to the backup, while
// Unreadable stops it, since such a file may still hold good values.
struct StoreFile {
  enum Status { Good, Missing, Damaged, Unreadable } status = Missing;
  SettingsValues values;
  std::string bytes;
  std::string problem;  // why it is damaged or unreadable
};

StoreFile readStoreFile(const fs::path& path) {
  StoreFile f;
  ReadFile file = readSmallFile(path, kMaxSettingsFileBytes);
  switch (file.status) {
    case ReadFile::Missing: return f;
    case ReadFile::Unreadable:
      f.status = StoreFile::Unreadable;
      f.problem = std::move(file.problem);
      return f;
    // Counted as damaged, so the backup gets its turn. setInt refuses to grow the file past the
    // same limit.
    case ReadFile::TooLarge:
      f.status = StoreFile::Damaged;
      f.problem = std::move(file.problem);
      return f;
    case ReadFile::Good: break;
  }
  if (auto problem = parseSettings(file.bytes, f.values)) {
    f.status = StoreFile::Damaged;
    f.problem = *problem;
  } else {
    f.status = StoreFile::Good;
    f.bytes = std::move(file.bytes);
  }
  return f;
}

}  // namespace

// open gives the file the lock's address. Members are destroyed in reverse order, so lock must
// stay declared before file to outlive it.
struct SettingsStore::Impl {
  FolderLock lock;
  DurableFile file;
};

namespace {
constexpr size_t kSpareNodes = 16;       // more than the keys a game stores
constexpr size_t kSpareKeyBytes = 32;    // a longer new key takes the heap for its text
constexpr size_t kSnapshotBytes = 4096;  // a game's file is a few hundred bytes
}  // namespace

SettingsStore::SettingsStore(Trace& trace, Log& log)
    : trace_(trace),
      log_(log),
      impl_(std::make_unique<Impl>()),
      fileBytes_(settingsFileBaseBytes()) {
  // The nodes are built in a throwaway map and extracted; a node handle owns its element, so it
  // outlives the map.
  SettingsValues made;
  spareNodes_.reserve(kSpareNodes);
  for (size_t i = 0; i < kSpareNodes; ++i) {
    spareNodes_.push_back(made.extract(made.emplace(std::to_string(i), 0).first));
    spareNodes_.back().key().reserve(kSpareKeyBytes);
  }
  snapshot_.reserve(kSnapshotBytes);
}

// The save has to run while the writer and the file still exist. It may log and call the written
// listener, so the log and whatever the listener uses must outlive the store.
SettingsStore::~SettingsStore() { save(); }

SettingsStore::Opened SettingsStore::open(const fs::path& folder, Access access) {
  // The old folder is finished first: pending changes are saved and the writer is gone before the
  // lock is released.
  if (writer_) save();
  writer_.reset();
  impl_->lock.release();
  folder_.clear();
  values_.clear();
  fileBytes_ = settingsFileBaseBytes();
  dirty_ = false;
  failing_ = false;
  lostFolder_ = false;
  changedSinceLost_ = false;
  if (folder.empty()) return Opened::Ready;

  std::string error;
  if (access == Access::Read) {
    folder_ = folder;
    return load(access);
  }
  if (!createPrivateFolder(folder, error)) {
    log_.warn("settings: " + error);
    return Opened::Failed;
  }
  switch (
      impl_->lock.acquire(folder, access == Access::Play ? kPlayPatience : kEditPatience, error)) {
    case FolderLock::Result::Locked: break;
    case FolderLock::Result::Busy: return Opened::Busy;
    case FolderLock::Result::Failed: {
      // Unlocked, another game could write over this one's progress: never two writers. A game
      // plays on what it can read, in memory; an edit changes nothing.
      if (access == Access::Edit) {
        log_.warn("settings: " + error + "; nothing was changed");
        return Opened::Failed;
      }
      folder_ = folder;
      // Loaded as Read although a game plays, because without the lock a damaged file must not be
      // moved aside.
      Opened loaded = load(Access::Read);
      if (loaded == Opened::Failed) return loaded;
      memoryOnly(error + ", so another game could write over it");
      return Opened::MemoryOnly;
    }
  }
  folder_ = folder;
  impl_->file.bind(filePath());
  impl_->file.guardWith(&impl_->lock);
  removeStaleTemporaries(filePath());
  // Replacing a file makes and renames entries in the folder, which takes both write and search
  // permission on it. The leading :: is needed because the parameter access hides the system call.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    // Copied at once, since load makes calls that can change errno before the message is built.
    const int err = errno;
    Opened loaded = load(Access::Read);
    if (loaded == Opened::Failed) return loaded;
    memoryOnly("cannot write to " + folder.string() + " (" + std::strerror(err) + ")");
    return Opened::MemoryOnly;
  }
  Opened loaded = load(access);
  // load may itself have ended in MemoryOnly and released the lock, so the writer is made for
  // Ready alone.
  if (loaded == Opened::Ready) {
    writer_ = std::make_unique<SettingsWriter>(impl_->file, backgroundWrites_);
    writer_->setWriteGate(writeGate_);
  }
  return loaded;
}

// Loaded values stay usable and folder_ stays set. The lock can go because no writer exists, so
// nothing will be written.
void SettingsStore::memoryOnly(const std::string& why) {
  log_.warn("settings: " + why + "; progress is kept in memory only");
  lostFolder_ = true;
  impl_->lock.release();
}

fs::path SettingsStore::filePath() const { return folder_ / "settings.dat"; }
fs::path SettingsStore::backupPath() const { return folder_ / "settings.dat.bak"; }

SettingsStore::Opened SettingsStore::load(Access access) {
  const fs::path mainPath = filePath(), bakPath = backupPath();
  const bool readOnly = access == Access::Read;
  // Counts the file size afresh, the base from which setInt and deleteKey add and subtract.
  auto use = [&](SettingsValues values) {
    values_ = std::move(values);
    fileBytes_ = settingsFileBaseBytes();
    for (const auto& [key, value] : values_) fileBytes_ += settingsEntryBytes(key, value);
  };
  // Reading only, a file that cannot be read fails; a game keeps its progress in memory.
  auto cannotUse = [&](const std::string& what) {
    if (readOnly) {
      log_.warn("settings: " + what);
      return Opened::Failed;
    }
    memoryOnly(what);
    return Opened::MemoryOnly;
  };

  StoreFile main = readStoreFile(mainPath);
  if (main.status == StoreFile::Good) {
    use(std::move(main.values));
    return Opened::Ready;
  }
  // No fallback here: the backup may be older than a main file that merely cannot be read now, and
  // saving from it would put old values over newer ones.
  if (main.status == StoreFile::Unreadable)
    return cannotUse("cannot read " + mainPath.string() + ": " + main.problem);

  // From here on the log gets one line that tells the whole story.
  std::string story;
  if (main.status == StoreFile::Damaged) {
    story = mainPath.string() + " is damaged (" + main.problem + ")";
    if (!readOnly) {
      std::string error;
      auto aside = setAside(mainPath, kDamagedCopiesKept, error);
      // Writing now would replace the damaged file, so the store must not touch the folder.
      if (!aside) return cannotUse(story + " and " + error);
      story += "; set aside as " + aside->string();
    }
  }

  StoreFile bak = readStoreFile(bakPath);
  switch (bak.status) {
    case StoreFile::Good:
      use(std::move(bak.values));
      if (story.empty()) story = mainPath.string() + " is missing";
      log_.warn("settings: " + story + "; using the last good copy " + bakPath.string() + " (" +
                std::to_string(values_.size()) + " values)");
      dirty_ = !readOnly;  // puts the recovered values back in the main file at the next flush
      return Opened::Ready;
    case StoreFile::Missing:
      if (!story.empty()) log_.warn("settings: " + story + "; no earlier copy, starting empty");
      return Opened::Ready;
    case StoreFile::Damaged: {
      if (!story.empty()) story += "; ";
      story += bakPath.string() + " is damaged too (" + bak.problem + ")";
      if (!readOnly) {
        std::string error;
        auto aside = setAside(bakPath, kDamagedCopiesKept, error);
        if (!aside) return cannotUse(story + " and " + error);
        story += "; set aside as " + aside->string();
      }
      log_.warn("settings: " + story + "; starting empty");
      return Opened::Ready;
    }
    case StoreFile::Unreadable:
      if (!story.empty()) story += "; ";
      return cannotUse(story + "cannot read " + bakPath.string() + ": " + bak.problem);
  }
  return Opened::Ready;
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  return find(key).value_or(defaultValue);
}

std::optional<int> SettingsStore::find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// An unchanged value returns true without raising dirty_, so setting the same number every frame
// causes no write. The trace event also records calls that change nothing or are refused.
bool SettingsStore::setInt(std::string_view key, int value) {
  if (trace_.on()) trace_.event("setting").str("key", key).integer("value", value).end();
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return true;
  // Only the difference is applied: with "a" at 9 as the sole entry the file has 35 + 4 = 39
  // bytes, and setting 10 makes it 40. fileBytes_ is updated after the limit check, so a refusal
  // changes nothing.
  const size_t newBytes = fileBytes_ + settingsEntryBytes(key, value) -
                          (it != values_.end() ? settingsEntryBytes(key, it->second) : 0);
  if (newBytes > kMaxSettingsFileBytes) {
    log_.warn("settings: cannot store a value under a " + std::to_string(key.size()) +
              "-byte key: the file would grow to " + std::to_string(newBytes) +
              " bytes, more than the " + std::to_string(kMaxSettingsFileBytes) + " it may hold");
    return false;
  }
  fileBytes_ = newBytes;
  if (it != values_.end()) {
    it->second = value;
  } else if (!spareNodes_.empty()) {
    // The spare's key text is overwritten in place, without an allocation while the key fits the
    // reserved bytes. The find above showed the key absent, so insert takes the node.
    SettingsValues::node_type node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    node.key().assign(key);
    node.mapped() = value;
    values_.insert(std::move(node));
  } else {
    values_.emplace(std::string(key), value);
  }
  dirty_ = true;
  return true;
}

void SettingsStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  fileBytes_ -= settingsEntryBytes(key, it->second);
  SettingsValues::node_type node = values_.extract(it);
  // Kept for a later new key. The limit is the reserved capacity, so push_back does not
  // reallocate.
  if (spareNodes_.size() < spareNodes_.capacity()) spareNodes_.push_back(std::move(node));
  dirty_ = true;
}

void SettingsStore::deleteAll() {
  if (values_.empty()) return;
  values_.clear();
  fileBytes_ = settingsFileBaseBytes();
  dirty_ = true;
}

void SettingsStore::takeWriterReport() {
  SettingsWriter::Report report = writer_->takeReport();
  if (report.note) log_.warn("settings: " + *report.note);
  if (report.failure) failedKeptFile_ = report.failureOutcome != DurableFile::Outcome::Replaced;
  if (report.failure && !failing_) {
    // Once, not every frame while the disk stays full.
    const char* left = "";
    switch (report.failureOutcome) {
      case DurableFile::Outcome::Kept: left = "the previous file is kept"; break;
      case DurableFile::Outcome::Replaced:
        left = "the new values are in the file but not yet safely on the disk";
        break;
      case DurableFile::Outcome::FolderLost:
        left = "nothing was written there; progress is kept in memory";
        break;
    }
    log_.warn("settings: could not save (" + *report.failure + "); " + left +
              ", and saving will be tried again");
    failing_ = true;
  }
  // Tried again with the next flush, unless a newer snapshot has been written since.
  if (report.failure && !report.lastWritten) dirty_ = true;
  if (failing_ && report.lastWritten && report.anyWritten) {
    log_.warn("settings: saved " + filePath().string() + " again");
    failing_ = false;
  }
  if (report.anyWritten && written_) written_();
}

bool SettingsStore::flush() {
  if (!writer_) {
    // Remembered for save and unsaved, as dirty_ is cleared next.
    if (lostFolder_ && dirty_) changedSinceLost_ = true;
    dirty_ = false;
    return !lostFolder_;
  }
  // Earlier results come first: a write that failed since the last flush can raise dirty_ here,
  // and this same flush hands the values over again.
  takeWriterReport();
  if (dirty_) {
    serializeSettings(values_, snapshot_);
    // Cleared before submit, because an immediate write that fails raises it again in the report
    // just below; clearing it later would lose the retry.
    dirty_ = false;
    writer_->submit(snapshot_);
    if (!writer_->background()) takeWriterReport();
  }
  return !failing_;
}

// flush can return true while a background write is still running, so its result is ignored; the
// answer comes from the report taken after the wait.
bool SettingsStore::save() {
  flush();
  if (!writer_) return !changedSinceLost_;
  writer_->wait();
  takeWriterReport();
  return !failing_ && !dirty_;
}

// With submitted() at 4 and a change pending the mark is 5. Without a writer this and onDisk are
// both 0, so nobody waits.
uint64_t SettingsStore::changeMark() const {
  if (!writer_) return 0;
  return writer_->submitted() + (dirty_ ? 1 : 0);  // a change not yet handed over: the next one
}

uint64_t SettingsStore::onDisk() const { return writer_ ? writer_->written() : 0; }

// With a writer, a change waiting for the next flush counts too, while one handed over and still
// being written does not.
bool SettingsStore::unsaved() const {
  if (!writer_) return changedSinceLost_ || (lostFolder_ && dirty_);
  return failing_ || dirty_;
}

}  // namespace tr
