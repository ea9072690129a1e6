// Save and load of the full progress record, and what the crash-safe write costs over a plain
// one. BM_SaveVsPlain reports "ratio": our save (encode + atomic write: temp file, fsync,
// rename, folder fsync) over a plain write + rename of the already encoded bytes (no fsync);
// "ratio_synced" is the same against a plain write that fsyncs the file before the rename.
// On a real disk the two fsyncs dominate; on tmpfs the encoding does. Run with TMPDIR set to
// pick the file system. Each figure is the median over the iterations.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/storage/storage.h"
#include "progress/game_data.h"

namespace {

GameData FullRecord() {
  GameData r;
  r.Money = 123456;
  r.Complete_No = 7;
  r.LevelNoMain = 87;
  for (int i = 0; i < 10; ++i) r.skinData.Skin.push_back({i < 4, 200 + 100 * i, 1, 0.35f * (i % 3)});
  for (int i = 0; i < 6; ++i) r.skinData.Item.push_back({i < 2, 150 + 100 * i, 1, 0.2f * (i % 5)});
  r.newCharcter.Enemy_New = {{true, true, 0, 0}, {true, false, 5000, 1}, {true, false, 50000, 2}};
  r.mat = 3;
  r.propsno = 1;
  r.skinno = 4;
  r.props_no = 2;
  r.Enemy_No = 1;
  r.PushNo = 90;
  return r;
}

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "hideseek-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  std::string File() const { return path_ + "/filesNookery.txt"; }

 private:
  std::string path_;
};

void PlainWriteRename(const std::string& path, const std::string& bytes, bool sync) {
  std::string temp = path + ".plain";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  if (sync) fsync(fd);
  close(fd);
  if (rename(temp.c_str(), path.c_str()) != 0) std::abort();
}

void BM_EncodeFullRecord(benchmark::State& state) {
  const GameData record = FullRecord();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeSaveFile(record));
}
BENCHMARK(BM_EncodeFullRecord);

void BM_SaveFullRecord(benchmark::State& state) {
  BenchDir dir;
  const GameData record = FullRecord();
  for (auto _ : state) {
    if (!engine::WriteFileAtomic(dir.File(), EncodeSaveFile(record))) state.SkipWithError("write");
  }
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadFullRecord(benchmark::State& state) {
  BenchDir dir;
  if (!engine::WriteFileAtomic(dir.File(), EncodeSaveFile(FullRecord()))) std::abort();
  GameData record = FullRecord();
  for (auto _ : state) {
    engine::FileRead read = engine::ReadWholeFile(dir.File());
    if (!read.ok() || ApplySaveFile(read.bytes, record)) state.SkipWithError("load");
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_LoadFullRecord)->Unit(benchmark::kMicrosecond);

void BM_SaveVsPlain(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  BenchDir dir;
  const GameData record = FullRecord();
  const std::string bytes = EncodeSaveFile(record);
  const std::string plainPath = dir.File() + ".plaintarget";
  std::vector<double> save, atomic, plain, plainSynced;
  auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
  for (auto _ : state) {
    auto t0 = Clock::now();
    engine::WriteFileAtomic(dir.File(), EncodeSaveFile(record));
    auto t1 = Clock::now();
    engine::WriteFileAtomic(dir.File(), bytes);
    auto t2 = Clock::now();
    PlainWriteRename(plainPath, bytes, false);
    auto t3 = Clock::now();
    PlainWriteRename(plainPath, bytes, true);
    auto t4 = Clock::now();
    save.push_back(seconds(t0, t1));
    atomic.push_back(seconds(t1, t2));
    plain.push_back(seconds(t2, t3));
    plainSynced.push_back(seconds(t3, t4));
  }
  // Medians: a flush now and then waits behind other writers on the disk, on either side.
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double saveMedian = median(save), plainMedian = median(plain), plainSyncedMedian = median(plainSynced);
  state.counters["save_us"] = saveMedian * 1e6;
  state.counters["atomic_write_us"] = median(atomic) * 1e6;
  state.counters["plain_us"] = plainMedian * 1e6;
  state.counters["plain_synced_us"] = plainSyncedMedian * 1e6;
  state.counters["ratio"] = saveMedian / plainMedian;
  state.counters["ratio_synced"] = saveMedian / plainSyncedMedian;
}
BENCHMARK(BM_SaveVsPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
