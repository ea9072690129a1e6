#pragma once
// Log: UTF-8 lines at three levels, written to stderr (unless muted) and to every attached
// sink. Sinks are how tests and the scenario runner read what the game logged. Safe to call
// from any thread; sinks are called under the log's lock, in attachment order.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);

  // stderr output is on by default; tests that expect noisy failures may turn it off.
  static void SetStderrEnabled(bool enabled);
};

// Records every entry logged while it lives. The usual way a test checks log lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  // How many entries have exactly this text (any level).
  int Count(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  // Entries whose text contains the fragment.
  int CountContaining(std::string_view fragment) const;
  void Clear();

 private:
  struct State;
  State* state_;
  int sinkId_;
};

}  // namespace engine
