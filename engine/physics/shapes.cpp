/*
 * Builds round shapes and boxes together with their bounds, and answers ray, overlap and
 * separation queries about them. The makers return a shape of kind None for unusable input, and
 * the ray and overlap queries treat that kind as a miss. Queries between a round shape and a box
 * carry the core segment into the box's frame, find the segment's closest point to the box there,
 * and compare that distance with the radius. Nothing is kept between calls.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::shapes {

namespace {

// Mostly compared with squared lengths, where it corresponds to a length of 1e-6.
constexpr float kTiny = 1e-12f;

float Clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

Vec3 Axis(int i) {
  Vec3 v(0.f);
  v[i] = 1.f;
  return v;
}

// Parameters s, t of the closest points p1 + s (q1 - p1) and p2 + t (q2 - p2).
void ClosestSegmentSegment(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, float& s, float& t) {
  const Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  // Segments shrunk to points are handled first, because the general formula divides by a and e.
  if (a <= kTiny && e <= kTiny) {
    s = t = 0.f;
    return;
  }
  if (a <= kTiny) {
    s = 0.f;
    t = Clamp01(f / e);
    return;
  }
  const float c = glm::dot(d1, r);
  if (e <= kTiny) {
    t = 0.f;
    s = Clamp01(-c / a);
    return;
  }
  const float b = glm::dot(d1, d2);
  const float denom = a * e - b * b;
  // Parallel segments make denom vanish. Any s then serves as a start, so 0 is taken and t follows
  // from it.
  s = denom > kTiny ? Clamp01((b * f - c * e) / denom) : 0.f;
  // The best t for the chosen s. If it falls outside [0, 1] it is clamped, and s must be solved
  // again for that end. With segments (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0), s clamps from 1.5 to 1,
  // t comes out as -0.5 and becomes 0, and s is recomputed as 1.
  t = (b * s + f) / e;
  if (t < 0.f) {
    t = 0.f;
    s = Clamp01(-c / a);
  } else if (t > 1.f) {
    t = 1.f;
    s = Clamp01((b - c) / a);
  }
}

// Adds up only the part of each coordinate beyond the half extent, so a point inside or on the box
// gives 0.
float SquaredDistanceToBox(Vec3 p, Vec3 h) {
  float d = 0.f;
  for (int i = 0; i < 3; ++i) {
    float excess = std::fabs(p[i]) - h[i];
    if (excess > 0.f) d += excess * excess;
  }
  return d;
}

// The t in [0, 1] at which a + t d comes closest to the box [-h, h]. The squared distance is
// a convex piecewise quadratic in t whose pieces change where the segment crosses a face
// plane; each piece is minimised exactly.
float SegmentBoxClosestT(Vec3 a, Vec3 d, Vec3 h) {
  // Room for the two ends plus at most two face crossings on each of three axes.
  float ts[8];
  int n = 0;
  ts[n++] = 0.f;
  ts[n++] = 1.f;
  for (int i = 0; i < 3; ++i) {
    // A segment parallel to these faces never crosses them, and the division below would blow up.
    if (std::fabs(d[i]) <= kTiny) continue;
    for (float bound : {-h[i], h[i]}) {
      float t = (bound - a[i]) / d[i];
      if (t > 0.f && t < 1.f) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  float bestT = 0.f, bestF = std::numeric_limits<float>::infinity();
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = ts[k], t1 = ts[k + 1];
    // No face plane is crossed within a piece, so its midpoint tells which faces bound the
    // distance all along it.
    const Vec3 mid = a + 0.5f * (t0 + t1) * d;
    float num = 0.f, den = 0.f;
    for (int i = 0; i < 3; ++i) {
      float c;
      if (mid[i] > h[i]) c = h[i];
      else if (mid[i] < -h[i]) c = -h[i];
      else continue;
      // Setting the derivative of the sum of (a + t d - c)^2 to zero gives t = -num / den. Axes on
      // which the piece lies within the box add nothing.
      num += d[i] * (a[i] - c);
      den += d[i] * d[i];
    }
    // A zero den means the distance is constant over the piece, so its start is as good as any
    // other point. For a = (0,3,0), d = (0,-4,0) and half extents of 1, the first piece is [0,
    // 0.5] with num -8 and den 16, giving t = 0.5 and distance 0.
    float t = den > kTiny ? std::clamp(-num / den, t0, t1) : t0;
    float f = SquaredDistanceToBox(a + t * d, h);
    if (f < bestF) {
      bestF = f;
      bestT = t;
    }
  }
  return bestT;
}

// Solves t^2 + 2bt + c = 0 for the nearer root, which relies on d having unit length. With radius
// 1 at the origin, o = (-3,0,0) and d = (1,0,0), b is -3, c is 8 and the hit is at 3 - 1 = 2.
bool RaySphere(Vec3 center, float radius, Vec3 o, Vec3 d, float maxDistance, float& distance,
               Vec3& normal) {
  const Vec3 m = o - center;
  const float b = glm::dot(m, d);
  const float c = glm::dot(m, m) - radius * radius;
  if (c < 0.f) return false;  // starts inside
  if (b > 0.f) return false;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0.f) return false;
  // Rounding can push the root slightly below zero when the ray starts on the surface.
  const float t = std::max(0.f, -b - std::sqrt(disc));
  if (t > maxDistance) return false;
  distance = t;
  const Vec3 n = o + t * d - center;
  const float len = glm::length(n);
  normal = len > kTiny ? n / len : -d;
  return true;
}

// Takes the nearest hit among the cylinder side and the two end spheres. A core without length is
// handed to RaySphere, since the cylinder terms divide by its squared length.
bool RayCapsule(const Shape& s, Vec3 o, Vec3 d, float maxDistance, float& distance, Vec3& normal) {
  const Vec3 ba = s.b - s.a;
  const float baba = glm::dot(ba, ba);
  if (baba <= kTiny) return RaySphere(s.a, s.radius, o, d, maxDistance, distance, normal);
  const Vec3 oa = o - s.a;
  // Starting inside: no hit.
  const float tIn = Clamp01(glm::dot(oa, ba) / baba);
  const Vec3 closest = s.a + tIn * ba;
  if (glm::dot(o - closest, o - closest) < s.radius * s.radius) return false;

  float best = std::numeric_limits<float>::infinity();
  Vec3 bestNormal(0.f);
  // The side of the cylinder between the two end spheres.
  const float bard = glm::dot(ba, d), baoa = glm::dot(ba, oa), rdoa = glm::dot(d, oa),
              oaoa = glm::dot(oa, oa);
  // This is baba times the squared sine of the angle between ray and axis. Near zero the ray runs
  // along the axis, and only the end spheres can be entered.
  const float qa = baba - bard * bard;
  if (qa > kTiny * baba) {
    const float qb = baba * rdoa - baoa * bard;
    const float qc = baba * oaoa - baoa * baoa - s.radius * s.radius * baba;
    const float h = qb * qb - qa * qc;
    if (h >= 0.f) {
      const float t = (-qb - std::sqrt(h)) / qa;
      // Position along the core scaled by its squared length: 0 is at a and baba is at b. Hits
      // beyond either end belong to the spheres.
      const float y = baoa + t * bard;
      if (t >= 0.f && y > 0.f && y < baba) {
        best = t;
        const Vec3 p = o + t * d;
        const Vec3 axisPoint = s.a + (y / baba) * ba;
        bestNormal = glm::normalize(p - axisPoint);
      }
    }
  }
  for (Vec3 end : {s.a, s.b}) {
    float t;
    Vec3 n;
    // Passing the best distance so far as the limit discards farther sphere hits; maxDistance is
    // applied once, after the loop.
    if (RaySphere(end, s.radius, o, d, best, t, n) && t < best) {
      best = t;
      bestNormal = n;
    }
  }
  if (!(best < std::numeric_limits<float>::infinity()) || best > maxDistance) return false;
  distance = best;
  normal = bestNormal;
  return true;
}

// Clips the ray against the three pairs of faces. The latest entry is the hit, provided it comes
// before the earliest exit. With half extents of 1, a local origin (-3,0,0) and direction (1,0,0),
// entry is 2, exit is 4 and the normal is (-1,0,0).
bool RayBox(const Shape& s, Vec3 o, Vec3 d, float maxDistance, float& distance, Vec3& normal) {
  Vec3 lo = o - s.center, ld = d;
  if (!s.axisAligned) {
    // The conjugate is the inverse only for a unit quaternion, which MakeBox ensures. Rotation
    // keeps lengths, so distances found in the local frame hold in the world.
    const Quat inv = glm::conjugate(s.rotation);
    lo = inv * lo;
    ld = inv * ld;
  }
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0.f;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to a pair of faces either misses the box outright or is not limited by them.
    if (std::fabs(ld[i]) <= kTiny) {
      if (std::fabs(lo[i]) > s.half[i]) return false;
      continue;
    }
    const float inv = 1.f / ld[i];
    float t1 = (-s.half[i] - lo[i]) * inv;
    float t2 = (s.half[i] - lo[i]) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      axis = i;
      sign = ld[i] > 0.f ? -1.f : 1.f;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return false;
  }
  // Behind the origin, or the origin is inside.
  if (axis < 0 || tEnter < 0.f || tEnter > maxDistance) return false;
  distance = tEnter;
  Vec3 n = sign * Axis(axis);
  normal = s.axisAligned ? n : s.rotation * n;
  return true;
}

// Separating-axis test of two boxes.
bool BoxesOverlap(const Shape& x, const Shape& y) {
  // Tries 15 candidate axes: three face normals of each box and the nine cross products of their
  // edges. One axis with a gap proves the boxes apart.
  const glm::mat3 ra = glm::mat3_cast(x.rotation), rb = glm::mat3_cast(y.rotation);
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(ra[i], rb[j]);
      // Parallel edges have a cross product near zero, where rounding could fake a gap. The small
      // addition prevents that, at the price of counting boxes a hair apart as overlapping.
      absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
    }
  const Vec3 dist = y.center - x.center;
  const float t[3] = {glm::dot(dist, ra[0]), glm::dot(dist, ra[1]), glm::dot(dist, ra[2])};
  const Vec3& a = x.half;
  const Vec3& b = y.half;
  for (int i = 0; i < 3; ++i) {
    float rb2 = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    if (std::fabs(t[i]) > a[i] + rb2) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra2 = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    float proj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(proj) > ra2 + b[j]) return false;
  }
  // The cross products are not normalised: both sides of the comparison scale by the same length.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra2 = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
      float rb2 = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      float proj = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      if (proj > ra2 + rb2) return false;
    }
  }
  return true;
}

// A round shape's core in the box's local frame.
void CoreInBox(const Shape& round, const Shape& box, Vec3& la, Vec3& lb) {
  la = round.a - box.center;
  lb = round.b - box.center;
  if (!box.axisAligned) {
    const Quat inv = glm::conjugate(box.rotation);
    la = inv * la;
    lb = inv * lb;
  }
}

}  // namespace

Shape MakeRound(Vec3 a, Vec3 b, float radius) {
  Shape s;
  if (!Finite(a) || !Finite(b) || !Finite(radius) || !(radius > 0.f)) return s;
  s.kind = Kind::Round;
  s.a = a;
  s.b = b;
  s.radius = radius;
  s.center = 0.5f * (a + b);
  s.bounds.min = glm::min(a, b) - Vec3(radius);
  s.bounds.max = glm::max(a, b) + Vec3(radius);
  return s;
}

Shape MakeBox(Vec3 center, Quat rotation, Vec3 half) {
  Shape s;
  if (!Finite(center) || !Finite(half) || !(half.x > 0.f && half.y > 0.f && half.z > 0.f)) return s;
  const float qlen = glm::length(rotation);
  if (!std::isfinite(qlen) || qlen < 1e-6f) return s;
  // Later code inverts the rotation by conjugation and reads its matrix columns as unit axes.
  rotation /= qlen;
  s.kind = Kind::Box;
  s.center = center;
  s.rotation = rotation;
  s.half = half;
  Vec3 extent = half;
  // Catches an unrotated box cheaply, before any matrix is built.
  bool quarterTurns = std::fabs(rotation.x) + std::fabs(rotation.y) + std::fabs(rotation.z) < 1e-7f;
  if (!quarterTurns) {
    const glm::mat3 m = glm::mat3_cast(rotation);
    quarterTurns = true;
    for (int i = 0; i < 3; ++i) {
      // Column k of the matrix is the box's axis k in the world, so this is the box's reach along
      // world axis i. A 90 degree turn about y takes half extents (1,2,3) to (3,2,1).
      extent[i] = std::fabs(m[0][i]) * half.x + std::fabs(m[1][i]) * half.y + std::fabs(m[2][i]) * half.z;
      const float largest = std::max({std::fabs(m[0][i]), std::fabs(m[1][i]), std::fabs(m[2][i])});
      quarterTurns = quarterTurns && largest > 1.f - 1e-6f;
    }
  }
  if (quarterTurns) {
    // Turned by quarter turns only: the box is its own bounds, and is tested as one.
    s.axisAligned = true;
    // The swapped extents already contain the turn; keeping the rotation would apply it twice in
    // BoxesOverlap, which reads it for every box.
    s.rotation = QuatIdentity();
    s.half = extent;
  }
  s.bounds.min = center - extent;
  s.bounds.max = center + extent;
  return s;
}

Shape Translated(const Shape& s, Vec3 offset) {
  Shape t = s;
  t.center += offset;
  t.a += offset;
  t.b += offset;
  t.bounds.min += offset;
  t.bounds.max += offset;
  return t;
}

bool RayShape(const Shape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal) {
  switch (s.kind) {
    case Kind::Round: return RayCapsule(s, origin, dir, maxDistance, distance, normal);
    case Kind::Box: return RayBox(s, origin, dir, maxDistance, distance, normal);
    case Kind::None: break;
  }
  return false;
}

bool ShapesOverlap(const Shape& x, const Shape& y) {
  if (x.kind == Kind::None || y.kind == Kind::None) return false;
  // Bounds enclose their shapes, so this cheap test can reject a pair but never confirm one.
  if (!Overlaps(x.bounds, y.bounds)) return false;
  if (x.kind == Kind::Box && y.kind == Kind::Box) return BoxesOverlap(x, y);
  if (x.kind == Kind::Round && y.kind == Kind::Round) {
    float s, t;
    ClosestSegmentSegment(x.a, x.b, y.a, y.b, s, t);
    const Vec3 diff = (x.a + s * (x.b - x.a)) - (y.a + t * (y.b - y.a));
    const float reach = x.radius + y.radius;
    return glm::dot(diff, diff) <= reach * reach;
  }
  const Shape& round = x.kind == Kind::Round ? x : y;
  const Shape& box = x.kind == Kind::Box ? x : y;
  // A sphere needs no search along a segment.
  if (round.a == round.b) {
    Vec3 local = round.a - box.center;
    if (!box.axisAligned) local = glm::conjugate(box.rotation) * local;
    return SquaredDistanceToBox(local, box.half) <= round.radius * round.radius;
  }
  Vec3 la, lb;
  CoreInBox(round, box, la, lb);
  const float t = SegmentBoxClosestT(la, lb - la, box.half);
  return SquaredDistanceToBox(la + t * (lb - la), box.half) <= round.radius * round.radius;
}

// Expects r to be round; an obstacle that is not round is handled as a box.
Separation Separate(const Shape& r, const Shape& obstacle) {
  Separation out;
  if (obstacle.kind == Kind::Round) {
    float s, t;
    ClosestSegmentSegment(r.a, r.b, obstacle.a, obstacle.b, s, t);
    const Vec3 diff = (r.a + s * (r.b - r.a)) - (obstacle.a + t * (obstacle.b - obstacle.a));
    const float len = glm::length(diff);
    out.gap = len - r.radius - obstacle.radius;
    if (len > 1e-6f) {
      out.normal = diff / len;
    } else {
      // Cores cross: push apart sideways, away from the obstacle's middle.
      Vec3 away = r.center - obstacle.center;
      // Dropping the height keeps the push horizontal. Straight up is the fallback when the
      // middles are above one another.
      away.y = 0.f;
      const float l = glm::length(away);
      out.normal = l > 1e-6f ? away / l : Vec3(0.f, 1.f, 0.f);
    }
    return out;
  }
  Vec3 la, lb;
  CoreInBox(r, obstacle, la, lb);
  const Vec3 d = lb - la;
  const float t = SegmentBoxClosestT(la, d, obstacle.half);
  const Vec3 p = la + t * d;
  // The point of the box nearest to p; it equals p when p is inside.
  const Vec3 q = glm::clamp(p, -obstacle.half, obstacle.half);
  const Vec3 diff = p - q;
  const float len = glm::length(diff);
  Vec3 n;
  if (len > 1e-6f) {
    out.gap = len - r.radius;
    n = diff / len;
  } else {
    // The core reaches into the box: leave through the face that needs the shortest push.
    float bestPush = std::numeric_limits<float>::infinity();
    n = Vec3(0.f, 1.f, 0.f);
    for (int i : {1, 0, 2}) {  // on a tie, out of the top
      // The whole core must clear the face, so the push counts from its deepest end. With half
      // height 1 and core ends at heights 0.5 and 2.5, going up takes 0.5 and going down takes
      // 3.5.
      const float up = obstacle.half[i] - std::min(la[i], lb[i]);
      const float down = std::max(la[i], lb[i]) + obstacle.half[i];
      if (up < bestPush) {
        bestPush = up;
        n = Axis(i);
      }
      if (down < bestPush) {
        bestPush = down;
        n = -Axis(i);
      }
    }
    // The radius must leave the box as well: a push of 0.5 with radius 0.5 gives a gap of -1.
    out.gap = -(bestPush + r.radius);
  }
  out.normal = obstacle.axisAligned ? n : obstacle.rotation * n;
  return out;
}

}  // namespace engine::shapes
