#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/log/log.h"
#include "engine/storage/storage.h"

namespace engine {
namespace {

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FailWrite(std::string* why, const char* step, int error) {
  *why = std::string(step) + ": " + std::strerror(error);
  return false;
}

std::string TooLargeMessage(std::uint64_t size, std::size_t limit) {
  return "too large (" + std::to_string(size) + " bytes, the limit is " + std::to_string(limit) +
         ")";
}

std::string WriteFailureLine(const std::string& path, const std::string& why) {
  return "storage: could not write " + path + " (" + why + ")";
}

// WriteFileAtomic without the log line: the reason goes to `why`.
bool WriteQuietly(const std::string& path, std::string_view bytes, std::string* why) {
  // A unique temporary per write, so two writers of one target never share a half-written file.
  std::string temp = path + ".tmp.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return FailWrite(why, "create temporary", errno);

  // The temporary (and so the file) is readable by its owner only: the data folder is private.
  const char* step = nullptr;
  if (!WriteAll(fd, bytes)) {
    step = "write";
  } else if (fsync(fd) != 0) {
    step = "flush";
  }
  int error = errno;
  if (close(fd) != 0 && !step) {
    step = "close";
    error = errno;
  }
  if (!step && rename(temp.c_str(), path.c_str()) != 0) {
    step = "replace";
    error = errno;
  }
  if (step) {
    unlink(temp.c_str());
    return FailWrite(why, step, error);
  }

  // The rename is only durable once the folder entry is on disk. Some file systems cannot
  // flush a folder (EINVAL); there the rename is as durable as it gets.
  int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    int rc = fsync(dir);
    error = errno;
    close(dir);
    if (rc != 0 && error != EINVAL) return FailWrite(why, "flush folder", error);
  }
  return true;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  std::string why;
  if (WriteQuietly(path, bytes, &why)) return true;
  Log::Error(WriteFailureLine(path, why));
  return false;
}

bool RepeatedWriter::Write(const std::string& path, std::string_view bytes) {
  std::string why;
  if (WriteQuietly(path, bytes, &why)) {
    if (!failing_.empty()) Log::Info("storage: " + path + " is written again");
    failing_.clear();
    return true;
  }
  if (why != failing_) {
    Log::Error(WriteFailureLine(path, why) + "; the game keeps its state in memory and tries again at the next save");
    failing_ = why;
  }
  return false;
}

FileRead ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  FileRead result;
  // Non-blocking, so that a FIFO without a writer is found by fstat below instead of hanging
  // the open; for a regular file the flag changes nothing.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return result;  // Missing
    result.status = FileRead::Status::Failed;
    result.error = std::strerror(errno);
    return result;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    result.status = FileRead::Status::Failed;
    result.error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
    close(fd);
    return result;
  }
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    result.status = FileRead::Status::TooLarge;
    result.error = TooLargeMessage(static_cast<std::uint64_t>(st.st_size), maxBytes);
    close(fd);
    return result;
  }
  // One spare byte lets the read that finds the end land without growing the buffer.
  result.bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
  std::size_t have = 0;
  // The file may change size while it is read; never read more than maxBytes.
  for (;;) {
    if (have == result.bytes.size()) {
      if (have >= maxBytes + 1) break;
      result.bytes.resize(std::min(maxBytes + 1, have + 4096));
    }
    ssize_t n = read(fd, result.bytes.data() + have, result.bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.status = FileRead::Status::Failed;
      result.error = std::strerror(errno);
      result.bytes.clear();
      close(fd);
      return result;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  close(fd);
  result.bytes.resize(have);
  if (have > maxBytes) {
    // It grew while it was read: its size now, or at least what was read.
    struct stat now {};
    std::uint64_t size = have;
    if (stat(path.c_str(), &now) == 0)
      size = std::max<std::uint64_t>(size, static_cast<std::uint64_t>(now.st_size));
    result.status = FileRead::Status::TooLarge;
    result.error = TooLargeMessage(size, maxBytes);
    result.bytes.clear();
    return result;
  }
  result.status = FileRead::Status::Ok;
  return result;
}

bool DeleteFile(const std::string& path) {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  Log::Error("storage: could not delete " + path + " (" + std::strerror(errno) + ")");
  return false;
}

int RemoveLeftoverTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1) + ".tmp.";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> leftovers;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    // Exactly the names mkostemp makes from "<file>.tmp.XXXXXX".
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) leftovers.emplace_back(name);
  }
  closedir(dir);
  int removed = 0;
  for (const std::string& name : leftovers)
    if (unlink((folder + "/" + name).c_str()) == 0) ++removed;
  return removed;
}

std::optional<std::string> SetAsideUnreadable(const std::string& path) {
  for (int copy = 1; copy <= kUnreadableCopies; ++copy) {
    std::string aside = UnreadablePath(path, copy);
    struct stat st {};
    const bool taken = lstat(aside.c_str(), &st) == 0;
    if (taken && !S_ISREG(st.st_mode)) return std::nullopt;  // not a copy of ours: leave it be
    if (taken && copy < kUnreadableCopies) continue;
    if (rename(path.c_str(), aside.c_str()) != 0) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

}  // namespace engine
