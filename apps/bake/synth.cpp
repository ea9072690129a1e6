// Sound clip recipes and the icon drawing of hideseek_bake.
#include "apps/bake/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bake {
namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

Note Tone(float start, float duration, float hz, Wave wave = Wave::Sine, float volume = 1.f) {
  Note n;
  n.start = start;
  n.duration = duration;
  n.fromHz = n.toHz = hz;
  n.wave = wave;
  n.volume = volume;
  return n;
}

// Both pitches must be above zero, because Synthesize raises their ratio to a power. Noise notes
// pass 1 and 1, as their sound ignores the pitch.
Note Glide(float start, float duration, float fromHz, float toHz, Wave wave, float volume = 1.f) {
  Note n = Tone(start, duration, fromHz, wave, volume);
  n.toHz = toHz;
  return n;
}

// The phase counts cycles, not radians, and only its fraction matters. `noise` is the generator's
// state, advanced by each noise sample and carried on by the caller.
float Oscillator(Wave wave, float phase, std::uint32_t& noise) {
  const float p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Sine: return std::sin(kTau * p);
    case Wave::Square: return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Triangle: return 4.f * std::abs(p - 0.5f) - 1.f;
    case Wave::Saw: return 0.7f * (2.f * p - 1.f);
    case Wave::Noise:
      noise = noise * 1664525u + 1013904223u;
      // The top 24 bits divided by 2^23 give 0 to just under 2, so the result lies in -1..1.
      return static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.f;
  }
  return 0.f;
}

}  // namespace

const std::vector<ClipRecipe>& GameClips() {
  static const std::vector<ClipRecipe> clips = [] {
    std::vector<ClipRecipe> c;
    // A coin: two bright square-wave bleeps.
    c.push_back({"Coin", {Tone(0.f, 0.07f, 987.8f, Wave::Square, 0.8f), Tone(0.07f, 0.22f, 1318.5f, Wave::Square, 0.8f)}});
    // A key: three rising chimes with an octave overtone.
    {
      ClipRecipe r{"Key", {}};
      const float hz[] = {1046.5f, 1318.5f, 1568.f};
      for (int i = 0; i < 3; ++i) {
        r.notes.push_back(Tone(0.08f * i, 0.3f, hz[i], Wave::Sine, 0.8f));
        r.notes.push_back(Tone(0.08f * i, 0.2f, hz[i] * 2.f, Wave::Sine, 0.25f));
      }
      c.push_back(r);
    }
    // A power-up: a rising wobbling sweep.
    {
      Note n = Glide(0.f, 0.5f, 300.f, 1400.f, Wave::Triangle, 0.9f);
      n.vibratoHz = 18.f;
      // A depth of 0.04 swings the pitch 4% each way, so 1000 Hz moves between 960 and 1040.
      n.vibratoDepth = 0.04f;
      c.push_back({"Power", {n, Glide(0.f, 0.5f, 600.f, 2800.f, Wave::Sine, 0.25f)}});
    }
    // A catch: a thump under a short burst of noise.
    c.push_back({"Hit", {Glide(0.f, 0.28f, 160.f, 45.f, Wave::Sine, 1.f), Glide(0.f, 0.12f, 1.f, 1.f, Wave::Noise, 0.45f),
                         Glide(0.f, 0.18f, 420.f, 140.f, Wave::Square, 0.3f)}});
    // A win: an arpeggio up to a held major chord.
    {
      ClipRecipe r{"Win", {}};
      const float hz[] = {523.25f, 659.25f, 783.99f, 1046.5f};
      for (int i = 0; i < 4; ++i) r.notes.push_back(Tone(0.11f * i, 0.14f, hz[i], Wave::Square, 0.55f));
      for (float f : {523.25f, 659.25f, 783.99f, 1046.5f}) {
        // The chord enters at 4 x 0.11 = 0.44 s, where a fifth arpeggio note would have started.
        Note n = Tone(0.44f, 0.7f, f, Wave::Triangle, 0.45f);
        // This is a share, not seconds: the fade begins after 30% of the note, 0.21 s in.
        n.release = 0.7f;
        n.vibratoHz = 5.f;
        n.vibratoDepth = 0.006f;
        r.notes.push_back(n);
      }
      c.push_back(r);
    }
    // A loss: a sad sliding descent.
    {
      ClipRecipe r{"Lose", {}};
      const float hz[] = {392.f, 370.f, 349.2f};
      for (int i = 0; i < 3; ++i) r.notes.push_back(Tone(0.22f * i, 0.22f, hz[i], Wave::Saw, 0.6f));
      // Starts at 3 x 0.22 = 0.66 s, just as the third note ends; a change to the step above must
      // move it too.
      Note last = Glide(0.66f, 0.6f, 329.6f, 300.f, Wave::Saw, 0.6f);
      last.vibratoHz = 6.f;
      last.vibratoDepth = 0.02f;
      last.release = 0.6f;
      r.notes.push_back(last);
      c.push_back(r);
    }
    c.push_back({"Click", {Glide(0.f, 0.035f, 2200.f, 1400.f, Wave::Triangle, 0.7f)}});
    // A chest: a shower of high pings.
    {
      ClipRecipe r{"Chest", {Glide(0.f, 0.18f, 220.f, 330.f, Wave::Square, 0.35f)}};
      const float hz[] = {1568.f, 2093.f, 1760.f, 2349.f, 1975.5f, 2637.f};
      for (int i = 0; i < 6; ++i) r.notes.push_back(Tone(0.12f + 0.07f * i, 0.25f, hz[i], Wave::Sine, 0.45f));
      c.push_back(r);
    }
    // An unlock: a quick rising scale and a shimmer.
    {
      ClipRecipe r{"Unlock", {}};
      const float hz[] = {659.25f, 783.99f, 987.77f, 1318.5f, 1567.98f};
      for (int i = 0; i < 5; ++i) r.notes.push_back(Tone(0.06f * i, 0.16f, hz[i], Wave::Triangle, 0.6f));
      Note shimmer = Tone(0.3f, 0.5f, 2637.f, Wave::Sine, 0.3f);
      shimmer.vibratoHz = 12.f;
      shimmer.vibratoDepth = 0.01f;
      r.notes.push_back(shimmer);
      c.push_back(r);
    }
    c.push_back({"Count", {Tone(0.f, 0.12f, 880.f, Wave::Square, 0.5f)}});
    c.push_back({"Whoosh", {Glide(0.f, 0.35f, 1.f, 1.f, Wave::Noise, 0.5f), Glide(0.f, 0.35f, 200.f, 600.f, Wave::Sine, 0.2f)}});
    c.push_back({"Default", {Glide(0.f, 0.12f, 660.f, 880.f, Wave::Triangle, 0.7f)}});
    return c;
  }();
  return clips;
}

// Adds all notes into one float buffer, then scales it by its peak. Note volumes therefore only
// set the balance within a clip, not its loudness against other clips. A recipe without notes
// gives a single silent sample.
std::vector<std::int16_t> Synthesize(const ClipRecipe& recipe) {
  float length = 0.f;
  for (const Note& n : recipe.notes) length = std::max(length, n.start + n.duration);
  const auto count = static_cast<std::size_t>(std::ceil(length * kSampleRate)) + 1;
  std::vector<float> mix(count, 0.f);
  // The fixed seed makes every bake produce the same noise, so unchanged recipes give unchanged
  // bytes and WriteIfChanged leaves the output alone.
  std::uint32_t noise = 12345u;
  for (const Note& n : recipe.notes) {
    const auto first = static_cast<std::size_t>(n.start * kSampleRate);
    const auto samples = static_cast<std::size_t>(n.duration * kSampleRate);
    float phase = 0.f;
    float smooth = 0.f;  // noise is low-passed a little so it hisses rather than crackles
    // The second test keeps a note inside the buffer when its start and length round differently
    // from their sum.
    for (std::size_t i = 0; i < samples && first + i < count; ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      const float u = samples > 1 ? static_cast<float>(i) / static_cast<float>(samples - 1) : 0.f;
      // Equal times give equal pitch ratios: halfway from 300 to 1400 Hz is about 648 Hz, not 850.
      float hz = n.fromHz * std::pow(n.toHz / n.fromHz, u);
      if (n.vibratoHz > 0.f) hz *= 1.f + n.vibratoDepth * std::sin(kTau * n.vibratoHz * t);
      // Summing the steps keeps the wave continuous while the pitch changes; computing pitch times
      // time afresh would make the phase jump.
      phase += hz / kSampleRate;
      float v = Oscillator(n.wave, phase, noise);
      // Moves 35% of the way to each new value: from 0, two inputs of 1 give 0.35, then 0.5775.
      if (n.wave == Wave::Noise) v = smooth += 0.35f * (v - smooth);
      float env = n.attack > 0.f ? std::min(1.f, t / n.attack) : 1.f;
      // The lower bound of 0.01 keeps the division below from being by zero. With a release of 0.3
      // the fade starts at u = 0.7, and at 0.85 the level is 0.5 squared, 0.25.
      const float fadeFrom = 1.f - std::clamp(n.release, 0.01f, 1.f);
      if (u > fadeFrom) env *= std::pow(1.f - (u - fadeFrom) / (1.f - fadeFrom), 2.f);
      mix[first + i] += v * env * n.volume;
    }
  }
  // Starting above zero avoids dividing by zero when the mix is silent.
  float peak = 1e-6f;
  for (float v : mix) peak = std::max(peak, std::abs(v));
  std::vector<std::int16_t> out(count);
  // The loudest sample lands at 70% of full scale, about 22937, so the cast cannot overflow.
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(std::lround(mix[i] / peak * 0.7f * 32767.f));
  return out;
}

namespace {

// Signed distance to a rounded box centred at the origin.
float RoundedBox(float x, float y, float halfW, float halfH, float r) {
  // Measures from an inner box shrunk by r; taking r off at the end rounds the corners. For half
  // sizes 0.94 and r 0.34, the point (1, 0) gives qx 0.4 and distance 0.06. Inside, the result is
  // negative.
  const float qx = std::abs(x) - halfW + r, qy = std::abs(y) - halfH + r;
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

struct Rgba {
  float r, g, b, a;
};

// `src` has plain colour, while `dst` holds colour already multiplied by its alpha. Yellow at
// alpha 0.55 over an empty pixel stores red 0.55, which DrawIcon later divides back to 1.
void Over(Rgba& dst, Rgba src, float coverage) {
  const float a = src.a * std::clamp(coverage, 0.f, 1.f);
  dst.r = src.r * a + dst.r * (1.f - a);
  dst.g = src.g * a + dst.g * (1.f - a);
  dst.b = src.b * a + dst.b * (1.f - a);
  dst.a = a + dst.a * (1.f - a);
}

}  // namespace

// Paints each pixel's shapes back to front, so the order of the Over calls decides what hides
// what. Rows run from the top, four bytes a pixel.
std::vector<unsigned char> DrawIcon(int size) {
  std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
  const float s = static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Coordinates in -1..1 with y up; one pixel is 2/size.
      const float x = (px + 0.5f) / s * 2.f - 1.f, y = 1.f - (py + 0.5f) / s * 2.f;
      const float aa = 2.f / s;
      // Turns a distance into an edge one pixel wide: half covered on the outline, full half a
      // pixel inside, none half a pixel outside.
      auto cover = [&](float d) { return std::clamp(0.5f - d / aa, 0.f, 1.f); };
      Rgba c{0, 0, 0, 0};
      // Tile: a sky-to-grass gradient.
      const float t = (y + 1.f) * 0.5f;
      Rgba tile{0.33f + 0.2f * t, 0.75f - 0.05f * t, 0.45f + 0.5f * t, 1.f};
      Over(c, tile, cover(RoundedBox(x, y, 0.94f, 0.94f, 0.34f)));
      // The seeker's vision cone: a wedge from the lower left.
      {
        const float cx = x + 0.55f, cy = y + 0.5f;
        const float r = std::sqrt(cx * cx + cy * cy);
        const float ang = std::atan2(cy, cx);
        const float half = 0.42f, mid = 0.78f;
        // Multiplying the angle by the radius turns it into a length, so the wedge's sides stay
        // equally sharp near the tip and far out.
        const float dAng = (std::abs(ang - mid) - half) * r;
        // The larger distance wins, which keeps only the part of the wedge within 1.25 of its tip.
        const float d = std::max(dAng, r - 1.25f);
        Over(c, {1.f, 0.93f, 0.35f, 0.55f}, cover(d));
      }
      // The seeker: a red round body with a white eye.
      Over(c, {0.93f, 0.27f, 0.25f, 1.f}, cover(std::hypot(x + 0.55f, y + 0.5f) - 0.2f));
      Over(c, {1.f, 1.f, 1.f, 1.f}, cover(std::hypot(x + 0.48f, y + 0.44f) - 0.07f));
      // The hider: a blue character peeking from behind a crate.
      Over(c, {0.2f, 0.45f, 0.95f, 1.f}, cover(std::hypot(x - 0.42f, y - 0.22f) - 0.2f));
      Over(c, {1.f, 1.f, 1.f, 1.f}, cover(std::hypot(x - 0.35f, y - 0.27f) - 0.06f));
      Over(c, {0.1f, 0.12f, 0.2f, 1.f}, cover(std::hypot(x - 0.33f, y - 0.27f) - 0.03f));
      // Must follow the hider: the crate's top is at y = 0.12 and the hider reaches down to 0.02,
      // so its lowest part is covered.
      Over(c, {0.76f, 0.52f, 0.3f, 1.f}, cover(RoundedBox(x - 0.42f, y + 0.18f, 0.32f, 0.3f, 0.06f)));
      // Taking the absolute distance less 0.025 leaves a band 0.05 wide along the outline, a frame
      // instead of a filled box.
      Over(c, {0.6f, 0.38f, 0.2f, 1.f}, cover(std::abs(RoundedBox(x - 0.42f, y + 0.18f, 0.25f, 0.23f, 0.03f)) - 0.025f));
      const std::size_t i = (static_cast<std::size_t>(py) * size + px) * 4;
      // Divides the alpha back out for plain RGBA; the floor avoids 0/0 in the empty corners
      // outside the tile.
      const float a = std::max(c.a, 1e-6f);
      out[i + 0] = static_cast<unsigned char>(std::lround(std::clamp(c.r / a, 0.f, 1.f) * 255.f));
      out[i + 1] = static_cast<unsigned char>(std::lround(std::clamp(c.g / a, 0.f, 1.f) * 255.f));
      out[i + 2] = static_cast<unsigned char>(std::lround(std::clamp(c.b / a, 0.f, 1.f) * 255.f));
      out[i + 3] = static_cast<unsigned char>(std::lround(std::clamp(c.a, 0.f, 1.f) * 255.f));
    }
  }
  return out;
}

}  // namespace bake
