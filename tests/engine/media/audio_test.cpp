// AudioSource over the silent backend and over a backend that records every call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// Both clip lengths used here are whole multiples of it and exact in binary, so voices end on a
// definite frame.
constexpr float kStep = 0.25f;

class Script : public Behaviour {
 public:
  std::function<void(int frame)> onUpdate;
  int frame = 0;
  void Update() override {
    // Raised before the callback, so the first frame is number 1.
    ++frame;
    if (onUpdate) onUpdate(frame);
  }
};

// Turns each call into a short text. The list belongs to the test and not to the backend, because
// the audio system takes ownership of the backend and the test has no pointer to it afterwards.
class CallLog final : public AudioBackend {
 public:
  explicit CallLog(std::vector<std::string>& calls) : calls_(calls) {}
  void Start(const AudioVoice& v) override {
    calls_.push_back("start " + std::to_string(v.id) + " " + v.clip + (v.oneShot ? " once" : "") +
                     (v.muted ? " muted" : ""));
  }
  void Stop(std::uint64_t id) override { calls_.push_back("stop " + std::to_string(id)); }
  void SetMuted(std::uint64_t id, bool muted) override {
    calls_.push_back("mute " + std::to_string(id) + (muted ? " on" : " off"));
  }
  void SetVolume(std::uint64_t id, float volume) override {
    // std::to_string writes six decimals, and the first four characters keep two of them: 0.500000
    // becomes "0.50". That works for volumes below 10.
    calls_.push_back("volume " + std::to_string(id) + " " + std::to_string(volume).substr(0, 4));
  }

 private:
  std::vector<std::string>& calls_;
};

class AudioTest : public ::testing::Test {
 protected:
  std::vector<std::string> calls;  // outlives the world, whose teardown still stops voices
  World world;
  GameObject& object = world.CreateObject("GameManager");
  AudioSource& source = object.AddComponent<AudioSource>();
  Script& script = object.AddComponent<Script>();
  AudioSystem& audio = world.System<AudioSystem>();

  // At 0.25 s a frame, "Win" and "Music" last two frames and "Hit" lasts one.
  void SetUp() override {
    audio.DefineClip("Win", 0.5f);
    audio.DefineClip("Hit", 0.25f);
    audio.DefineClip("Music", 0.5f);
  }
  // Usable only while the silent backend is in place, as silent() of the audio system gives null
  // once another one is set.
  SilentAudioBackend& silent() { return *audio.silent(); }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) world.Tick(kStep);
  }
  // Runs `act` in Update of the next frame.
  void InNextFrame(std::function<void()> act) {
    // Runs act once and then clears the hook. Clearing also destroys the captured act, so the call
    // has to come first. Without it, later ticks would repeat the action.
    script.onUpdate = [act = std::move(act), this](int) {
      act();
      script.onUpdate = nullptr;
    };
    Ticks(1);
  }
};

TEST_F(AudioTest, PlayRecordsTheClipAndPlaysForItsLength) {
  source.clip = "Win";
  InNextFrame([&] { source.Play(); });
  // An ASSERT, because the first entry is bound to a reference next.
  ASSERT_EQ(silent().played().size(), 1u);
  const AudioVoice& v = silent().played()[0];
  EXPECT_EQ(v.clip, "Win");
  EXPECT_EQ(v.source, "GameManager");
  EXPECT_FALSE(v.oneShot);
  EXPECT_FALSE(v.muted);
  EXPECT_TRUE(source.isPlaying());
  Ticks(1);
  EXPECT_TRUE(source.isPlaying());
  Ticks(1);  // 0.5 s after the frame it started in
  EXPECT_FALSE(source.isPlaying());
  EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, PlayOneShotOverlaysWithoutTouchingTheClip) {
  source.clip = "Win";
  InNextFrame([&] {
    source.Play();
    source.PlayOneShot("Hit");
    source.PlayOneShot("Hit");
  });
  EXPECT_EQ(source.clip, "Win");
  EXPECT_EQ(silent().Count("Hit"), 2);
  // Entry 0 is the clip from Play, so entry 1 is the first "Hit".
  EXPECT_TRUE(silent().played()[1].oneShot);
  // One clip and two one-shots sound together: the second "Hit" does not replace the first.
  EXPECT_EQ(audio.voiceCount(), 3);
  Ticks(1);  // the one-shots are over, the clip goes on
  EXPECT_EQ(audio.voiceCount(), 1);
  EXPECT_TRUE(source.isPlaying());

  World w;  // a one-shot alone is not "playing"
  auto& s = w.CreateObject("S").AddComponent<AudioSource>();
  s.PlayOneShot("Hit");
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, AMutedSourcePlaysSilently) {
  // Muted before anything starts, so the voices must begin muted instead of being silenced
  // afterwards.
  source.setMute(true);
  source.clip = "Win";
  InNextFrame([&] {
    source.Play();
    source.PlayOneShot("Hit");
  });
  ASSERT_EQ(silent().played().size(), 2u);
  EXPECT_TRUE(silent().played()[0].muted);
  EXPECT_TRUE(silent().played()[1].muted);
  EXPECT_TRUE(source.isPlaying());
  Ticks(2);
  EXPECT_FALSE(source.isPlaying());  // its time ran as if heard
}

TEST_F(AudioTest, MuteAndVolumeReachWhatIsPlaying) {
  audio.SetBackend(std::make_unique<CallLog>(calls));
  // Null tells callers that the recorded list of the silent backend is no longer there.
  EXPECT_EQ(audio.silent(), nullptr);
  source.clip = "Music";
  source.loop = true;
  InNextFrame([&] {
    source.Play();
    source.PlayOneShot("Hit", 0.5f);
  });
  source.setMute(true);
  source.setVolume(3.f);  // kept within 0..1
  EXPECT_FLOAT_EQ(source.volume(), 1.f);
  // Voices are numbered in the order they start. Both setters send mute and volume again for each
  // voice, hence two groups of four after the starts. The one-shot keeps its own factor of 0.5
  // times the source volume of 1, so it gets 0.50 and not 1.00.
  EXPECT_EQ(calls, (std::vector<std::string>{"start 1 Music", "start 2 Hit once", "mute 1 on", "volume 1 1.00",
                                             "mute 2 on", "volume 2 0.50", "mute 1 on", "volume 1 1.00", "mute 2 on",
                                             "volume 2 0.50"}));
}

TEST_F(AudioTest, StopPlayAgainAndDeactivationEndVoicesAtTheBackend) {
  audio.SetBackend(std::make_unique<CallLog>(calls));
  source.clip = "Music";
  source.loop = true;
  InNextFrame([&] { source.Play(); });
  // Two seconds are four passes of the 0.5 s clip.
  Ticks(8);
  EXPECT_TRUE(source.isPlaying());  // a looping clip does not end
  source.Play();                    // restarts: the old voice stops first
  source.PlayOneShot("Win");
  source.Stop();  // the clip and its one-shots
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  object.SetActive(false);
  EXPECT_FALSE(source.isPlaying());
  // Ids go on counting and are not reused after a restart: the second Play is voice 2 and the last
  // one voice 4. Stop ends voice 2 with its one-shot 3, and deactivating the object ends voice 4
  // without a call to Stop.
  EXPECT_EQ(calls, (std::vector<std::string>{"start 1 Music", "stop 1", "start 2 Music", "start 3 Win once", "stop 2",
                                             "stop 3", "start 4 Music", "stop 4"}));
}

TEST_F(AudioTest, WhatCannotPlayIsWarnedAndNotRecorded) {
  LogCapture log;
  source.Play();  // no clip
  EXPECT_EQ(log.CountContaining("has no clip to play"), 1);
  source.clip = "Win";
  object.SetActive(false);
  source.Play();
  source.PlayOneShot("Hit");
  // Each refused call logs its own line, unlike an undefined clip, which is reported once per
  // name.
  EXPECT_EQ(log.CountContaining("while inactive or disabled"), 2);
  object.SetActive(true);
  source.setEnabled(false);
  source.Play();
  EXPECT_EQ(log.CountContaining("while inactive or disabled"), 3);
  EXPECT_TRUE(silent().played().empty());
}

TEST_F(AudioTest, AnUndefinedClipIsWarnedOnceAndLastsNoTime) {
  LogCapture log;
  source.clip = "Unknown";
  InNextFrame([&] { source.Play(); });
  // Played again outside a frame. It counts as a second play in the record but adds no second
  // warning.
  source.Play();
  EXPECT_EQ(log.CountContaining("audio clip 'Unknown' is not defined"), 1);
  EXPECT_EQ(silent().Count("Unknown"), 2);
  Ticks(2);  // started between frames: its time counts from the end of the next one
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, DestroyingTheSourceEndsItsVoices) {
  source.clip = "Music";
  // A looping voice does not end by itself, so a count of zero can come only from the destruction.
  source.loop = true;
  InNextFrame([&] { source.Play(); });
  world.Destroy(object);
  Ticks(1);
  EXPECT_EQ(audio.voiceCount(), 0);
}

}  // namespace
