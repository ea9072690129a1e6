// The OpenAL Soft backend that plays the baked clips.
#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/platform/platform.h"

namespace engine::platform {
namespace {

// Device probing writes driver chatter to stderr ("cannot find card 0" and the like); the
// game says what matters in one warning line instead.
class QuietStderr {
 public:
  // Redirects descriptor 2 itself, so text that C libraries and drivers write is silenced along
  // with C++ streams. The redirect happens only once the old descriptor is saved, or the
  // destructor could not bring it back. Other threads share stderr and are silenced meanwhile.
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    // Closing the copy leaves stderr open, because dup2 has made STDERR_FILENO a separate
    // descriptor for the same output.
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

// Bounds the whole pool: Start makes a new source only while idle_ is empty and voices_ is below
// this count.
constexpr int kMaxSources = 24;

// Keeps one buffer per baked clip for its whole life and makes sources on demand. A source sits
// either in voices_, in the order the sounds started, or in idle_, ready for reuse.
class OpenAlBackend final : public AudioBackend {
 public:
  // Takes over both handles. The context must already be current, since the buffers are made here.
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    const BakedSounds sounds = TheBakedSounds();
    for (std::size_t i = 0; i < sounds.clipCount; ++i) {
      const BakedClip& clip = sounds.clips[i];
      ALuint buffer = 0;
      alGenBuffers(1, &buffer);
      // The offset counts samples but the size is in bytes: a clip of 1000 samples passes 2000.
      alBufferData(buffer, AL_FORMAT_MONO16, sounds.pcm + clip.first,
                   static_cast<ALsizei>(clip.count * sizeof(std::int16_t)), sounds.sampleRate);
      buffers_[clip.name] = buffer;
    }
  }

  ~OpenAlBackend() override {
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. The context must stay current until both are gone, and the device closes last.
    for (Voice& v : voices_) alDeleteSources(1, &v.source);
    for (ALuint s : idle_) alDeleteSources(1, &s);
    for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  void Start(const AudioVoice& voice) override {
    // Finished sounds are collected first, so a running one is cut off only when all the sources
    // are really in use.
    Reclaim();
    auto buffer = buffers_.find(std::string(ClipFor(voice.clip)));
    if (buffer == buffers_.end()) return;
    ALuint source = 0;
    if (!idle_.empty()) {
      source = idle_.back();
      idle_.pop_back();
    } else if (static_cast<int>(voices_.size()) < kMaxSources) {
      alGenSources(1, &source);
      // The system may grant fewer sources than kMaxSources; the new sound is then dropped.
      if (alGetError() != AL_NO_ERROR) return;
    } else {
      // Every source is busy: the oldest sound gives way.
      source = voices_.front().source;
      // A playing source does not accept a new buffer, so it is stopped first. Looping voices can
      // be displaced too.
      alSourceStop(source);
      voices_.erase(voices_.begin());
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->second));
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    // Relative to the listener at zero offset, so the sound is centred and does not fade with
    // distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    Voice v{voice.id, source, voice.volume, voice.muted};
    // The gain is set before playing, so a muted voice is not heard for a moment.
    Apply(v);
    alSourcePlay(source);
    voices_.push_back(v);
  }

  // An id whose voice has ended and been reclaimed, or has given way to another, is not found and
  // nothing happens.
  void Stop(std::uint64_t id) override {
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (it->id == id) {
        alSourceStop(it->source);
        idle_.push_back(it->source);
        voices_.erase(it);
        return;
      }
  }

  // Muting only drops the gain: the clip runs on, and the kept volume returns on unmuting.
  void SetMuted(std::uint64_t id, bool muted) override {
    if (Voice* v = Find(id)) {
      v->muted = muted;
      Apply(*v);
    }
  }

  void SetVolume(std::uint64_t id, float volume) override {
    if (Voice* v = Find(id)) {
      v->volume = volume;
      Apply(*v);
    }
  }

 private:
  struct Voice {
    std::uint64_t id;
    ALuint source;
    float volume;
    bool muted;
  };

  static void Apply(const Voice& v) { alSourcef(v.source, AL_GAIN, v.muted ? 0.f : std::clamp(v.volume, 0.f, 1.f)); }

  // The pointer holds only until voices_ next grows or shrinks.
  Voice* Find(std::uint64_t id) {
    for (Voice& v : voices_)
      if (v.id == id) return &v;
    return nullptr;
  }

  // Sources whose sound has ended go back to the idle list.
  void Reclaim() {
    for (auto it = voices_.begin(); it != voices_.end();) {
      // A looping source does not reach AL_STOPPED by itself, so it stays in voices_ until Stop or
      // displacement.
      ALint state = AL_STOPPED;
      alGetSourcei(it->source, AL_SOURCE_STATE, &state);
      if (state == AL_STOPPED) {
        idle_.push_back(it->source);
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::map<std::string, ALuint> buffers_;
  std::vector<Voice> voices_;
  std::vector<ALuint> idle_;
};

}  // namespace

// Matches parts of words and takes the first rule that fits, so order matters: "PowerHit" gives
// "Power", not "Hit". The result views a string literal and outlives the argument.
std::string_view ClipFor(std::string_view clipName) {
  std::string n(clipName);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Rule {
    std::string_view clip;
    std::initializer_list<std::string_view> words;
  };
  static const Rule rules[] = {
      {"Coin", {"coin"}},
      {"Key", {"key"}},
      {"Power", {"power", "speed"}},
      {"Hit", {"hit", "kill", "catch", "die"}},
      {"Win", {"win", "victory"}},
      {"Lose", {"lose", "fail", "over"}},
      {"Click", {"click", "button", "tap"}},
      {"Chest", {"chest", "box"}},
      {"Unlock", {"unlock", "skin"}},
      {"Count", {"count", "tick", "timer"}},
      {"Whoosh", {"whoosh", "swish"}},
  };
  for (const Rule& r : rules)
    for (std::string_view w : r.words)
      if (n.find(w) != std::string::npos) return r.clip;
  return "Default";
}

std::unique_ptr<AudioBackend> OpenAudio(std::string& warning) {
  ALCdevice* device = nullptr;
  {
    QuietStderr quiet;
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    warning = "no sound device could be opened; the game runs silently";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // The context has to be current before the backend is built, since its constructor uploads the
  // clips.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    warning = "the sound device could not be started; the game runs silently";
    return nullptr;
  }
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace engine::platform
