/*
 * Writes log lines to stderr and hands them to the attached sinks, all under one registry mutex.
 * Info, Warning and Error go through Write, which builds an entry only if there is a sink for it.
 * LogCapture is such a sink: it attaches itself on construction, stores entries in its own locked
 * State and detaches when destroyed.
 */
#include "engine/log/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool stderrEnabled = true;
};

Registry& registry() {
  // Built on first use, with thread-safe initialisation, so logging works even from the
  // constructors of other static objects.
  static Registry r;
  return r;
}

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (r.stderrEnabled) {
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
  }
  if (r.sinks.empty()) return;
  LogEntry entry{level, std::string(text)};
  // The mutex is not recursive and is held here, so a sink must not log, or add or remove sinks.
  for (auto& [id, sink] : r.sinks) sink(entry);
}

int Log::AddSink(Sink sink) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Ids only count up, so the id of a removed sink is not given to a later one.
  int id = r.nextId++;
  r.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // An id that is not attached removes nothing.
  std::erase_if(r.sinks, [id](const auto& s) { return s.first == id; });
}

void Log::SetStderrEnabled(bool enabled) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.stderrEnabled = enabled;
}

struct LogCapture::State {
  // Separate from the registry's mutex: entries may be read on one thread while another is
  // logging.
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : state_(new State) {
  State* s = state_;
  sinkId_ = Log::AddSink([s](const LogEntry& e) {
    std::lock_guard lock(s->mutex);
    s->entries.push_back(e);
  });
}

LogCapture::~LogCapture() {
  // The order matters. RemoveSink waits for the registry lock, so once it returns no Write is
  // still inside the sink and none can reach state_ again; only then may it be deleted.
  Log::RemoveSink(sinkId_);
  delete state_;
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy made under the lock, so later log lines do not change what the caller holds.
  return state_->entries;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(state_->mutex);
  int n = 0;
  for (const auto& e : state_->entries) n += e.text == text;
  return n;
}

int LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  int n = 0;
  for (const auto& e : state_->entries) n += e.level == level;
  return n;
}

int LogCapture::CountContaining(std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  int n = 0;
  for (const auto& e : state_->entries) n += e.text.find(fragment) != std::string::npos;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
}

}  // namespace engine
