/*
 * Turns calls on audio sources into timed voices. A source first checks that it may play;
 * AudioSystem::Start then records a voice with its clip's length and hands it to the backend under
 * a new id, and OnEndOfFrame ends it when its time is up. The source keeps the id of its own
 * clip's voice in mainVoice_, with 0 for none, which works because ids start at 1. One-shots are
 * tracked by the system alone, through the source held in each voice.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/log/log.h"

namespace engine {

namespace {

// NaN and both infinities become 0, so a bad volume is silence; 1.7 becomes 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

}  // namespace

int SilentAudioBackend::Count(std::string_view clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const AudioVoice& v) { return v.clip == clip; }));
}

bool AudioSource::CanPlay(std::string_view what, std::string_view clipName) const {
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + gameObject().path() + "' cannot " + std::string(what) + " while inactive or disabled");
    return false;
  }
  if (clipName.empty()) {
    Log::Warning("AudioSource on '" + gameObject().path() + "' has no clip to " + std::string(what));
    return false;
  }
  return true;
}

void AudioSource::Play() {
  if (!CanPlay("play", clip)) return;
  AudioSystem& audio = world().System<AudioSystem>();
  // Ends the previous voice so a restart does not overlap itself. One-shots of this source play
  // on.
  if (mainVoice_) audio.StopVoice(mainVoice_);
  mainVoice_ = audio.Start(*this, clip, 1.f, loop, false);
}

void AudioSource::Stop() {
  if (auto* audio = world().FindSystem<AudioSystem>()) audio->StopAll(*this);
  // StopVoice does not touch the source, so isPlaying would stay true without this.
  mainVoice_ = 0;
}

void AudioSource::PlayOneShot(std::string_view oneShotClip, float volumeScale) {
  if (!CanPlay("play a one-shot", oneShotClip)) return;
  world().System<AudioSystem>().Start(*this, std::string(oneShotClip), Clamp01(volumeScale), false, true);
}

void AudioSource::setMute(bool mute) {
  if (mute_ == mute) return;
  // Stored before Refresh, which reads the value back from the source.
  mute_ = mute;
  if (auto* audio = world().FindSystem<AudioSystem>()) audio->Refresh(*this);
}

void AudioSource::setVolume(float volume) {
  volume_ = Clamp01(volume);
  if (auto* audio = world().FindSystem<AudioSystem>()) audio->Refresh(*this);
}

void AudioSource::OnDisable() { Stop(); }

const FieldTable* AudioSource::fields() const {
  static const FieldTable table = FieldTable::Of<AudioSource>()
                                      .Add("clip", &AudioSource::clip)
                                      .Add("loop", &AudioSource::loop)
                                      .AddGetter("mute", [](const AudioSource& s) { return s.mute(); })
                                      .AddGetter("volume", [](const AudioSource& s) { return s.volume(); })
                                      .AddGetter("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
  return &table;
}

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() {
  for (const Voice& v : voices_) backend_->Stop(v.id);
}

void AudioSystem::DefineClip(std::string name, float seconds) {
  if (!(std::isfinite(seconds) && seconds >= 0.f)) seconds = 0.f;
  // Redefining a clip affects later starts; voices already playing keep the length copied at their
  // start.
  for (auto& [n, s] : clips_)
    if (n == name) {
      s = seconds;
      return;
    }
  clips_.emplace_back(std::move(name), seconds);
}

bool AudioSystem::HasClip(std::string_view name) const {
  return std::any_of(clips_.begin(), clips_.end(), [&](const auto& c) { return c.first == name; });
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  for (const Voice& v : voices_) backend_->Stop(v.id);
  voices_.clear();
  // The voices are gone, so no later step would clear these ids and isPlaying would stay true.
  for (AudioSource* s : world_.FindObjectsOfType<AudioSource>(true)) s->mainVoice_ = 0;
  backend_ = std::move(backend);
}

std::uint64_t AudioSystem::Start(AudioSource& source, const std::string& clip, float scale, bool loop, bool oneShot) {
  float length = 0.f;
  bool known = false;
  for (const auto& [n, s] : clips_)
    if (n == clip) {
      length = s;
      known = true;
    }
  // The insert succeeds once per name, which limits the warning to one. The length stays 0, so an
  // unlooped voice ends at the next frame's end.
  if (!known && warnedClips_.insert(clip).second)
    Log::Warning("audio clip '" + clip + "' is not defined; it plays for no time");
  AudioVoice voice;
  voice.id = nextId_++;
  voice.clip = clip;
  voice.source = source.gameObject().path();
  voice.volume = source.volume() * scale;
  voice.muted = source.mute();
  voice.loop = loop;
  voice.oneShot = oneShot;
  // The scale is kept apart from the source's volume so Refresh can recompute the product: scale
  // 0.5 at volume 0.8 plays at 0.4, and at 0.2 after the volume drops to 0.4.
  voices_.push_back({voice.id, Ref<AudioSource>(source), length, scale, 0.0, loop, true});
  backend_->Start(voice);
  return voice.id;
}

void AudioSystem::StopVoice(std::uint64_t id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  voices_.erase(it);
  backend_->Stop(id);
}

void AudioSystem::StopAll(const AudioSource& source) {
  // Ids are gathered first because StopVoice erases from the vector being walked.
  std::vector<std::uint64_t> ids;
  for (const Voice& v : voices_)
    if (v.source.get() == &source) ids.push_back(v.id);
  for (std::uint64_t id : ids) StopVoice(id);
}

void AudioSystem::Refresh(const AudioSource& source) {
  for (const Voice& v : voices_)
    if (v.source.get() == &source) {
      backend_->SetMuted(v.id, source.mute());
      backend_->SetVolume(v.id, source.volume() * v.scale);
    }
}

void AudioSystem::OnEndOfFrame() {
  const double dt = world_.time().unscaledDeltaTime();
  std::vector<std::uint64_t> ended;
  for (Voice& v : voices_) {
    // The source no longer exists, so the voice ends whatever its length, looping or not.
    if (!v.source) {
      ended.push_back(v.id);
      continue;
    }
    // The starting frame's time is not counted: a 1 second clip at 0.25 second steps ends four
    // frames after the one it began in.
    if (v.fresh) {
      v.fresh = false;
      continue;
    }
    v.elapsed += dt;
    // A tiny margin so a clip of n fixed steps ends on the n-th, despite float steps.
    if (!v.loop && v.elapsed + 1e-6 >= v.length) ended.push_back(v.id);
  }
  for (std::uint64_t id : ended) {
    // Must come before StopVoice, which erases the voice that leads to the source. A one-shot's id
    // never matches mainVoice_, so its end leaves isPlaying alone.
    for (const Voice& v : voices_)
      if (v.id == id && v.source && v.source->mainVoice_ == id) v.source->mainVoice_ = 0;
    StopVoice(id);
  }
}

}  // namespace engine
