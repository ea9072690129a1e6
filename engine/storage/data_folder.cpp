/*
 * Picks the folder for the game's files, proves it usable and locks it for one process. The
 * sources are gathered into a plain struct first, so choosing a path from them reads no
 * environment. Opening then creates the folder and probes it with a real write; on failure the
 * result is an in-memory folder, not an error the caller must handle. The lock is taken on an
 * opened folder, and its descriptor belongs to a single FolderLock at a time, passed on by moves.
 */
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/storage.h"

namespace engine {
namespace {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// HOME wins when set and not empty; otherwise the password database is asked by user id. Empty
// when neither gives a folder.
std::string AccountHome() {
  std::string home = EnvOrEmpty("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system names no limit, hence the fallback size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user id without an entry also returns 0, with found left null, so both are checked. pw_dir
  // points into buffer; returning it as a std::string copies it before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

// Writing a real file is the only check that holds for every reason a folder can refuse
// writes (permissions, a read-only mount, quotas).
bool CanWriteIn(const std::string& folder, std::string& why) {
  std::string probe = folder + "/.write-check.XXXXXX";
  // mkstemp fills in the X's in place, so probe holds the real file name for the unlink below.
  int fd = mkstemp(probe.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

}  // namespace

DataFolderSources DataFolderSources::FromEnvironment(std::string_view dataDirFlag) {
  DataFolderSources s;
  s.dataDirFlag = std::string(dataDirFlag);
  s.hideseekDataDir = EnvOrEmpty("HIDESEEK_DATA_DIR");
  s.xdgDataHome = EnvOrEmpty("XDG_DATA_HOME");
  s.home = AccountHome();
  return s;
}

std::string WithoutTrailingSeparator(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

std::string ResolveDataFolderPath(const DataFolderSources& s) {
  if (!s.dataDirFlag.empty()) return WithoutTrailingSeparator(s.dataDirFlag);
  if (!s.hideseekDataDir.empty()) return WithoutTrailingSeparator(s.hideseekDataDir);
  if (!s.xdgDataHome.empty()) {
    return WithoutTrailingSeparator(s.xdgDataHome) + "/hideseek/files";
  }
  if (!s.home.empty()) {
    std::string home = WithoutTrailingSeparator(s.home);
    // A home of "/" would otherwise give "//.local/share/hideseek/files".
    if (home == "/") home.clear();
    return home + "/.local/share/hideseek/files";
  }
  return {};
}

DataFolder DataFolder::InMemory() { return DataFolder(); }

DataFolder DataFolder::Open(std::string path) {
  path = WithoutTrailingSeparator(path);
  if (path.empty()) {
    Log::Error("storage: no data folder (no --data-dir, no HIDESEEK_DATA_DIR, no home folder); "
               "progress is kept in memory only");
    return InMemory();
  }
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  std::string why;
  if (ec) {
    why = ec.message();
  } else if (!std::filesystem::is_directory(path, ec)) {
    why = "not a folder";
  } else if (CanWriteIn(path, why)) {
    // A default DataFolder is in memory; only this branch gives it a path and clears that flag.
    DataFolder folder;
    folder.path_ = std::move(path);
    folder.inMemory_ = false;
    return folder;
  }
  Log::Error("storage: data folder " + path + " is not usable (" + why +
             "); progress is kept in memory only");
  return InMemory();
}

FolderLock FolderLock::Take(const DataFolder& folder) {
  if (folder.inMemory()) return FolderLock(Status::InMemory, -1);
  const std::string lockPath = folder.path() + "/" + kFileName;
  // Read-only is enough for flock, and a file held open for writing would keep the folder's
  // file system from being remounted read-only while the game runs.
  int fd = open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
  // Saved at once, since later calls may overwrite errno; if open failed, this is the reason
  // logged below.
  int error = errno;
  if (fd >= 0) {
    int rc;
    // A signal can interrupt flock even without waiting, so EINTR means try again.
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return FolderLock(Status::Held, fd);
    error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return FolderLock(Status::InUse, -1);
  }
  Log::Error("storage: could not lock the data folder " + folder.path() + " (" + lockPath + ": " +
             std::strerror(error) + "); another process could use it at the same time");
  return FolderLock(Status::Failed, -1);
}

// The source keeps its status but gives up the descriptor, so its destructor cannot release the
// lock.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : status_(other.status_), fd_(std::exchange(other.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    // Closing the old descriptor first gives up whatever lock this object held.
    if (fd_ >= 0) close(fd_);
    status_ = other.status_;
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace engine
