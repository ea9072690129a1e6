#pragma once
// The sound clips and the icon that hideseek_bake draws. A clip is a few notes, each a tone
// (or noise) with a pitch glide and a short attack-decay envelope, mixed and normalised.
#include <cstdint>
#include <string>
#include <vector>

namespace bake {

inline constexpr int kSampleRate = 22050;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
  float start = 0.f;     // seconds into the clip
  float duration = 0.1f;  // seconds
  float fromHz = 440.f, toHz = 440.f;  // exponential glide
  Wave wave = Wave::Sine;
  float volume = 1.f;
  float attack = 0.005f;  // seconds
  float release = 0.3f;   // share of the note spent fading at its end (0..1)
  float vibratoHz = 0.f, vibratoDepth = 0.f;  // depth as a share of the pitch
};

struct ClipRecipe {
  std::string name;
  std::vector<Note> notes;
};

// The clips the game plays, by the names the window app looks them up under.
const std::vector<ClipRecipe>& GameClips();
std::vector<std::int16_t> Synthesize(const ClipRecipe& recipe);

// The application icon, RGBA, size x size.
std::vector<unsigned char> DrawIcon(int size);

}  // namespace bake
