#pragma once
// Storage: where the game keeps things between runs, and how bytes get there safely.
//
// - The data folder path comes from --data-dir, else $HIDESEEK_DATA_DIR, else
//   $XDG_DATA_HOME/hideseek/files, else ~/.local/share/hideseek/files; it never ends in a
//   separator (the game appends file names to it verbatim). A folder that cannot be created or
//   written logs one error line and reports itself in memory (with an empty path); callers then
//   keep state in memory.
// - One process at a time uses a data folder (FolderLock): a second one would remove the
//   first one's temporaries and interleave its records.
// - Reads refuse anything that is not a regular file without blocking (a FIFO at a file's
//   path would otherwise hang the open for ever).
// - Every write goes through WriteFileAtomic: a temporary file beside the target is written,
//   fsync'd and renamed over the target, then the folder is fsync'd. A crash at any moment
//   leaves the old file or the new one. A failed write logs one error line, leaves the old
//   file as it was and returns false.
// - StoredSettings is a key -> int32 store kept in one file inside the data folder. A damaged
//   file (truncated, garbled, a newer format) is moved aside to "<file>.unreadable" with one
//   warning line, and the store starts empty.
// - WriteStringStream / ReadStringStream are the record-stream codec for a stream whose only
//   object is one string (header, BinaryObjectString with ObjectId 1, MessageEnd). The reader
//   accepts that one shape only and checks every length against the bytes really present.
// Nothing here is global: the app creates its DataFolder and StoredSettings and hands them on.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// ---- Data folder -------------------------------------------------------------------------

// Everything the path depends on, so resolution is testable without touching the process
// environment. Empty strings count as unset.
struct DataFolderSources {
  std::string dataDirFlag;      // --data-dir
  std::string hideseekDataDir;  // $HIDESEEK_DATA_DIR
  std::string xdgDataHome;      // $XDG_DATA_HOME
  std::string home;             // $HOME (or the account's home folder)

  // The flag value plus the current environment.
  static DataFolderSources FromEnvironment(std::string_view dataDirFlag);
};

// The persistent data path, without a trailing separator. Empty only when no source gives a
// path at all (no flag, no variables, no home folder).
std::string ResolveDataFolderPath(const DataFolderSources& sources);

// Strips trailing separators ("/a/b//" -> "/a/b"); "/" stays "/".
std::string WithoutTrailingSeparator(std::string_view path);

class DataFolder {
 public:
  // A folder that is never touched: everything stays in memory.
  static DataFolder InMemory();
  // Creates the folder (and its parents) and checks that a file can be written in it. On
  // failure logs one error line and returns an in-memory folder.
  static DataFolder Open(std::string path);

  // Without a trailing separator; empty for an in-memory folder, so that whoever is handed the
  // path (the world's persistent data path) knows to keep everything in memory too.
  const std::string& path() const { return path_; }
  bool inMemory() const { return inMemory_; }

 private:
  std::string path_;
  bool inMemory_ = true;
};

// Exclusive use of a data folder by one process while the lock lives: an flock on the
// folder's lock file, taken without waiting. The system lets it go when the process ends in
// any way, so a killed run never leaves the folder locked. An app takes it right after opening
// the folder, before anything reads the folder's files or clears their temporaries.
class FolderLock {
 public:
  enum class Status {
    Held,      // this process has the folder to itself
    InUse,     // another process holds it: the app says so in one line and stops
    InMemory,  // nothing to lock
    Failed,    // the lock file could not be made (one error line logged); the run goes on
  };
  // The lock file's name inside the folder; it stays there between runs.
  static constexpr const char* kFileName = ".lock";

  static FolderLock Take(const DataFolder& folder);

  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  Status status() const { return status_; }
  bool inUse() const { return status_ == Status::InUse; }

 private:
  FolderLock(Status status, int fd) : status_(status), fd_(fd) {}
  Status status_;
  int fd_;
};

// ---- Files ---------------------------------------------------------------------------------

bool FileExists(const std::string& path);

// Writes bytes to path atomically (see the top of this file). Logs one error line on failure.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// For a file the game writes again and again (the save after every change): the first failed
// write logs one error line, later writes that fail for the same reason stay quiet, and the
// first write that works again logs one info line. Each write is a WriteFileAtomic.
class RepeatedWriter {
 public:
  bool Write(const std::string& path, std::string_view bytes);
  bool failing() const { return !failing_.empty(); }

 private:
  std::string failing_;  // why the last write failed; empty while writes work
};

struct FileRead {
  enum class Status { Ok, Missing, TooLarge, Failed };
  Status status = Status::Missing;
  std::string bytes;
  std::string error;  // why, for Failed and TooLarge
  bool ok() const { return status == Status::Ok; }
};

// Upper bound on what the game ever reads whole; bigger files are refused before allocating.
inline constexpr std::size_t kMaxReadBytes = 16 * 1024 * 1024;

// Reads the whole file. Never logs: the caller decides what a failure means. Anything but a
// regular file (a folder, a FIFO, a device) is Failed, found without blocking; a file over the
// limit is TooLarge with "too large (N bytes, the limit is M)".
FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes = kMaxReadBytes);

// Removes the file. Returns true when it is gone afterwards (also when it never existed).
// Logs one error line when it exists and cannot be removed.
bool DeleteFile(const std::string& path);

// Removes the temporaries that writes of path left behind when the process died mid-write
// ("<path>.tmp.XXXXXX" beside it). Called when the game first reads the file, before it writes
// it. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& path);

// Moves a file that could not be read aside, so the next write of path cannot destroy it. Every
// copy is kept: the first goes to "<path>.unreadable", later ones to "<path>.unreadable.2" and
// on, up to kUnreadableCopies; once all are taken the newest copy is replaced, so the earlier
// ones (the first holds the oldest record) survive. Only earlier copies (regular files) are
// stepped over: anything else at a copy's name (a folder) means the file cannot be set aside.
// Returns where the copy went, or nothing (without logging) when the file stays where it is.
inline constexpr int kUnreadableCopies = 5;
std::optional<std::string> SetAsideUnreadable(const std::string& path);
// The name of copy number `copy` (1 is the first).
inline std::string UnreadablePath(const std::string& path, int copy = 1) {
  return path + ".unreadable" + (copy > 1 ? "." + std::to_string(copy) : std::string());
}

// ---- Stored settings -----------------------------------------------------------------------

class StoredSettings {
 public:
  // The file's name inside the data folder.
  static constexpr const char* kFileName = "settings.txt";

  // In memory only: nothing is read or written.
  StoredSettings() = default;
  // Backed by the folder's settings file (unless the folder is in memory); loads it now.
  explicit StoredSettings(const DataFolder& folder);

  std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
  void SetInt(std::string_view key, std::int32_t value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Replaces the contents with the file's. A missing file gives an empty store; a damaged one
  // is set aside (one warning) and gives an empty store.
  void Load();
  // Writes the file if anything changed since the last load or save. True when the file now
  // holds the store (or the store is in memory); false after a failed write (logged).
  bool Save();

  bool inMemory() const { return filePath_.empty(); }
  const std::string& filePath() const { return filePath_; }
  const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

 private:
  std::string filePath_;
  std::map<std::string, std::int32_t, std::less<>> values_;
  bool dirty_ = false;
  RepeatedWriter writer_;
};

// The settings file format, exposed for the fuzz target and tests. Parse fails with a reason
// on anything but a complete file of the current version.
std::string FormatSettingsFile(const std::map<std::string, std::int32_t, std::less<>>& values);
struct SettingsParse {
  std::optional<std::map<std::string, std::int32_t, std::less<>>> values;
  std::string error;
};
SettingsParse ParseSettingsFile(std::string_view bytes);

// ---- Record stream holding one string ---------------------------------------------------------

// The stream for one UTF-8 string: 23 + n + L bytes for a text of L bytes with an n-byte
// length prefix.
std::string WriteStringStream(std::string_view utf8);

struct StringStreamRead {
  std::optional<std::string> text;
  std::string error;  // why the bytes are unreadable, when text is empty
  bool ok() const { return text.has_value(); }
};
StringStreamRead ReadStringStream(std::string_view bytes);

bool IsValidUtf8(std::string_view text);

}  // namespace engine
