// hideseek_bake: the build-time tool that turns a Debian font and a few recipes into data
// the window app carries inside its binary.
//
//   hideseek_bake font FONT.ttc INDEX LIST OUT.cpp OUT.bin
//       Bakes a signed-distance glyph atlas of every character found in the files that LIST
//       names (one path a line), plus printable ASCII. OUT.bin is the 8-bit atlas, OUT.cpp
//       the glyph table that links it into the program.
//   hideseek_bake sounds OUT.cpp OUT.bin
//       Synthesises the game's short sound clips (mono 16-bit PCM).
//   hideseek_bake icon OUT.png
//       Draws the application icon.
//
// Outputs are rewritten only when their bytes change, so the build system (which compares
// timestamps after the run) recompiles nothing when, say, a source file changed without
// bringing a new character.
#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/bake/synth.h"

namespace {

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes only when the bytes differ from what is there.
bool WriteIfChanged(const std::string& path, const std::string& bytes) {
  bool ok = false;
  if (ReadFile(path, ok) == bytes && ok) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "hideseek_bake: cannot write " << path << "\n";
    return false;
  }
  return true;
}

// Code points of UTF-8 text; malformed bytes are skipped.
void CollectCodepoints(const std::string& text, std::set<char32_t>& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool good = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
        good = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!good) {
      ++i;
      continue;
    }
    i += extra + 1;
    if (cp >= 0x80 && cp != 0xFEFF && !(cp >= 0xD800 && cp <= 0xDFFF)) out.insert(cp);
  }
}

// A float as a C++ literal ("44.0f", "-0.25f").
std::string F(float v) {
  std::ostringstream s;
  s.precision(9);
  s << v;
  std::string t = s.str();
  if (t.find_first_of(".en") == std::string::npos) t += ".0";
  return t + "f";
}

struct Glyph {
  char32_t codepoint;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  float advance = 0;
  std::vector<unsigned char> pixels;
  int x = 0, y = 0;
};

// Glyphs are baked at this pixel height; the distance field reaches kPadding pixels out, which
// leaves room for the soft shadow the renderer draws under text.
constexpr float kPixelHeight = 44.f;
constexpr int kPadding = 7;
constexpr unsigned char kOnEdge = 160;

int BakeFont(const std::string& fontPath, int index, const std::string& listPath, const std::string& outCpp,
             const std::string& outBin) {
  bool ok = false;
  std::string fontBytes = ReadFile(fontPath, ok);
  if (!ok) {
    std::cerr << "hideseek_bake: cannot read font " << fontPath << "\n";
    return 1;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(fontBytes.data());
  stbtt_fontinfo font;
  int offset = stbtt_GetFontOffsetForIndex(data, index);
  if (offset < 0 || !stbtt_InitFont(&font, data, offset)) {
    std::cerr << "hideseek_bake: " << fontPath << " has no usable font at index " << index << "\n";
    return 1;
  }

  std::set<char32_t> wanted;
  for (char32_t c = 32; c < 127; ++c) wanted.insert(c);
  wanted.insert(0xFFFD);  // drawn for characters the atlas lacks
  std::string list = ReadFile(listPath, ok);
  if (!ok) {
    std::cerr << "hideseek_bake: cannot read " << listPath << "\n";
    return 1;
  }
  std::istringstream lines(list);
  for (std::string path; std::getline(lines, path);) {
    if (path.empty()) continue;
    std::string text = ReadFile(path, ok);
    if (ok) CollectCodepoints(text, wanted);
  }

  const float scale = stbtt_ScaleForPixelHeight(&font, kPixelHeight);
  std::vector<Glyph> glyphs;
  std::vector<char32_t> absent;
  for (char32_t c : wanted) {
    if (c != 32 && stbtt_FindGlyphIndex(&font, static_cast<int>(c)) == 0) {
      absent.push_back(c);
      continue;
    }
    Glyph g;
    g.codepoint = c;
    glyphs.push_back(std::move(g));
  }

  // Inside the outline the value climbs from kOnEdge; outside it falls to 0 over kPadding pixels.
  const float distScale = static_cast<float>(kOnEdge) / kPadding;
  unsigned threads = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::size_t i = t; i < glyphs.size(); i += threads) {
        Glyph& g = glyphs[i];
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font, static_cast<int>(g.codepoint), &adv, &lsb);
        g.advance = adv * scale;
        if (g.codepoint == 32) continue;
        unsigned char* sdf = stbtt_GetCodepointSDF(&font, scale, static_cast<int>(g.codepoint), kPadding, kOnEdge,
                                                   distScale, &g.w, &g.h, &g.xoff, &g.yoff);
        if (sdf) {
          g.pixels.assign(sdf, sdf + g.w * g.h);
          stbtt_FreeSDF(sdf, nullptr);
        } else {
          g.w = g.h = 0;
        }
      }
    });
  }
  for (auto& th : pool) th.join();

  // Shelf packing, tallest first, into a power-of-two-wide atlas.
  std::vector<Glyph*> order;
  long area = 0;
  for (Glyph& g : glyphs) {
    order.push_back(&g);
    area += static_cast<long>(g.w + 1) * (g.h + 1);
  }
  std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
  int width = 512;
  while (static_cast<long>(width) * width < area * 11 / 10 && width < 8192) width *= 2;
  int x = 1, y = 1, shelf = 0;
  for (Glyph* g : order) {
    if (g->w == 0) continue;
    if (x + g->w + 1 > width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    g->x = x;
    g->y = y;
    x += g->w + 1;
    shelf = std::max(shelf, g->h);
  }
  int height = 1;
  while (height < y + shelf + 1) height *= 2;
  std::string atlas(static_cast<std::size_t>(width) * height, '\0');
  for (const Glyph& g : glyphs)
    for (int row = 0; row < g.h; ++row)
      std::copy_n(g.pixels.begin() + row * g.w, g.w, atlas.begin() + (static_cast<long>(g.y + row) * width + g.x));

  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);

  std::ostringstream cpp;
  cpp << "// Generated by hideseek_bake from " << fontPath << " (" << glyphs.size()
      << " glyphs); do not edit.\n"
      << "#include \"engine/render/font.h\"\n\n"
      << "asm(\".section .rodata\\n.balign 16\\n.globl hideseek_font_atlas\\n"
      << ".type hideseek_font_atlas, @object\\nhideseek_font_atlas:\\n.incbin \\\"" << outBin
      << "\\\"\\n.size hideseek_font_atlas, " << atlas.size() << "\\n.previous\\n\");\n"
      << "extern \"C\" const unsigned char hideseek_font_atlas[];\n\n"
      << "namespace engine::render {\nnamespace {\n\nconstexpr BakedGlyph kGlyphs[] = {\n";
  for (const Glyph& g : glyphs)
    cpp << "    {" << static_cast<std::uint32_t>(g.codepoint) << "u, " << g.x << ", " << g.y << ", " << g.w << ", "
        << g.h << ", " << g.xoff << ", " << g.yoff << ", " << F(g.advance) << "},\n";
  cpp << "};\n\n}  // namespace\n\n"
      << "const BakedFont& TheBakedFont() {\n"
      << "  static const BakedFont font{" << width << ", " << height << ", hideseek_font_atlas, " << F(kPixelHeight)
      << ", " << F(ascent * scale) << ", " << F(descent * scale) << ", " << F(lineGap * scale) << ", "
      << F(kOnEdge / 255.f) << ", " << F(static_cast<float>(kPadding)) << ", kGlyphs, " << glyphs.size() << "};\n"
      << "  return font;\n}\n\n}  // namespace engine::render\n";
  if (!WriteIfChanged(outBin, atlas) || !WriteIfChanged(outCpp, cpp.str())) return 1;
  if (!absent.empty()) {
    std::cerr << "hideseek_bake: the font has no glyph for " << absent.size() << " character(s):";
    for (std::size_t i = 0; i < absent.size() && i < 12; ++i) std::cerr << " U+" << std::hex << static_cast<std::uint32_t>(absent[i]) << std::dec;
    std::cerr << "\n";
  }
  return 0;
}

int BakeSounds(const std::string& outCpp, const std::string& outBin) {
  std::string pcm;
  std::ostringstream table;
  std::size_t first = 0;
  for (const bake::ClipRecipe& recipe : bake::GameClips()) {
    std::vector<std::int16_t> samples = bake::Synthesize(recipe);
    pcm.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(std::int16_t));
    table << "    {\"" << recipe.name << "\", " << first << ", " << samples.size() << "},\n";
    first += samples.size();
  }
  std::ostringstream cpp;
  cpp << "// Generated by hideseek_bake; do not edit.\n"
      << "#include \"engine/platform/platform.h\"\n\n"
      << "asm(\".section .rodata\\n.balign 16\\n.globl hideseek_sound_pcm\\n"
      << ".type hideseek_sound_pcm, @object\\nhideseek_sound_pcm:\\n.incbin \\\"" << outBin
      << "\\\"\\n.size hideseek_sound_pcm, " << pcm.size() << "\\n.previous\\n\");\n"
      << "extern \"C\" const unsigned char hideseek_sound_pcm[];\n\n"
      << "namespace engine::platform {\nnamespace {\n\nconstexpr BakedClip kClips[] = {\n"
      << table.str() << "};\n\n}  // namespace\n\n"
      << "BakedSounds TheBakedSounds() {\n"
      << "  return {reinterpret_cast<const std::int16_t*>(hideseek_sound_pcm), " << bake::kSampleRate
      << ", kClips, " << bake::GameClips().size() << "};\n}\n\n}  // namespace engine::platform\n";
  return WriteIfChanged(outBin, pcm) && WriteIfChanged(outCpp, cpp.str()) ? 0 : 1;
}

int BakeIcon(const std::string& outPng) {
  constexpr int kSize = 256;
  std::vector<unsigned char> rgba = bake::DrawIcon(kSize);
  std::string bytes;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, kSize, kSize, 4, rgba.data(), kSize * 4)) return 1;
  return WriteIfChanged(outPng, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 6 && a[0] == "font") return BakeFont(a[1], std::atoi(a[2].c_str()), a[3], a[4], a[5]);
  if (a.size() == 3 && a[0] == "sounds") return BakeSounds(a[1], a[2]);
  if (a.size() == 2 && a[0] == "icon") return BakeIcon(a[1]);
  std::cerr << "usage: hideseek_bake font FONT INDEX LIST OUT.cpp OUT.bin | sounds OUT.cpp OUT.bin | icon OUT.png\n";
  return 2;
}
