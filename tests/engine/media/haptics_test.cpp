// Haptic pulses: what is recorded, what is felt, what reaches the device.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/record_limit.h"
#include "engine/core/world.h"
#include "engine/haptics/haptics.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// Checks a haptic pulse at three points on its way: the record of requests, the list of pulses
// felt, and the device that plays them. The parameterised test sends each case's types through
// Haptics and compares all three, using a fake device that appends what it is given to a vector
// owned by the test. Two plain tests cover enum and unknown types, and the bound on the record
// over a long run.
class FakeDevice final : public HapticDevice {
 public:
  explicit FakeDevice(std::vector<int>& pulses) : pulses_(pulses) {}
  void Pulse(int type) override { pulses_.push_back(type); }

 private:
  std::vector<int>& pulses_;
};

struct PulseCase {
  const char* what;
  bool enabled;
  std::vector<int> requested;
  std::vector<int> felt;
};

class HapticsTest : public ::testing::TestWithParam<PulseCase> {};

TEST_P(HapticsTest, EveryRequestIsRecordedAndOnlyRealPulsesAreFelt) {
  const PulseCase& c = GetParam();
  World world;
  auto& haptics = world.System<Haptics>();
  std::vector<int> device;
  // The system takes ownership of the fake, which writes through a reference into the local
  // vector, so nothing may pulse once that vector is gone.
  haptics.SetDevice(std::make_unique<FakeDevice>(device));
  haptics.enabled = c.enabled;
  for (int type : c.requested) haptics.Pulse(type);
  ASSERT_EQ(haptics.requests().size(), c.requested.size()) << c.what;
  for (std::size_t i = 0; i < c.requested.size(); ++i) EXPECT_EQ(haptics.requests()[i].type, c.requested[i]);
  EXPECT_EQ(haptics.Felt(), c.felt) << c.what;
  EXPECT_EQ(device, c.felt) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HapticsTest,
    ::testing::Values(PulseCase{"heavy impact", true, {6}, {6}},
                      PulseCase{"warning, then heavy impact", true, {2, 6}, {2, 6}},
                      PulseCase{"none is asked for but not felt", true, {9}, {}},
                      PulseCase{"none between pulses", true, {6, 9, 2}, {6, 2}},
                      PulseCase{"disabled: nothing is felt", false, {2, 6, 9}, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Haptics, EnumTypesCarryTheirNumbersAndUnknownTypesAreWarned) {
  World world;
  auto& haptics = world.System<Haptics>();
  haptics.Pulse(HapticType::Warning);
  haptics.Pulse(HapticType::HeavyImpact);
  haptics.Pulse(HapticType::None);
  EXPECT_EQ(haptics.Felt(), (std::vector<int>{2, 6}));  // no device: still recorded
  // Capture starts after the valid pulses, so the count of 2 belongs to 12 and -1; both are still
  // recorded, giving 3 + 2 = 5 requests.
  LogCapture log;
  haptics.Pulse(12);
  haptics.Pulse(-1);
  EXPECT_EQ(log.CountContaining("haptic pulse of unknown type"), 2);
  EXPECT_EQ(haptics.Felt(), (std::vector<int>{2, 6}));
  EXPECT_EQ(haptics.requests().size(), 5u);
}

// The record is read by tests and the headless runner; over a long run it keeps the latest
// pulses, in the order they came, and stops growing.
TEST(Haptics, ALongRunKeepsTheLatestRequestsInOrder) {
  World world;
  auto& haptics = world.System<Haptics>();
  const int pulses = static_cast<int>(kRecordLimit) * 3 + 7;
  for (int i = 0; i < pulses; ++i) haptics.Pulse(i % 9);
  const auto& kept = haptics.requests();
  ASSERT_LE(kept.size(), kRecordLimit);
  ASSERT_GE(kept.size(), kRecordLimit / 2);
  // This is the number of the oldest request kept. With a limit of 100 and 60 kept, 307 - 60 =
  // 247, so kept[0] must be 247 % 9 = 4.
  const int first = pulses - static_cast<int>(kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i].type, (first + static_cast<int>(i)) % 9) << i;
}

}  // namespace
