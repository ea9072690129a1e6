/*
 * Computes a camera's view and projection matrices and records its render requests by frame. The
 * matrices are worked out afresh on each call, so moving the camera needs no refresh step. Render
 * passes the camera to the world's RenderRequests, whose list holds one frame at a time.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/effects/effects.h"

namespace engine {

float RenderCamera::aspect() const {
  const int h = pixelHeight();
  return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.f;
}

Mat4 RenderCamera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The camera's placement without scale, inverted, then z flipped so it looks down -z.
  Mat4 cameraToWorld = glm::translate(Mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  // For an unrotated camera at the origin, a point at (0, 0, 5) ends up at (0, 0, -5).
  return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(cameraToWorld);
}

Mat4 RenderCamera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

const FieldTable* RenderCamera::fields() const {
  static const FieldTable table = FieldTable::Of<RenderCamera>()
                                      .Add("fieldOfView", &RenderCamera::fieldOfView)
                                      .Add("nearClipPlane", &RenderCamera::nearClipPlane)
                                      .Add("farClipPlane", &RenderCamera::farClipPlane)
                                      .Add("width", &RenderCamera::width)
                                      .Add("height", &RenderCamera::height);
  return &table;
}

void RenderCamera::Render() {
  ++renderCount_;
  world().System<RenderRequests>().Add(*this);
}

const std::vector<RenderRequest>& RenderRequests::thisFrame() const {
  static const std::vector<RenderRequest> none;
  // Add never mixes frames, so the first entry's frame stands for the whole list; older requests
  // stay stored but hidden until the next Add.
  if (requests_.empty() || requests_.front().frame != world_.time().frameCount()) return none;
  return requests_;
}

void RenderRequests::Add(RenderCamera& camera) {
  const std::int64_t frame = world_.time().frameCount();
  if (!requests_.empty() && requests_.front().frame != frame) requests_.clear();
  // The request shares ownership of the target, so a texture assigned to the camera later does not
  // alter it.
  requests_.push_back({Ref<RenderCamera>(camera), camera.targetTexture, frame});
  ++total_;
}

}  // namespace engine
