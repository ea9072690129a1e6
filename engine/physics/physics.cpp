// The world's physics: the collider registry, the static grid, queries, trigger pairs and
// the character controller's move.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/physics/shapes.h"

namespace engine {

namespace {

using shapes::Aabb;
using shapes::Shape;

// Where a registered collider is looked for.
enum class Place : std::uint8_t {
  Dormant,  // inactive at the last build, or gone: in no list
  Grid,     // static, in the grid with the shape cached at the build
  Live,     // a body, or a static that moved: its shape is looked at on each use
};

struct Entry {
  Collider* collider = nullptr;  // null once destroyed
  std::uint64_t sequence = 0;    // join order
  GameObject* body = nullptr;    // as of the last build
  Shape shape;                   // Grid: the cached shape
  shapes::ShapeKey key{};        // Grid: what the cached shape was made from
};

// The per-entry state that queries touch on every candidate, kept apart and small.
struct Tag {
  std::uint32_t stamp = 0;  // last query that looked at it
  Place place = Place::Dormant;
};

// A Grid entry as a cell holds it: its bounds inline, so most candidates are turned away
// without touching the entry.
struct Item {
  Aabb bounds;
  std::uint32_t index;
};

// A Live entry with its object, for a layer test without touching the entry, and its shape
// as last computed: kept while its key says nothing it is made from has changed.
struct LiveRef {
  GameObject* object = nullptr;  // null once the collider is gone
  std::uint32_t index = 0;
  shapes::ShapeKey key{};
  Shape shape;
};

// Columns over the x-z plane. Cell lists are packed: cell c holds items[start[c]..start[c+1]).
struct Grid {
  int nx = 0, nz = 0;
  float minX = 0.f, minZ = 0.f, maxX = 0.f, maxZ = 0.f;
  float cell = 1.f, invCell = 1.f;
  std::vector<std::uint32_t> start;
  std::vector<Item> items;
  std::vector<Item> large;             // too big for cells: tested by every query
  std::vector<Item> shaped;            // every Grid entry with a shape: the brute-force list
  std::vector<std::uint32_t> members;  // every Grid entry, shaped or not

  bool hasCells() const { return nx > 0; }
  int CellX(float x) const { return Index((x - minX) * invCell, nx); }
  int CellZ(float z) const { return Index((z - minZ) * invCell, nz); }
  static int Index(float f, int n) {
    if (!(f >= 0.f)) return 0;
    if (f >= static_cast<float>(n - 1)) return n - 1;
    return static_cast<int>(f);
  }
};

struct Pair {
  std::uint64_t keyA = 0, keyB = 0;  // join sequences, keyA < keyB
  Collider* a = nullptr;
  Collider* b = nullptr;
  bool heardA = false, heardB = false;  // each side's Enter was sent
  friend bool operator<(const Pair& x, const Pair& y) {
    return x.keyA != y.keyA ? x.keyA < y.keyA : x.keyB < y.keyB;
  }
  bool SameAs(const Pair& o) const { return keyA == o.keyA && keyB == o.keyB; }
};

enum class Contact { Enter, Stay, Exit };

bool TakesPart(const Collider& c) { return c.isActiveAndEnabled(); }

bool Passes(const Collider& c, std::uint32_t mask, QueryTriggers triggers) {
  if (!((mask >> c.gameObject().layer()) & 1u)) return false;
  if (triggers == QueryTriggers::Ignore && c.actsAsTrigger()) return false;
  return TakesPart(c);
}

// A ray against a box, with the ray's reciprocal direction; an axis the ray runs along
// (inv infinite) is a plain inside test, as 0 * inf would give NaN. The raw entry and exit
// distances: tNear < 0 means the origin is inside, or the box lies behind.
inline bool RaySlabs(const Aabb& box, Vec3 o, Vec3 inv, float& tNear, float& tFar) {
  tNear = -Physics::kInfinity;
  tFar = Physics::kInfinity;
  for (int i : {1, 0, 2}) {  // y first: level rays turn away most boxes on height alone
    if (std::isinf(inv[i])) {
      if (o[i] < box.min[i] || o[i] > box.max[i]) return false;
      continue;
    }
    const float a = (box.min[i] - o[i]) * inv[i], b = (box.max[i] - o[i]) * inv[i];
    tNear = std::max(tNear, std::min(a, b));
    tFar = std::min(tFar, std::max(a, b));
  }
  return tNear <= tFar && tFar >= 0.f;
}

// The outward normal of a box's face nearest to a point on its surface.
Vec3 FaceNormal(const Aabb& box, Vec3 p) {
  const Vec3 c = 0.5f * (box.min + box.max), h = 0.5f * (box.max - box.min);
  int axis = 0;
  float best = -1.f;
  for (int i = 0; i < 3; ++i) {
    const float f = h[i] > 0.f ? std::fabs(p[i] - c[i]) / h[i] : 0.f;
    if (f > best) best = f, axis = i;
  }
  Vec3 n(0.f);
  n[axis] = p[axis] >= c[axis] ? 1.f : -1.f;
  return n;
}

Aabb Union(const Aabb& a, const Aabb& b) { return Aabb{glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

CollisionFlags Classify(Vec3 normal) {
  if (normal.y > 0.5f) return CollisionFlags::Below;
  if (normal.y < -0.5f) return CollisionFlags::Above;
  return CollisionFlags::Sides;
}

// A direction in the x-z plane as a number in [0, 4) that grows with its angle from +x
// towards +z: cheaper than the angle and in the same order, which is all a fan needs.
inline float DiamondAngle(float x, float z) {
  if (z >= 0.f) return x >= 0.f ? z / (x + z) : 1.f - x / (z - x);
  return x < 0.f ? 2.f - z / (-x - z) : 3.f + x / (x - z);
}

// The static colliders a fan of rays may meet, by direction: `always` for those its origin
// lies in or on, and for the rest, bin b of kBins equal parts of the fan's arc holds every
// collider whose directions reach into that part: binItems[binStart[b]..binStart[b + 1]),
// nearest first by `near`, a distance no hit on the collider can come before. The arc runs
// from arcLo over arcSpan in DiamondAngle units (the whole circle: 0 over 4).
struct FanLists {
  static constexpr int kBins = 128;
  struct Near {
    Item item;
    float near;
  };
  Vec3 origin{0.f};
  float maxDistance = 0.f;
  std::uint32_t mask = 0;
  QueryTriggers triggers = QueryTriggers::Ignore;
  float arcLo = 0.f, arcSpan = 4.f;
  Vec3 arcEnds[2]{};  // unit directions of the arc's two ends (an arc less than the circle)
  std::uint64_t generation = 0;
  bool aimed = false;
  std::vector<std::uint32_t> live;  // places in the live list of those on the mask
  std::vector<Item> always;
  std::vector<std::uint32_t> binStart;
  std::vector<Near> binItems;
  std::vector<std::pair<Near, std::pair<int, int>>> spans;  // scratch: item, first and last bin

  // Where a direction lies on the arc, from 0 at its start; above arcSpan when off it.
  float OnArc(float diamond) const {
    float rel = diamond - arcLo;
    if (rel < 0.f) rel += 4.f;
    return rel;
  }
  int Bin(float onArc) const {
    return std::clamp(static_cast<int>(onArc * (static_cast<float>(kBins) / arcSpan)), 0, kBins - 1);
  }
};

constexpr float kMinCell = 0.25f;
constexpr float kCellScale = 1.0f;  // cell side over the mean spacing of the statics
constexpr int kMaxCellsPerAxis = 256;

}  // namespace

struct Physics::Impl {
  World& world;
  std::vector<Entry> entries;
  std::vector<Tag> tags;       // one per entry
  std::vector<LiveRef> live;   // Live entries, in join order
  Grid grid;
  std::vector<Pair> pairs;     // the trigger pairs of the last step, sorted
  std::uint64_t nextSequence = 1;
  std::uint32_t stamp = 0;
  // Counts changes to the lists a ray fan holds places in: builds (entry indices change) and
  // statics joining the live list.
  std::uint64_t generation = 0;
  bool dirty = true;
  bool broadPhase = true;

  // Scratch lists, kept to save allocations.
  std::vector<std::uint32_t> found;
  std::vector<Shape> liveShapes;
  std::vector<Shape> obstacles;
  std::vector<Pair> nextPairs;

  explicit Impl(World& w) : world(w) {}

  void EnsureBuilt() {
    if (dirty) Rebuild();
  }

  // The layers of the statics in the grid as they stand (a static that left since may still
  // count): a query whose mask misses them all need not look at the grid.
  std::uint32_t staticLayers = 0;
  std::uint64_t staticLayersAt = ~std::uint64_t{0};  // world.layerChanges() when counted
  bool StaticsOnMask(std::uint32_t mask) {
    if (staticLayersAt != world.layerChanges()) {
      staticLayers = 0;
      for (std::uint32_t i : grid.members)
        if (tags[i].place == Place::Grid && entries[i].collider)
          staticLayers |= 1u << entries[i].collider->gameObject().layer();
      staticLayersAt = world.layerChanges();
    }
    return (mask & staticLayers) != 0;
  }

  std::uint32_t NextStamp() {
    if (++stamp == 0) {
      for (Tag& t : tags) t.stamp = 0;
      stamp = 1;
    }
    return stamp;
  }

  // A Live entry's shape as it stands now.
  const Shape& LiveShape(LiveRef& r) const {
    shapes::ShapeKey key;
    const Collider& c = *entries[r.index].collider;
    c.ComputeKey(key);
    if (!(key == r.key)) {
      c.ComputeShape(r.shape);
      r.key = key;
    }
    return r.shape;
  }

  // A Live entry that takes part and passes the mask and trigger choice.
  bool LivePasses(const LiveRef& r, std::uint32_t mask, QueryTriggers triggers) const {
    if (!r.object || !((mask >> r.object->layer()) & 1u)) return false;
    const Collider& c = *entries[r.index].collider;
    if (triggers == QueryTriggers::Ignore && c.actsAsTrigger()) return false;
    return TakesPart(c);
  }

  void Rebuild() {
    dirty = false;
    ++generation;
    staticLayersAt = ~std::uint64_t{0};
    std::size_t w = 0;
    for (std::size_t r = 0; r < entries.size(); ++r) {
      if (!entries[r].collider) continue;
      if (w != r) entries[w] = entries[r];
      entries[w].collider->slot_ = static_cast<int>(w);
      ++w;
    }
    entries.resize(w);
    tags.assign(w, Tag{});
    live.clear();
    grid = Grid{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Entry& e = entries[i];
      const auto index = static_cast<std::uint32_t>(i);
      e.body = e.collider->attachedBody();
      if (e.body) {
        tags[i].place = Place::Live;
        LiveRef& r = live.emplace_back();
        r.object = &e.collider->gameObject();
        r.index = index;
      } else if (TakesPart(*e.collider)) {
        tags[i].place = Place::Grid;
        e.collider->ComputeShape(e.shape);
        e.collider->ComputeKey(e.key);
        grid.members.push_back(index);
        if (e.shape.kind != shapes::Kind::None) grid.shaped.push_back({e.shape.bounds, index});
      }
    }
    BuildCells();
  }

  void BuildCells() {
    Grid& g = grid;
    if (g.shaped.empty()) return;
    float minX = g.shaped[0].bounds.min.x, minZ = g.shaped[0].bounds.min.z;
    float maxX = g.shaped[0].bounds.max.x, maxZ = g.shaped[0].bounds.max.z;
    for (const Item& it : g.shaped) {
      minX = std::min(minX, it.bounds.min.x), minZ = std::min(minZ, it.bounds.min.z);
      maxX = std::max(maxX, it.bounds.max.x), maxZ = std::max(maxZ, it.bounds.max.z);
    }
    const float spanX = maxX - minX, spanZ = maxZ - minZ;
    float cell = kCellScale * std::sqrt(std::max(spanX * spanZ, 1e-6f) / static_cast<float>(g.shaped.size()));
    cell = std::max({cell, kMinCell, spanX / kMaxCellsPerAxis, spanZ / kMaxCellsPerAxis});
    if (!std::isfinite(cell) || !std::isfinite(spanX) || !std::isfinite(spanZ)) {
      g.large = g.shaped;  // coordinates too far apart for cells
      return;
    }
    g.minX = minX, g.minZ = minZ, g.maxX = maxX, g.maxZ = maxZ;
    g.cell = cell;
    g.invCell = 1.f / cell;
    g.nx = std::clamp(static_cast<int>(std::ceil(spanX * g.invCell)), 1, kMaxCellsPerAxis);
    g.nz = std::clamp(static_cast<int>(std::ceil(spanZ * g.invCell)), 1, kMaxCellsPerAxis);
    const std::size_t cellCount = static_cast<std::size_t>(g.nx) * g.nz;
    // One that covers a quarter of the cells is cheaper to test once per query.
    const std::size_t largeCells = std::max<std::size_t>(16, cellCount / 4);
    g.start.assign(cellCount + 1, 0);
    std::vector<Item> inCells;
    for (const Item& it : g.shaped) {
      const Aabb& b = it.bounds;
      const int x0 = g.CellX(b.min.x), x1 = g.CellX(b.max.x), z0 = g.CellZ(b.min.z), z1 = g.CellZ(b.max.z);
      const std::size_t covered = static_cast<std::size_t>(x1 - x0 + 1) * (z1 - z0 + 1);
      if (covered > largeCells && cellCount > 1) {
        g.large.push_back(it);
        continue;
      }
      inCells.push_back(it);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) ++g.start[static_cast<std::size_t>(z) * g.nx + x + 1];
    }
    for (std::size_t c = 0; c < cellCount; ++c) g.start[c + 1] += g.start[c];
    g.items.resize(g.start[cellCount]);
    std::vector<std::uint32_t> fill(g.start.begin(), g.start.end() - 1);
    for (const Item& it : inCells) {
      const Aabb& b = it.bounds;
      const int x0 = g.CellX(b.min.x), x1 = g.CellX(b.max.x), z0 = g.CellZ(b.min.z), z1 = g.CellZ(b.max.z);
      for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) g.items[fill[static_cast<std::size_t>(z) * g.nx + x]++] = it;
    }
  }

  void Promote(std::uint32_t index) {
    ++generation;
    tags[index].place = Place::Live;
    LiveRef r;
    r.object = &entries[index].collider->gameObject();
    r.index = index;
    live.insert(std::upper_bound(live.begin(), live.end(), r,
                                 [](const LiveRef& a, const LiveRef& b) { return a.index < b.index; }),
                r);
  }

  // A Grid entry that code moved, turned or resized since the build is tested where it
  // stands from now on.
  void CheckStatic(std::uint32_t i) {
    Entry& e = entries[i];
    shapes::ShapeKey key;
    e.collider->ComputeKey(key);
    if (key == e.key) return;
    Shape now;
    e.collider->ComputeShape(now);
    if (now == e.shape) e.key = key;  // placed differently, to the same effect
    else Promote(i);
  }

  void SyncStatics() {
    for (std::uint32_t i : grid.members)
      if (tags[i].place == Place::Grid && TakesPart(*entries[i].collider)) CheckStatic(i);
  }

  // Calls f(index, entry) once for each Grid entry whose bounds touch `box`.
  template <class F>
  void ForEachStatic(const Aabb& box, F&& f) {
    const std::uint32_t s = NextStamp();
    auto visit = [&](const Item& it) {
      if (!shapes::Overlaps(it.bounds, box)) return;
      Tag& tag = tags[it.index];
      if (tag.stamp == s) return;
      tag.stamp = s;
      if (tag.place != Place::Grid) return;
      f(it.index, entries[it.index]);
    };
    if (!broadPhase) {
      for (const Item& it : grid.shaped) visit(it);
      return;
    }
    for (const Item& it : grid.large) visit(it);
    const Grid& g = grid;
    if (!g.hasCells() || box.max.x < g.minX || box.min.x > g.maxX || box.max.z < g.minZ || box.min.z > g.maxZ)
      return;
    const int x0 = g.CellX(box.min.x), x1 = g.CellX(box.max.x), z0 = g.CellZ(box.min.z), z1 = g.CellZ(box.max.z);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) {
        const std::size_t c = static_cast<std::size_t>(z) * g.nx + x;
        for (std::uint32_t k = g.start[c]; k < g.start[c + 1]; ++k) visit(g.items[k]);
      }
  }

  // ---- Raycast ----

  struct RayBest {
    float distance;
    Vec3 normal{0.f};
    std::uint64_t sequence = ~std::uint64_t{0};
    Collider* collider = nullptr;
    const Aabb* faceBox = nullptr;  // set when the normal is still to be found from a box's faces
  };

  struct RayQuery {
    Vec3 o, d, inv;
    std::uint32_t mask;
    QueryTriggers triggers;
    std::uint32_t stamp;
  };

  static bool Better(float t, const Entry& e, const RayBest& best) {
    return t < best.distance || (t == best.distance && e.sequence < best.sequence);
  }

  static void RayTest(const Entry& e, const Shape& s, const RayQuery& q, RayBest& best) {
    float t;
    Vec3 n;
    if (!shapes::RayShape(s, q.o, q.d, best.distance, t, n) || !Better(t, e, best)) return;
    best.distance = t;
    best.normal = n;
    best.sequence = e.sequence;
    best.collider = e.collider;
    best.faceBox = nullptr;
  }

  void RayStatic(const Item& it, const RayQuery& q, RayBest& best) {
    float tNear, tFar;
    if (!RaySlabs(it.bounds, q.o, q.inv, tNear, tFar) || tNear > best.distance) return;
    Tag& tag = tags[it.index];
    if (tag.stamp == q.stamp) return;
    tag.stamp = q.stamp;
    if (tag.place != Place::Grid) return;
    const Entry& e = entries[it.index];
    if (!Passes(*e.collider, q.mask, q.triggers)) return;
    if (e.shape.axisAligned) {
      // The bounds are the box: the slab test is the whole test.
      if (tNear < 0.f || !Better(tNear, e, best)) return;
      best.distance = tNear;
      best.sequence = e.sequence;
      best.collider = e.collider;
      best.faceBox = &e.shape.bounds;
      return;
    }
    RayTest(e, e.shape, q, best);
  }

  bool Raycast(Vec3 o, Vec3 d, float maxDistance, std::uint32_t mask, QueryTriggers triggers, RaycastHit* hit) {
    if (!shapes::Finite(o) || !shapes::Finite(d) || !(maxDistance > 0.f)) return false;
    const float len = glm::length(d);
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    d /= len;
    EnsureBuilt();
    RayBest best{maxDistance};
    const RayQuery q{o, d, Vec3(1.f / d.x, 1.f / d.y, 1.f / d.z), mask, triggers, NextStamp()};
    for (LiveRef& r : live)
      if (LivePasses(r, mask, triggers)) RayTest(entries[r.index], LiveShape(r), q, best);
    if (!broadPhase) {
      for (const Item& it : grid.shaped) RayStatic(it, q, best);
    } else if (StaticsOnMask(mask)) {
      for (const Item& it : grid.large) RayStatic(it, q, best);
      if (grid.hasCells()) RayCells(q, best);
    }
    return Answer(best, o, d, hit);
  }

  // A query's answer from its best hit, along the unit direction `d` from `o`.
  static bool Answer(const RayBest& best, Vec3 o, Vec3 d, RaycastHit* hit) {
    if (!best.collider) return false;
    if (hit) {
      hit->distance = best.distance;
      hit->point = o + best.distance * d;
      hit->normal = best.faceBox ? FaceNormal(*best.faceBox, hit->point) : best.normal;
      hit->collider = best.collider;
    }
    return true;
  }

  // Walks the cells under the ray in order and stops once the best hit lies before the
  // current cell's far side.
  void RayCells(const RayQuery& q, RayBest& best) {
    const Grid& g = grid;
    const Vec3 o = q.o, d = q.d;
    float t0 = 0.f, t1 = best.distance;
    auto clip = [&](float origin, float dir, float inv, float lo, float hi) {
      if (dir == 0.f) return origin >= lo && origin <= hi;
      float ta = (lo - origin) * inv, tb = (hi - origin) * inv;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      return t0 <= t1;
    };
    if (!clip(o.x, d.x, q.inv.x, g.minX, g.maxX) || !clip(o.z, d.z, q.inv.z, g.minZ, g.maxZ)) return;
    const Vec3 p = o + t0 * d;
    int ix = g.CellX(p.x), iz = g.CellZ(p.z);
    const int stepX = d.x > 0.f ? 1 : (d.x < 0.f ? -1 : 0);
    const int stepZ = d.z > 0.f ? 1 : (d.z < 0.f ? -1 : 0);
    const float inf = Physics::kInfinity;
    const float deltaX = stepX ? g.cell * std::fabs(q.inv.x) : inf;
    const float deltaZ = stepZ ? g.cell * std::fabs(q.inv.z) : inf;
    float nextX = stepX ? (g.minX + (ix + (stepX > 0 ? 1 : 0)) * g.cell - o.x) * q.inv.x : inf;
    float nextZ = stepZ ? (g.minZ + (iz + (stepZ > 0 ? 1 : 0)) * g.cell - o.z) * q.inv.z : inf;
    for (int guard = g.nx + g.nz + 2; guard > 0; --guard) {
      const std::size_t c = static_cast<std::size_t>(iz) * g.nx + ix;
      for (std::uint32_t k = g.start[c]; k < g.start[c + 1]; ++k) RayStatic(g.items[k], q, best);
      const float exit = std::min(nextX, nextZ);
      if (best.distance <= exit || exit > t1) return;
      if (nextX < nextZ) {
        ix += stepX;
        nextX += deltaX;
        if (ix < 0 || ix >= g.nx) return;
      } else {
        iz += stepZ;
        nextZ += deltaZ;
        if (iz < 0 || iz >= g.nz) return;
      }
    }
  }

  // ---- Ray fan ----

  void AimFan(FanLists& f) {
    EnsureBuilt();
    f.generation = generation;
    f.aimed = broadPhase;
    f.live.clear();
    f.always.clear();
    f.spans.clear();
    if (!f.aimed) return;
    for (std::uint32_t k = 0; k < live.size(); ++k)
      if (LivePasses(live[k], f.mask, f.triggers)) f.live.push_back(k);
    // Slack, in the units of DiamondAngle and of distance, so that rounding never leaves out
    // a collider a ray grazes.
    constexpr float kArcSlack = 1e-3f, kInsideSlack = 1e-3f;
    const Vec3 o = f.origin;
    const bool whole = f.arcSpan >= 4.f;
    // The statics the arc's sector can reach: within its bounds (the origin, both ends of the
    // arc and every axis direction on it, at full reach).
    Aabb around{o - Vec3(f.maxDistance), o + Vec3(f.maxDistance)};
    if (!whole) {
      const float r = f.maxDistance;
      Vec3 lo = o, hi = o;
      auto take = [&](Vec3 p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
      take(o + r * f.arcEnds[0]);
      take(o + r * f.arcEnds[1]);
      const Vec3 axes[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};  // DiamondAngle 0, 1, 2, 3
      for (int k = 0; k < 4; ++k)
        if (f.OnArc(static_cast<float>(k)) <= f.arcSpan) take(o + r * axes[k]);
      around = Aabb{Vec3(lo.x, o.y - r, lo.z) - Vec3(kInsideSlack), Vec3(hi.x, o.y + r, hi.z) + Vec3(kInsideSlack)};
    }
    if (StaticsOnMask(f.mask)) ForEachStatic(around, [&](std::uint32_t i, Entry& e) {
      if (!Passes(*e.collider, f.mask, f.triggers)) return;
      const Item it{e.shape.bounds, i};
      // The footprint on the ground: the bounds, or for a box turned about the vertical
      // alone, the box's own rectangle (much smaller than the bounds of a thin wall set
      // aslant), with its centre, axes and half sizes.
      const Shape& sh = e.shape;
      Vec3 centre = 0.5f * (it.bounds.min + it.bounds.max), axisU(1, 0, 0), axisV(0, 0, 1);
      float halfU = 0.5f * (it.bounds.max.x - it.bounds.min.x), halfV = 0.5f * (it.bounds.max.z - it.bounds.min.z);
      if (sh.kind == shapes::Kind::Box && !sh.axisAligned && std::fabs(sh.rotation.x) < 1e-6f &&
          std::fabs(sh.rotation.z) < 1e-6f) {
        centre = sh.center;
        axisU = sh.rotation * Vec3(1, 0, 0);
        axisV = sh.rotation * Vec3(0, 0, 1);
        halfU = sh.half.x;
        halfV = sh.half.z;
      }
      const Vec3 rel = o - centre;
      const float u = glm::dot(rel, axisU), v = glm::dot(rel, axisV);
      if (std::fabs(u) <= halfU + kInsideSlack && std::fabs(v) <= halfV + kInsideSlack) {
        f.always.push_back(it);
        return;
      }
      // Outside the footprint, its directions form one arc of less than half a turn,
      // spanned by its corners: measured from the first corner, the others lie within 2.
      float cx[4], cz[4];
      for (int k = 0; k < 4; ++k) {
        const Vec3 corner = centre + (k & 1 ? halfU : -halfU) * axisU + (k & 2 ? halfV : -halfV) * axisV;
        cx[k] = corner.x;
        cz[k] = corner.z;
      }
      const float first = DiamondAngle(cx[0] - o.x, cz[0] - o.z);
      float lo = 0.f, hi = 0.f;
      for (int k = 1; k < 4; ++k) {
        float rel = DiamondAngle(cx[k] - o.x, cz[k] - o.z) - first;
        if (rel > 2.f) rel -= 4.f;
        if (rel < -2.f) rel += 4.f;
        lo = std::min(lo, rel);
        hi = std::max(hi, rel);
      }
      // Along a level ray, a hit lies at least as far as the footprint's nearest point.
      const float du = std::max(std::fabs(u) - halfU, 0.f), dv = std::max(std::fabs(v) - halfV, 0.f);
      const float near = std::sqrt(du * du + dv * dv) * (1.f - 1e-5f) - kInsideSlack;
      // The box's directions on the fan's arc: from `start` over `length`, and again one turn
      // earlier for a box that reaches over the arc's start.
      float from0 = first + lo - kArcSlack;  // in (-2.001, 4)
      if (from0 < 0.f) from0 += 4.f;
      const float start = f.OnArc(from0);
      const float length = hi - lo + 2.f * kArcSlack;
      for (float from : {start, start - 4.f}) {
        const float to = from + length;
        if (to < 0.f || from > f.arcSpan) continue;
        f.spans.push_back({{it, near}, {f.Bin(std::max(from, 0.f)), f.Bin(std::min(to, f.arcSpan))}});
      }
    });
    // Nearest first in every bin: placing keeps this order.
    std::stable_sort(f.spans.begin(), f.spans.end(),
                     [](const auto& x, const auto& y) { return x.first.near < y.first.near; });
    // Two passes over the spans: count per bin, then place.
    f.binStart.assign(FanLists::kBins + 1, 0);
    for (const auto& [it, bins] : f.spans)
      for (int b = bins.first; b <= bins.second; ++b) ++f.binStart[b + 1];
    for (int b = 0; b < FanLists::kBins; ++b) f.binStart[b + 1] += f.binStart[b];
    f.binItems.resize(f.binStart[FanLists::kBins]);
    std::vector<std::uint32_t>& fill = found;
    fill.assign(f.binStart.begin(), f.binStart.end() - 1);
    for (const auto& [it, bins] : f.spans)
      for (int b = bins.first; b <= bins.second; ++b) f.binItems[fill[b]++] = it;
  }

  // Raycast, with the statics taken from the fan's bin instead of the grid; nullopt when the
  // fan cannot answer this ray.
  std::optional<bool> FanRaycast(const FanLists& f, Vec3 d, RaycastHit* hit, float* distance = nullptr) {
    if (!f.aimed || dirty || f.generation != generation || d.y != 0.f) return std::nullopt;
    const float onArc = f.OnArc(DiamondAngle(d.x, d.z));
    if (onArc > f.arcSpan) return std::nullopt;
    const Vec3 o = f.origin;
    if (!shapes::Finite(o) || !shapes::Finite(d) || !(f.maxDistance > 0.f)) return false;
    const float len = glm::length(d);
    if (!(len > 1e-12f) || !std::isfinite(len)) return false;
    d /= len;
    RayBest best{f.maxDistance};
    const RayQuery q{o, d, Vec3(1.f / d.x, 1.f / d.y, 1.f / d.z), f.mask, f.triggers, NextStamp()};
    for (std::uint32_t k : f.live)
      if (LiveRef& r = live[k]; LivePasses(r, f.mask, f.triggers)) RayTest(entries[r.index], LiveShape(r), q, best);
    for (const Item& it : f.always) RayStatic(it, q, best);
    const int bin = f.Bin(onArc);
    for (std::uint32_t k = f.binStart[bin]; k < f.binStart[bin + 1]; ++k) {
      const FanLists::Near& n = f.binItems[k];
      if (n.near > best.distance) break;  // this one and all after it lie beyond the best hit
      RayStatic(n.item, q, best);
    }
    if (best.collider && distance) *distance = best.distance;
    return Answer(best, o, d, hit);
  }

  // ---- Overlap ----

  void OverlapSphere(Vec3 c, float radius, std::uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& out) {
    out.clear();
    if (!shapes::Finite(c) || !std::isfinite(radius) || radius < 0.f) return;
    EnsureBuilt();
    Shape query;
    query.kind = shapes::Kind::Round;
    query.a = query.b = query.center = c;
    query.radius = radius;
    query.bounds = Aabb{c - Vec3(radius), c + Vec3(radius)};
    found.clear();
    if (!broadPhase || StaticsOnMask(mask))
      ForEachStatic(query.bounds, [&](std::uint32_t i, Entry& e) {
        if (Passes(*e.collider, mask, triggers) && shapes::ShapesOverlap(query, e.shape)) found.push_back(i);
      });
    for (LiveRef& r : live)
      if (LivePasses(r, mask, triggers) && shapes::ShapesOverlap(query, LiveShape(r))) found.push_back(r.index);
    std::sort(found.begin(), found.end());
    for (std::uint32_t i : found) out.push_back(entries[i].collider);
  }

  // ---- Triggers ----

  void AddPair(const Entry& x, const Entry& y) {
    Pair p;
    if (x.sequence < y.sequence) p = Pair{x.sequence, y.sequence, x.collider, y.collider};
    else p = Pair{y.sequence, x.sequence, y.collider, x.collider};
    nextPairs.push_back(p);
  }

  void FindPairs() {
    nextPairs.clear();
    liveShapes.resize(live.size());
    for (std::size_t k = 0; k < live.size(); ++k) {
      const Entry& e = entries[live[k].index];
      if (live[k].object && TakesPart(*e.collider)) liveShapes[k] = LiveShape(live[k]);
      else liveShapes[k] = Shape{};
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
      const Entry& e = entries[live[k].index];
      const Shape& s = liveShapes[k];
      if (!e.body || s.kind == shapes::Kind::None) continue;
      const bool trig = e.collider->actsAsTrigger();
      ForEachStatic(s.bounds, [&](std::uint32_t, Entry& other) {
        if (!TakesPart(*other.collider) || !(trig || other.collider->actsAsTrigger())) return;
        if (shapes::ShapesOverlap(s, other.shape)) AddPair(e, other);
      });
      for (std::size_t j = 0; j < live.size(); ++j) {
        if (j == k) continue;
        const Entry& other = entries[live[j].index];
        if (other.body && j < k) continue;  // that pair was looked at from the other side
        if (liveShapes[j].kind == shapes::Kind::None || other.body == e.body) continue;
        if (!(trig || other.collider->actsAsTrigger())) continue;
        if (shapes::ShapesOverlap(s, liveShapes[j])) AddPair(e, other);
      }
    }
    std::sort(nextPairs.begin(), nextPairs.end());
  }

  static void NotifyObject(GameObject& object, Collider& other, Contact contact) {
    // Index loop: a callback may add components.
    for (std::size_t i = 0; i < object.components().size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(object.components()[i].get());
      if (!b || !b->isActiveAndEnabled()) continue;
      World::Guarded(
          [&] {
            switch (contact) {
              case Contact::Enter: b->OnTriggerEnter(other); break;
              case Contact::Stay: b->OnTriggerStay(other); break;
              case Contact::Exit: b->OnTriggerExit(other); break;
            }
          },
          [&] {
            const char* what = contact == Contact::Enter ? "OnTriggerEnter" : contact == Contact::Stay ? "OnTriggerStay" : "OnTriggerExit";
            return std::string(what) + " of " + b->typeName() + " on '" + b->name() + "'";
          });
    }
  }

  static void Notify(Collider& self, Collider& other, Contact contact) {
    NotifyObject(self.gameObject(), other, contact);
    GameObject* body = self.attachedBody();
    if (body && body != &self.gameObject() && !body->isDestroying()) NotifyObject(*body, other, contact);
  }

  // A pair that exists this step: each side hears Enter the first time, Stay after that,
  // the trigger's side first. A side that missed its Enter (a callback hid it for a moment)
  // gets it late, so Stay and Exit always follow an Enter.
  static void Touch(Pair& p) {
    const bool aFirst = p.a->actsAsTrigger() || !p.b->actsAsTrigger();
    Collider* sides[2] = {aFirst ? p.a : p.b, aFirst ? p.b : p.a};
    bool* heard[2] = {aFirst ? &p.heardA : &p.heardB, aFirst ? &p.heardB : &p.heardA};
    for (int k = 0; k < 2; ++k) {
      Collider& self = *sides[k];
      Collider& other = *sides[1 - k];
      if (!TakesPart(self) || !TakesPart(other)) return;
      const bool entered = *heard[k];
      *heard[k] = true;
      Notify(self, other, entered ? Contact::Stay : Contact::Enter);
    }
  }

  // A pair that ended: Exit to each side that heard its Enter and still takes part.
  static void End(const Pair& p) {
    const bool aFirst = p.a->actsAsTrigger() || !p.b->actsAsTrigger();
    Collider& first = aFirst ? *p.a : *p.b;
    Collider& second = aFirst ? *p.b : *p.a;
    const bool firstHeard = aFirst ? p.heardA : p.heardB;
    const bool secondHeard = aFirst ? p.heardB : p.heardA;
    if (firstHeard && TakesPart(first)) Notify(first, second, Contact::Exit);
    if (secondHeard && TakesPart(second)) Notify(second, first, Contact::Exit);
  }

  void Step() {
    EnsureBuilt();
    SyncStatics();
    FindPairs();
    // Pairs carry colliders, not indices: callbacks may add colliders or rebuild, but
    // nothing is destroyed before the end of the frame.
    std::vector<Pair> previous = std::move(pairs);
    pairs = nextPairs;
    std::vector<Pair> exits;
    std::size_t i = 0;
    for (Pair& p : pairs) {
      while (i < previous.size() && previous[i] < p) exits.push_back(previous[i++]);
      if (i < previous.size() && previous[i].SameAs(p)) {
        p.heardA = previous[i].heardA;
        p.heardB = previous[i].heardB;
        ++i;
      }
    }
    while (i < previous.size()) exits.push_back(previous[i++]);
    for (const Pair& p : exits) End(p);
    for (Pair& p : pairs) Touch(p);
  }

  // ---- Registry ----

  void Join(Collider& c) {
    if (c.slot_ >= 0) return;
    Entry e;
    e.collider = &c;
    e.sequence = nextSequence++;
    entries.push_back(e);
    tags.push_back(Tag{});
    c.slot_ = static_cast<int>(entries.size() - 1);
    dirty = true;
  }

  void Shown(Collider& c) {
    const auto index = static_cast<std::uint32_t>(c.slot_);
    if (tags[index].place == Place::Dormant) {
      dirty = true;
    } else if (tags[index].place == Place::Grid) {
      CheckStatic(index);
    }
  }

  void Left(Collider& c) {
    if (c.slot_ < 0) return;
    const auto index = static_cast<std::uint32_t>(c.slot_);
    entries[index].collider = nullptr;
    tags[index].place = Place::Dormant;
    for (LiveRef& r : live)
      if (r.index == index) r.object = nullptr;
    const std::uint64_t key = entries[index].sequence;
    c.slot_ = -1;
    if (c.kind_ == Collider::Kind::Controller) dirty = true;  // colliders below it lose their body
    std::vector<Pair> ended;
    std::erase_if(pairs, [&](const Pair& p) {
      if (p.keyA != key && p.keyB != key) return false;
      ended.push_back(p);
      return true;
    });
    if (world.tearingDown()) return;
    for (const Pair& p : ended) {
      const bool otherIsB = p.keyA == key;
      Collider& other = otherIsB ? *p.b : *p.a;
      if ((otherIsB ? p.heardB : p.heardA) && TakesPart(other)) Notify(other, c, Contact::Exit);
    }
  }

  // ---- Character controller ----

  CollisionFlags Move(CharacterController& cc, Vec3 motion) {
    if (!TakesPart(cc) || !shapes::Finite(motion)) return CollisionFlags::None;
    EnsureBuilt();
    Transform& t = cc.transform();
    Shape self;
    cc.ComputeShape(self);
    if (self.kind == shapes::Kind::None) {
      t.setPosition(t.position() + motion);
      cc.flags_ = CollisionFlags::None;
      return cc.flags_;
    }
    const float skin = std::isfinite(cc.skinWidth) ? std::max(0.f, cc.skinWidth) : 0.f;
    Aabb sweep = Union(self.bounds, Aabb{self.bounds.min + motion, self.bounds.max + motion});
    sweep.min -= Vec3(skin + 1e-3f);
    sweep.max += Vec3(skin + 1e-3f);
    GameObject* ownBody = &cc.gameObject();

    obstacles.clear();
    ForEachStatic(sweep, [&](std::uint32_t, Entry& e) {
      if (Passes(*e.collider, kAllLayers, QueryTriggers::Ignore)) obstacles.push_back(e.shape);
    });
    for (LiveRef& r : live) {
      if (entries[r.index].body == ownBody || !LivePasses(r, kAllLayers, QueryTriggers::Ignore)) continue;
      const Shape& s = LiveShape(r);
      if (s.kind != shapes::Kind::None && shapes::Overlaps(s.bounds, sweep)) obstacles.push_back(s);
    }

    const float length = glm::length(motion);
    const int steps = static_cast<int>(std::clamp(std::ceil(length / (0.5f * self.radius)), 1.f, 256.f));
    const Vec3 step = motion / static_cast<float>(steps);
    Vec3 offset(0.f);
    Shape at = self;  // the capsule at `offset`
    auto moveTo = [&](Vec3 newOffset) {
      at = shapes::Translated(self, newOffset);
      offset = newOffset;
    };
    // Only obstacles whose bounds come within the skin can touch.
    auto near = [&](const Shape& o) {
      const Vec3 reach(skin + 1e-3f);
      return shapes::Overlaps(Aabb{at.bounds.min - reach, at.bounds.max + reach}, o.bounds);
    };
    CollisionFlags flags = CollisionFlags::None;
    for (int k = 0; k < steps; ++k) {
      moveTo(offset + step);
      for (int pass = 0; pass < 4; ++pass) {
        bool pushed = false;
        for (const Shape& o : obstacles) {
          if (!near(o)) continue;
          const shapes::Separation sep = shapes::Separate(at, o);
          if (sep.gap < -1e-5f) {
            moveTo(offset + sep.normal * -sep.gap);
            flags = flags | Classify(sep.normal);
            pushed = true;
          }
        }
        if (!pushed) break;
      }
    }
    for (const Shape& o : obstacles) {
      if (!near(o)) continue;
      const shapes::Separation sep = shapes::Separate(at, o);
      if (sep.gap < skin + 1e-5f) flags = flags | Classify(sep.normal);
    }
    t.setPosition(t.position() + offset);
    cc.flags_ = flags;
    return flags;
  }
};

Physics::Physics(World& world) : impl_(std::make_unique<Impl>(world)) {}
Physics::~Physics() = default;

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask, RaycastHit* hit,
                      QueryTriggers triggers) {
  return impl_->Raycast(origin, direction, maxDistance, layerMask, triggers, hit);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask,
                                              QueryTriggers triggers) {
  std::vector<Collider*> out;
  impl_->OverlapSphere(centre, radius, layerMask, triggers, out);
  return out;
}

void Physics::OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& results,
                            QueryTriggers triggers) {
  impl_->OverlapSphere(centre, radius, layerMask, triggers, results);
}

void Physics::RebuildStatics() { impl_->Rebuild(); }

struct RayFan::Lists : FanLists {};

RayFan::RayFan() : lists_(std::make_unique<Lists>()) {}
RayFan::~RayFan() = default;

void RayFan::Aim(Physics& physics, Vec3 origin, float maxDistance, std::uint32_t layerMask, QueryTriggers triggers) {
  AimArc(physics, origin, maxDistance, Vec3(1.f, 0.f, 0.f), 180.f, layerMask, triggers);
}

void RayFan::AimArc(Physics& physics, Vec3 origin, float maxDistance, Vec3 towards, float halfAngleDegrees,
                    std::uint32_t layerMask, QueryTriggers triggers) {
  physics_ = &physics;
  Lists& f = *lists_;
  f.origin = origin;
  f.maxDistance = maxDistance;
  f.mask = layerMask;
  f.triggers = triggers;
  f.arcLo = 0.f;
  f.arcSpan = 4.f;
  const float centre = std::atan2(towards.z, towards.x);
  const float half = glm::radians(halfAngleDegrees);
  if (half > 0.f && half < glm::radians(175.f) && std::isfinite(centre) && (towards.x != 0.f || towards.z != 0.f)) {
    // A little wider than asked, so that rays on its very ends are still on it.
    constexpr float kEndSlack = 1e-3f;  // DiamondAngle units
    f.arcEnds[0] = Vec3(std::cos(centre - half), 0.f, std::sin(centre - half));
    f.arcEnds[1] = Vec3(std::cos(centre + half), 0.f, std::sin(centre + half));
    f.arcLo = DiamondAngle(f.arcEnds[0].x, f.arcEnds[0].z) - kEndSlack;
    if (f.arcLo < 0.f) f.arcLo += 4.f;
    f.arcSpan = f.OnArc(DiamondAngle(f.arcEnds[1].x, f.arcEnds[1].z)) + kEndSlack;
    // The ends were pushed out: the sector's bounds must cover them too.
    const float wider = half + 2e-3f;
    f.arcEnds[0] = Vec3(std::cos(centre - wider), 0.f, std::sin(centre - wider));
    f.arcEnds[1] = Vec3(std::cos(centre + wider), 0.f, std::sin(centre + wider));
  }
  physics.impl_->AimFan(f);
}

bool RayFan::Raycast(Vec3 direction, RaycastHit* hit) {
  if (!physics_) return false;
  if (std::optional<bool> answer = physics_->impl_->FanRaycast(*lists_, direction, hit)) return *answer;
  return physics_->Raycast(lists_->origin, direction, lists_->maxDistance, lists_->mask, hit, lists_->triggers);
}

bool RayFan::Raycast(Vec3 direction, float& distance) {
  if (!physics_) return false;
  if (std::optional<bool> answer = physics_->impl_->FanRaycast(*lists_, direction, nullptr, &distance))
    return *answer;
  RaycastHit hit;
  if (!physics_->Raycast(lists_->origin, direction, lists_->maxDistance, lists_->mask, &hit, lists_->triggers))
    return false;
  distance = hit.distance;
  return true;
}

void Physics::setBroadPhaseEnabled(bool enabled) { impl_->broadPhase = enabled; }
bool Physics::broadPhaseEnabled() const { return impl_->broadPhase; }

void Physics::OnPhysics() { impl_->Step(); }

void Physics::Join(Collider& collider) { impl_->Join(collider); }
void Physics::Shown(Collider& collider) { impl_->Shown(collider); }
void Physics::Left(Collider& collider) { impl_->Left(collider); }
void Physics::BodiesChanged() { impl_->dirty = true; }

CollisionFlags Physics::MoveController(CharacterController& controller, Vec3 motion) {
  return impl_->Move(controller, motion);
}

}  // namespace engine
