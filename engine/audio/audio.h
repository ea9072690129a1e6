#pragma once
// Audio: sources on scene objects play named clips through a backend.
//
//   source.clip = "Coin"; source.Play();   // the source's own clip, from its start
//   source.PlayOneShot("Hit");             // overlaid; leaves `clip` and isPlaying alone
//
// Play restarts the source's clip; Stop ends it and every one-shot of the source. isPlaying is
// true while the source's own clip plays: a clip that does not loop ends once its length of
// real (unscaled) time has passed, counted from the end of the frame it was started in.
// Lengths come from AudioSystem::DefineClip; an undefined clip is warned once and lasts no
// time. A muted source still plays (time runs, isPlaying holds) and is heard as silence; mute
// and volume (kept within 0..1) act on what is already playing too. A source that is not
// active and enabled cannot play (one warning a call), and stops when it goes inactive or is
// disabled or destroyed. A source with no clip to play logs a warning.
//
// Backends: the silent one (the default: headless runs and tests) records every sound started;
// the window app installs a device backend with SetBackend before the scene plays.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/record_limit.h"
#include "engine/core/world.h"

namespace engine {

// What a backend is asked to start. `id` is unique for the system's life.
struct AudioVoice {
  std::uint64_t id = 0;
  std::string clip;
  std::string source;  // the source object's path
  float volume = 1.f;
  bool muted = false;
  bool loop = false;
  bool oneShot = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Start(const AudioVoice& voice) = 0;
  virtual void Stop(std::uint64_t id) = 0;
  virtual void SetMuted(std::uint64_t id, bool muted) = 0;
  virtual void SetVolume(std::uint64_t id, float volume) = 0;
};

class SilentAudioBackend final : public AudioBackend {
 public:
  // The voices started, in order, as they were at their start (the latest kRecordLimit).
  const std::vector<AudioVoice>& played() const { return played_; }
  int Count(std::string_view clip) const;
  void Clear() { played_.clear(); }

  void Start(const AudioVoice& voice) override { AppendToRecord(played_, voice); }
  void Stop(std::uint64_t) override {}
  void SetMuted(std::uint64_t, bool) override {}
  void SetVolume(std::uint64_t, float) override {}

 private:
  std::vector<AudioVoice> played_;
};

class AudioSource : public Behaviour {
 public:
  std::string clip;
  bool loop = false;

  void Play();
  void Stop();
  void PlayOneShot(std::string_view oneShotClip, float volumeScale = 1.f);
  bool isPlaying() const { return mainVoice_ != 0; }

  bool mute() const { return mute_; }
  void setMute(bool mute);
  float volume() const { return volume_; }
  void setVolume(float volume);

  void OnDisable() override;
  const FieldTable* fields() const override;

 private:
  friend class AudioSystem;
  bool CanPlay(std::string_view what, std::string_view clipName) const;

  bool mute_ = false;
  float volume_ = 1.f;
  std::uint64_t mainVoice_ = 0;
};

// Owns the backend and the voices that play; ends voices at frame step 9.
class AudioSystem final : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  void DefineClip(std::string name, float seconds);
  bool HasClip(std::string_view name) const;

  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The recording backend, or null when another one is installed.
  SilentAudioBackend* silent() { return dynamic_cast<SilentAudioBackend*>(backend_.get()); }

  // Voices playing now.
  int voiceCount() const { return static_cast<int>(voices_.size()); }

  void OnEndOfFrame() override;

 private:
  friend class AudioSource;
  struct Voice {
    std::uint64_t id;
    Ref<AudioSource> source;
    float length;
    float scale;  // a one-shot's volume scale; 1 for the source's own clip
    double elapsed = 0.0;
    bool loop;
    bool fresh = true;  // started this frame: its time counts from the next frame
  };

  std::uint64_t Start(AudioSource& source, const std::string& clip, float scale, bool loop, bool oneShot);
  void StopVoice(std::uint64_t id);
  void StopAll(const AudioSource& source);
  void Refresh(const AudioSource& source);  // its mute and volume, onto its voices

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::pair<std::string, float>> clips_;
  std::set<std::string, std::less<>> warnedClips_;
  std::vector<Voice> voices_;
  std::uint64_t nextId_ = 1;
};

}  // namespace engine
