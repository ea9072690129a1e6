#pragma once
// Effects: what the renderer draws, held as data. Nothing here draws; headless runs and tests
// read the data, the window renderer draws it after frame step 9.
//
//   ParticleSystem  Play starts a burst of `burstCount` particles (again from the start when
//                   already playing), Stop ends it. Without `loop` it stops by itself once
//                   `duration` seconds of scaled time have passed, counted from the end of the
//                   frame it was played in (frame step 9). Play on a system that is not active
//                   and enabled does nothing; going inactive or disabled stops it.
//   Material        named parameters, each kind in its own table: floats, colours (r, g, b, a),
//                   textures and 4x4 matrices, by name or by the id ShaderProperty::ToId gives.
//                   Reading an unset parameter gives 0 / transparent black / null / identity.
//                   Materials are shared (std::shared_ptr); a renderer's material() makes its
//                   own copy of a shared material on first use, sharedMaterial() never does.
//   Mesh            vertices and triangles that code writes; RecalculateNormals gives each
//                   vertex the normalised sum of the face normals around it, a face normal
//                   being cross(b - a, c - a): triangles listed clockwise as seen from a
//                   viewer face that viewer (a vertex in no triangle gets a zero normal).
//                   SetTriangles refuses (one error line) a list that is not whole triangles
//                   or that names a missing vertex.
//   MeshFilter, MeshRenderer, SkinnedMeshRenderer   hold a mesh and a material.
//   RenderCamera    a camera that renders into a texture when asked (Render); each request is
//                   recorded with the frame it was made in.
//   Sky             the world's sky material.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

using Vec4 = glm::vec4;
using Mat4 = glm::mat4;

// ---- particles ----

class ParticleSystem : public Behaviour {
 public:
  float duration = 1.f;  // seconds
  bool loop = false;
  int burstCount = 12;   // particles the renderer shows for one Play

  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds since the last Play (scaled), while playing.
  float time() const { return static_cast<float>(time_); }
  // How many times Play started a burst; the renderer starts a fresh burst when it changes.
  int playCount() const { return playCount_; }

  void OnDisable() override;
  const FieldTable* fields() const override;

 private:
  friend class ParticleRunner;
  bool playing_ = false;
  bool fresh_ = false;
  double time_ = 0.0;
  int playCount_ = 0;
};

// Advances playing particle systems at frame step 9.
class ParticleRunner final : public WorldSystem {
 public:
  explicit ParticleRunner(World& world) : world_(world) {}
  void OnEndOfFrame() override;
  int playingCount() const { return static_cast<int>(playing_.size()); }

 private:
  friend class ParticleSystem;
  World& world_;
  std::vector<ParticleSystem*> playing_;
};

// ---- textures and materials ----

class Texture {
 public:
  explicit Texture(std::string name, int width = 1, int height = 1);
  virtual ~Texture() = default;
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::string name_;
  int width_, height_;
};

enum class RenderTextureFormat { Color, Depth };

// A target a camera renders into. Sizes below 1 become 1. The depth buffer gets the supported
// size nearest below the request (16, 24 or 32 bits; anything above 32 gets 32; 0 means none).
class RenderTexture final : public Texture {
 public:
  RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, std::string name = "RenderTexture");
  int requestedDepthBits() const { return requestedDepth_; }
  int depthBits() const { return depth_; }
  RenderTextureFormat format() const { return format_; }

 private:
  int requestedDepth_, depth_;
  RenderTextureFormat format_;
};

// Parameter ids: a fixed hash of the name (the same in every run and world). Two names that
// hash alike on one material are refused with an error line.
struct ShaderProperty {
  static int ToId(std::string_view name);
};

class Material {
 public:
  explicit Material(std::string name = "Material", std::string shader = {});
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  std::string shader;

  void SetFloat(std::string_view param, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view param) const;
  float GetFloat(int id) const;
  bool HasFloat(std::string_view param) const;

  void SetColor(std::string_view param, Vec4 value);
  void SetColor(int id, Vec4 value);
  Vec4 GetColor(std::string_view param) const;
  Vec4 GetColor(int id) const;

  void SetTexture(std::string_view param, std::shared_ptr<Texture> texture);
  void SetTexture(int id, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(std::string_view param) const;
  std::shared_ptr<Texture> GetTexture(int id) const;
  // The texture's name, empty when none is set.
  std::string GetTextureName(std::string_view param) const;

  void SetMatrix(std::string_view param, const Mat4& value);
  void SetMatrix(int id, const Mat4& value);
  Mat4 GetMatrix(std::string_view param) const;
  Mat4 GetMatrix(int id) const;

  // Names of every parameter set, for dumps and the renderer.
  std::vector<std::string> ParameterNames() const;

 private:
  template <class T>
  struct Param {
    int id;
    std::string name;  // empty when only ever set by id
    T value;
  };
  template <class T>
  void Set(std::vector<Param<T>>& table, int id, std::string_view name, T value);
  template <class T>
  static const Param<T>* Find(const std::vector<Param<T>>& table, int id);

  std::vector<Param<float>> floats_;
  std::vector<Param<Vec4>> colors_;
  std::vector<Param<std::shared_ptr<Texture>>> textures_;
  std::vector<Param<Mat4>> matrices_;
};

// ---- meshes and renderers ----

class Mesh {
 public:
  explicit Mesh(std::string name = {}) : name(std::move(name)) {}
  std::string name;

  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  const std::vector<Vec3>& normals() const { return normals_; }

  // Triangles that would name a vertex no longer there are dropped (one error line);
  // normals are dropped when the vertex count changes.
  void SetVertices(std::vector<Vec3> vertices);
  // False (and one error line, triangles unchanged) unless whole triangles of real vertices.
  bool SetTriangles(std::vector<int> triangles);
  void RecalculateNormals();
  void Clear();
  // Grows on every change, so a renderer knows when to upload again.
  std::uint64_t version() const { return version_; }

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vec3> normals_;
  std::uint64_t version_ = 0;
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
};

class Renderer : public Component {
 public:
  bool enabled = true;

  // The material as it is, shared with whoever else holds it.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void setSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own material: a copy of a shared one, made on first use; null without a
  // material. setMaterial makes the given material this renderer's own as it is (no copy).
  std::shared_ptr<Material> material();
  void setMaterial(std::shared_ptr<Material> material);

 private:
  std::shared_ptr<Material> material_;
  bool ownsCopy_ = false;
};

class MeshRenderer : public Renderer {};

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

// ---- cameras that render by hand ----

// Looks along its object's +z. Matrices follow the usual GPU conventions: the world-to-camera
// matrix maps the view direction to -z, and the projection maps the view to clip space with
// depth -1..1 between the near and far planes.
class RenderCamera : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  int width = 256, height = 256;  // pixel size when no target is set
  std::shared_ptr<RenderTexture> targetTexture;

  int pixelWidth() const { return targetTexture ? targetTexture->width() : width; }
  int pixelHeight() const { return targetTexture ? targetTexture->height() : height; }
  float aspect() const;

  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  // Asks for one render into the target now; recorded in RenderRequests.
  void Render();
  int renderCount() const { return renderCount_; }

  const FieldTable* fields() const override;

 private:
  int renderCount_ = 0;
};

struct RenderRequest {
  Ref<RenderCamera> camera;
  std::shared_ptr<RenderTexture> target;
  std::int64_t frame;
};

// The requests of the current frame (older frames are dropped as a new frame's first request
// arrives). The window renderer serves the depth ones before it draws the frame; headless runs
// only record them.
class RenderRequests final : public WorldSystem {
 public:
  explicit RenderRequests(World& world) : world_(world) {}
  const std::vector<RenderRequest>& thisFrame() const;
  int total() const { return total_; }

 private:
  friend class RenderCamera;
  void Add(RenderCamera& camera);
  World& world_;
  std::vector<RenderRequest> requests_;
  int total_ = 0;
};

class Sky final : public WorldSystem {
 public:
  explicit Sky(World&) {}
  std::shared_ptr<Material> material;
};

}  // namespace engine
