/*
 * Builds a walkable navigation mesh from turned boxes with Recast, and answers nearest-point and
 * random-point queries on it with Detour. Build makes footprints of the boxes, fills a height grid
 * with ground and then obstacles, trims it by the agent's size and converts the rest to polygons
 * in a single Detour tile. A failed step returns null through Fail, which logs the reason. The
 * queries share mesh_ and query_, which Build sets up before handing the mesh out, and select
 * polygons by the flag bits Build wrote. SamplePosition rests on FindNearest, while
 * RandomReachablePoint follows the tile's polygon links itself.
 */
#include "engine/nav/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/random/random.h"

namespace engine {
namespace {

constexpr unsigned char kWalkableArea = 0;  // Detour area id of "Walkable"
constexpr int kMaxGridCells = 2048;         // per side; keeps a mistaken layout from eating memory
constexpr int kMaxQueryNodes = 2048;
constexpr int kVertsPerPoly = 6;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A box footprint in the horizontal plane: centre, half sizes along its own axes, and the
// world directions of those axes.
struct Footprint {
  float cx, cz, hx, hz;
  float axX, axZ;  // local +x in world
  float azX, azZ;  // local +z in world
  float bottom, top;

  // Whether the point lies inside (used for ground, so walkable area never grows).
  bool Contains(float x, float z) const {
    // Projects the offset from the centre onto the box's own axes; a point exactly on the edge is
    // inside.
    float dx = x - cx, dz = z - cz;
    return std::abs(dx * axX + dz * axZ) <= hx && std::abs(dx * azX + dz * azZ) <= hz;
  }
  // Whether the axis-aligned square of half size s around (x, z) overlaps the footprint
  // (used for obstacles, so a wall thinner than a cell still blocks).
  bool Overlaps(float x, float z, float s) const {
    // Shrinks the test slightly, so a box that merely touches a cell's edge does not block that
    // cell.
    constexpr float eps = 1e-4f;
    float dx = x - cx, dz = z - cz;
    // Separating-axis test: first along the world axes, then along the box's own. The box's reach
    // on a world axis is the sum of both half sizes projected onto it: half sizes of 1 turned by
    // 45 degrees reach about 1.41.
    float rx = hx * std::abs(axX) + hz * std::abs(azX);
    float rz = hx * std::abs(axZ) + hz * std::abs(azZ);
    if (std::abs(dx) >= rx + s - eps || std::abs(dz) >= rz + s - eps) return false;
    float sa = s * (std::abs(axX) + std::abs(axZ));
    float sb = s * (std::abs(azX) + std::abs(azZ));
    return std::abs(dx * axX + dz * axZ) < hx + sa - eps && std::abs(dx * azX + dz * azZ) < hz + sb - eps;
  }
  void Extent(float& minX, float& maxX, float& minZ, float& maxZ) const {
    float rx = hx * std::abs(axX) + hz * std::abs(azX);
    float rz = hx * std::abs(axZ) + hz * std::abs(azZ);
    minX = cx - rx, maxX = cx + rx, minZ = cz - rz, maxZ = cz + rz;
  }
};

// Returns false and leaves out untouched for a non-finite box or one with no area seen from above.
// Negative sizes count as positive, and a height of zero is allowed, so ground may be a flat
// sheet.
bool MakeFootprint(const NavBox& box, Footprint& out) {
  if (!Finite(box.center) || !Finite(box.size) || !std::isfinite(box.yaw)) return false;
  Vec3 size = glm::abs(box.size);
  if (!(size.x > 0.f && size.y >= 0.f && size.z > 0.f)) return false;
  float r = glm::radians(box.yaw);
  float c = std::cos(r), s = std::sin(r);
  // A turn of `yaw` about +y takes local +x to (cos, 0, -sin) and local +z to (sin, 0, cos).
  out = Footprint{box.center.x, box.center.z, size.x * 0.5f, size.z * 0.5f, c, -s, s, c,
                  box.center.y - size.y * 0.5f, box.center.y + size.y * 0.5f};
  return true;
}

// Owns Recast's intermediate results, so each early return in Build frees whatever was allocated
// so far. The rcFree functions accept null.
struct RecastBuffers {
  rcHeightfield* hf = nullptr;
  rcCompactHeightfield* chf = nullptr;
  rcContourSet* cset = nullptr;
  rcPolyMesh* pmesh = nullptr;
  rcPolyMeshDetail* dmesh = nullptr;
  ~RecastBuffers() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

dtQueryFilter FilterFor(int areaMask) {
  dtQueryFilter filter;
  // Detour keeps polygon flags in 16 bits, so higher mask bits are cut off. A polygon passes when
  // it shares at least one bit with the mask.
  filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  filter.setExcludeFlags(0);
  return filter;
}

std::shared_ptr<NavMesh> Fail(std::string* error, const std::string& reason) {
  Log::Warning("navigation mesh not built: " + reason);
  if (error) *error = reason;
  return nullptr;
}

}  // namespace

// Returns a mask of areas, not an area number. An unknown name gives 0, which the queries refuse.
int NavAreas::GetAreaFromName(std::string_view name) {
  if (name == "Everything") return AllAreas;
  if (name == "Nothing") return 0;
  if (name == "Walkable") return WalkableMask;
  Log::Warning("unknown navigation area '" + std::string(name) + "'");
  return 0;
}

NavMesh::~NavMesh() {
  // The query points into the mesh, so it is freed first.
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
}

int NavMesh::polygonCount() const {
  // The const pointer selects Detour's public getTile; the non-const overload is private.
  const dtNavMesh* m = mesh_;
  const dtMeshTile* tile = m->getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

std::shared_ptr<NavMesh> NavMesh::Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error) {
  const NavBuildSettings& s = settings;
  // The negated comparisons also refuse NaN, and the sum is finite only if no setting is infinite.
  if (!(s.cellSize > 0.f && s.cellHeight > 0.f && s.agentHeight > 0.f && s.agentRadius >= 0.f &&
        s.agentMaxClimb >= 0.f) ||
      !std::isfinite(s.cellSize + s.cellHeight + s.agentHeight + s.agentRadius + s.agentMaxClimb))
    return Fail(error, "invalid build settings");

  std::vector<Footprint> ground, obstacles;
  for (const NavBox& b : geometry.ground) {
    Footprint f;
    // A box that makes no footprint is skipped without an error; the build fails only if no ground
    // is left.
    if (MakeFootprint(b, f)) ground.push_back(f);
  }
  for (const NavBox& b : geometry.obstacles) {
    Footprint f;
    if (MakeFootprint(b, f) && f.top > f.bottom) obstacles.push_back(f);
  }
  if (ground.empty()) return Fail(error, "no walkable ground");

  const float cs = s.cellSize, ch = s.cellHeight;
  // Rounded against the agent, so the grid never grants more room than was asked for. With cells
  // 0.25 wide and 0.2 high, a height of 1.9 takes 10 cells, a climb of 0.5 takes 2 and a radius of
  // 0.6 takes 3.
  const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
  const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / ch));
  const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));

  // Horizontal bounds: the ground footprints, one cell of margin so edges see empty space.
  float minX = std::numeric_limits<float>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  float lowestTop = std::numeric_limits<float>::max();
  for (const Footprint& f : ground) {
    float x0, x1, z0, z1;
    f.Extent(x0, x1, z0, z1);
    minX = std::min(minX, x0), maxX = std::max(maxX, x1);
    minZ = std::min(minZ, z0), maxZ = std::max(maxZ, z1);
    lowestTop = std::min(lowestTop, f.top);
  }
  float bmin[3] = {minX - cs, 0.f, minZ - cs};
  float bmax[3] = {maxX + cs, 0.f, maxZ + cs};
  // Vertically the lowest ground top falls exactly on a cell boundary, so the main floor keeps
  // its height.
  constexpr int kCellsBelow = 4;
  // With a lowest top of 1.0 and cells 0.2 high the grid starts at 0.2, which puts that top on
  // cell 4.
  bmin[1] = lowestTop - kCellsBelow * ch;
  // Leaves room for the agent's height and a few spare cells above the highest ground, so span
  // heights stay within Recast's limit.
  const int topLimit = RC_SPAN_MAX_HEIGHT - walkableHeight - 4;

  int width = 0, height = 0;
  // Only a placeholder: the grid size depends on x and z alone, and the real top is set once the
  // ceiling is known.
  bmax[1] = bmin[1] + ch;
  // Compared as floats before the conversion to int, so a huge layout is refused before its cell
  // count could overflow.
  if ((bmax[0] - bmin[0]) / cs > kMaxGridCells || (bmax[2] - bmin[2]) / cs > kMaxGridCells)
    return Fail(error, "layout too large for the cell size");
  rcCalcGridSize(bmin, bmax, cs, &width, &height);

  auto toCell = [&](float y) { return (y - bmin[1]) / ch; };
  struct Span {
    const Footprint* f;
    int smin, smax;
  };
  std::vector<Span> groundSpans, obstacleSpans;
  int highest = kCellsBelow;
  for (const Footprint& f : ground) {
    int top = static_cast<int>(std::lround(toCell(f.top)));
    if (top > topLimit) continue;  // far above the main floor: not part of this layout
    // Ground is at least one cell thick: a flat sheet whose top is on cell 4 fills from 3 to 4.
    int bottom = std::clamp(static_cast<int>(std::floor(toCell(f.bottom))), 0, top - 1);
    groundSpans.push_back({&f, bottom, top});
    highest = std::max(highest, top);
  }
  const int ceiling = highest + walkableHeight + 2;  // anything above this blocks nothing more
  for (const Footprint& f : obstacles) {
    // Obstacles round outward, down at the bottom and up at the top, so a partly filled cell
    // counts as blocked. Those wholly below the grid or above the ceiling are left out.
    float lo = toCell(f.bottom), hi = toCell(f.top);
    if (hi <= 0.f || lo >= ceiling) continue;
    int smin = std::max(0, static_cast<int>(std::floor(lo)));
    int smax = std::min(ceiling, static_cast<int>(std::ceil(hi)));
    if (smax <= smin) smax = smin + 1;
    obstacleSpans.push_back({&f, smin, smax});
  }
  bmax[1] = bmin[1] + ch * (ceiling + 1);

  // False turns off Recast's own logging and timers, so failures show only in return values.
  rcContext ctx(false);
  RecastBuffers rb;
  rb.hf = rcAllocHeightfield();
  if (!rb.hf || !rcCreateHeightfield(&ctx, *rb.hf, width, height, bmin, bmax, cs, ch))
    return Fail(error, "out of memory");

  // Boxes go in as solid columns. Ground first: an obstacle merged onto the ground then makes the
  // column's top unwalkable unless it is within climbing height.
  auto rasterize = [&](const std::vector<Span>& spans, unsigned char area, bool overlap) {
    for (const Span& sp : spans) {
      float x0, x1, z0, z1;
      sp.f->Extent(x0, x1, z0, z1);
      // The range is one cell wider than the extent on each side to absorb rounding, then clamped
      // to the grid. The exact test on each cell decides.
      int cx0 = std::max(0, static_cast<int>(std::floor((x0 - bmin[0]) / cs)) - 1);
      int cx1 = std::min(width - 1, static_cast<int>(std::floor((x1 - bmin[0]) / cs)) + 1);
      int cz0 = std::max(0, static_cast<int>(std::floor((z0 - bmin[2]) / cs)) - 1);
      int cz1 = std::min(height - 1, static_cast<int>(std::floor((z1 - bmin[2]) / cs)) + 1);
      for (int z = cz0; z <= cz1; ++z)
        for (int x = cx0; x <= cx1; ++x) {
          float px = bmin[0] + (x + 0.5f) * cs, pz = bmin[2] + (z + 0.5f) * cs;
          bool in = overlap ? sp.f->Overlaps(px, pz, cs * 0.5f) : sp.f->Contains(px, pz);
          if (in)
            rcAddSpan(&ctx, *rb.hf, x, z, static_cast<unsigned short>(sp.smin), static_cast<unsigned short>(sp.smax),
                      area, walkableClimb);
        }
    }
  };
  rasterize(groundSpans, RC_WALKABLE_AREA, false);
  rasterize(obstacleSpans, RC_NULL_AREA, true);

  // Clears walkable spans beside a drop deeper than the climb, then those with too little
  // clearance overhead. The empty margin cells count as a drop, so the outer rim of the ground
  // goes too.
  rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *rb.hf);
  rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *rb.hf);

  rb.chf = rcAllocCompactHeightfield();
  if (!rb.chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *rb.hf, *rb.chf))
    return Fail(error, "out of memory");
  // Erosion pulls the walkable area back by the agent's radius, so the agent's centre may go right
  // up to the mesh's edge. The distance field must follow it, as the regions are grown from that
  // field.
  if (!rcErodeWalkableArea(&ctx, walkableRadius, *rb.chf) || !rcBuildDistanceField(&ctx, *rb.chf))
    return Fail(error, "out of memory");
  const int minRegionArea = 4 * 4;      // cells; smaller islands are dropped
  const int mergeRegionArea = 20 * 20;  // cells; smaller regions merge into neighbours
  if (!rcBuildRegions(&ctx, *rb.chf, 0, minRegionArea, mergeRegionArea)) return Fail(error, "out of memory");

  rb.cset = rcAllocContourSet();
  // Outlines may stray 1.3 cells from the grid's edge, and border edges are limited to 12 world
  // units, passed as cells: 48 for cells of 0.25.
  if (!rb.cset || !rcBuildContours(&ctx, *rb.chf, 1.3f, static_cast<int>(12.f / cs), *rb.cset))
    return Fail(error, "out of memory");
  rb.pmesh = rcAllocPolyMesh();
  if (!rb.pmesh || !rcBuildPolyMesh(&ctx, *rb.cset, kVertsPerPoly, *rb.pmesh))
    return Fail(error, "too many polygons");
  // Not a failure to Recast: ground too narrow for the agent's radius is eroded away completely
  // and ends up here.
  if (rb.pmesh->npolys == 0) return Fail(error, "no walkable ground");
  rb.dmesh = rcAllocPolyMeshDetail();
  // The ground is flat boxes: the polygons' own heights are the detail, no sampling needed.
  if (!rb.dmesh || !rcBuildPolyMeshDetail(&ctx, *rb.pmesh, *rb.chf, cs * 6.f, ch, *rb.dmesh))
    return Fail(error, "out of memory");

  // Recast leaves the polygon flags at zero, and a filter matches nothing without a shared bit.
  // Without this step the queries would find no polygon.
  for (int i = 0; i < rb.pmesh->npolys; ++i) {
    rb.pmesh->areas[i] = kWalkableArea;
    rb.pmesh->flags[i] = static_cast<unsigned short>(NavAreas::WalkableMask);
  }

  dtNavMeshCreateParams params{};
  params.verts = rb.pmesh->verts;
  params.vertCount = rb.pmesh->nverts;
  params.polys = rb.pmesh->polys;
  params.polyAreas = rb.pmesh->areas;
  params.polyFlags = rb.pmesh->flags;
  params.polyCount = rb.pmesh->npolys;
  params.nvp = rb.pmesh->nvp;
  params.detailMeshes = rb.dmesh->meshes;
  params.detailVerts = rb.dmesh->verts;
  params.detailVertsCount = rb.dmesh->nverts;
  params.detailTris = rb.dmesh->tris;
  params.detailTriCount = rb.dmesh->ntris;
  // Detour takes the agent's sizes in world units, not in the cell counts used above.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, rb.pmesh->bmin);
  rcVcopy(params.bmax, rb.pmesh->bmax);
  params.cs = cs;
  params.ch = ch;
  params.buildBvTree = true;

  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return Fail(error, "too many polygons");

  std::shared_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  mesh->boundsMin_ = Vec3(bmin[0], bmin[1], bmin[2]);
  mesh->boundsMax_ = Vec3(bmax[0], bmax[1], bmax[2]);
  mesh->mesh_ = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA a successful init makes the mesh the owner of data, so it must not be
  // freed here after that.
  if (!mesh->mesh_ || dtStatusFailed(mesh->mesh_->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);  // a tile that was not added is still ours
    return Fail(error, "out of memory");
  }
  mesh->query_ = dtAllocNavMeshQuery();
  if (!mesh->query_ || dtStatusFailed(mesh->query_->init(mesh->mesh_, kMaxQueryNodes)))
    return Fail(error, "out of memory");
  return mesh;
}

bool NavMesh::FindNearest(Vec3 point, Vec3 halfExtents, int areaMask, NavHit* hit) const {
  // Reset first, so a failed query never leaves an old result in hit.
  if (hit) *hit = NavHit{};
  if (!Finite(point) || !Finite(halfExtents) || (areaMask & 0xffff) == 0) return false;
  dtQueryFilter filter = FilterFor(areaMask);
  float ext[3] = {std::abs(halfExtents.x), std::abs(halfExtents.y), std::abs(halfExtents.z)};
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a zero ref when no polygon lies in the box, so both have to be
  // checked.
  if (dtStatusFailed(query_->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || ref == 0) return false;
  if (hit) {
    hit->hit = true;
    hit->position = Vec3(nearest[0], nearest[1], nearest[2]);
    hit->distance = glm::length(hit->position - point);
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    hit->mask = 1 << area;
  }
  return true;
}

bool NavMesh::SamplePosition(Vec3 point, float maxDistance, NavHit* hit, int areaMask) const {
  if (hit) *hit = NavHit{};
  if (!(maxDistance > 0.f) || std::isnan(maxDistance)) return false;
  // Beyond the mesh's own size a larger search finds nothing more.
  float span = glm::length(boundsMax_ - boundsMin_);
  // The distance to the centre of the bounds plus their full diagonal covers the whole mesh: 100
  // away with a diagonal of 50 gives 150. This also turns an infinite maxDistance into a finite
  // box.
  float reach = std::min(maxDistance, span + glm::length(point - (boundsMin_ + boundsMax_) * 0.5f));
  if (!std::isfinite(reach)) return false;
  NavHit found;
  // The search covers a box, whose corners are farther away than its sides: with a reach of 1 a
  // point may be found 1.73 away. Hence the check on the real distance.
  if (!FindNearest(point, Vec3(reach), areaMask, &found) || found.distance > maxDistance) return false;
  if (hit) *hit = found;
  return true;
}

// Picks a point spread evenly by horizontal area over the polygons connected to the one nearest to
// from, which must lie within 2 units on each axis. A successful call draws exactly four random
// values and a failed one none, so changing the number or order of draws changes seeded results.
bool NavMesh::RandomReachablePoint(Vec3 from, Random& random, NavHit* hit, int areaMask) const {
  if (hit) *hit = NavHit{};
  if (!Finite(from) || (areaMask & 0xffff) == 0) return false;
  dtQueryFilter filter = FilterFor(areaMask);
  float ext[3] = {2.f, 2.f, 2.f};
  dtPolyRef startRef = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(&from.x, ext, &filter, &startRef, nearest)) || startRef == 0)
    return false;

  const dtNavMesh* m = mesh_;
  const dtMeshTile* tile = m->getTile(0);
  const dtPolyRef base = m->getPolyRefBase(tile);
  const int count = tile->header->polyCount;

  // The polygons that can be walked to: a flood over the links from the start polygon.
  std::vector<char> seen(count, 0);
  std::vector<int> reachable;
  std::vector<int> stack{static_cast<int>(m->decodePolyIdPoly(startRef))};
  // Polygons are marked when pushed, not when popped, so none enters the stack twice.
  seen[stack.back()] = 1;
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    reachable.push_back(i);
    const dtPoly& poly = tile->polys[i];
    for (unsigned int k = poly.firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
      dtPolyRef nref = tile->links[k].ref;
      if (!nref) continue;
      int j = static_cast<int>(m->decodePolyIdPoly(nref));
      if (j < 0 || j >= count || seen[j]) continue;
      const dtPoly& next = tile->polys[j];
      // Skips off-mesh connections and applies the same flag test as the filter, so the flood does
      // not cross excluded polygons.
      if (next.getType() != DT_POLYTYPE_GROUND || (next.flags & filter.getIncludeFlags()) == 0) continue;
      seen[j] = 1;
      stack.push_back(j);
    }
  }
  // The flood order depends only on the mesh; sort so the choice does not depend on it either.
  std::sort(reachable.begin(), reachable.end());

  auto vert = [&](int polyIndex, int v) {
    const float* p = &tile->verts[tile->polys[polyIndex].verts[v] * 3];
    return Vec3(p[0], p[1], p[2]);
  };
  // Measures the area in the horizontal plane, so a slope gets no extra weight.
  auto triArea = [](Vec3 a, Vec3 b, Vec3 c) {
    return 0.5f * std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z));
  };
  std::vector<float> areas(reachable.size());
  float total = 0.f;
  for (std::size_t n = 0; n < reachable.size(); ++n) {
    int i = reachable[n];
    float a = 0.f;
    // Splits the convex polygon into a fan around vertex 0: five vertices give three triangles,
    // for v = 2, 3 and 4.
    for (int v = 2; v < tile->polys[i].vertCount; ++v) a += triArea(vert(i, 0), vert(i, v - 1), vert(i, v));
    areas[n] = a;
    total += a;
  }
  if (!(total > 0.f)) return false;

  // Area-weighted polygon, then an area-weighted triangle of its fan, then a uniform point in it.
  float pick = random.value() * total;
  // With areas 2, 3 and 5 and a random value of 0.4, pick starts at 4, drops to 2 after the first
  // polygon and lands in the second. The bound on n keeps the last polygon as the choice if
  // rounding leaves a remainder.
  std::size_t n = 0;
  while (n + 1 < reachable.size() && pick > areas[n]) pick -= areas[n++];
  int i = reachable[n];
  const dtPoly& poly = tile->polys[i];
  float tpick = random.value() * areas[n];
  int v = 2;
  // The same walk over the fan's triangles; it stops at the last one, so v is a valid vertex
  // afterwards.
  for (; v + 1 < poly.vertCount; ++v) {
    float a = triArea(vert(i, 0), vert(i, v - 1), vert(i, v));
    if (tpick <= a) break;
    tpick -= a;
  }
  Vec3 a = vert(i, 0), b = vert(i, v - 1), c = vert(i, v);
  // The square root evens out the spread; without it points would crowd around a. The three
  // weights add up to 1: r1 = 0.5 and r2 = 0.5 give 0.5, 0.25 and 0.25.
  float r1 = std::sqrt(random.value()), r2 = random.value();
  Vec3 p = a * (1.f - r1) + b * (r1 * (1.f - r2)) + c * (r1 * r2);
  // A full Detour reference is the tile's base with the polygon's index in the low bits.
  dtPolyRef ref = base | static_cast<dtPolyRef>(i);
  float h = p.y;
  // Takes the height from the detail mesh; if that fails, the height interpolated from the corners
  // stays.
  if (dtStatusSucceed(query_->getPolyHeight(ref, &p.x, &h))) p.y = h;
  if (hit) {
    hit->hit = true;
    hit->position = p;
    // Measured from the caller's point, not from the nearest point on the mesh where the flood
    // began.
    hit->distance = glm::length(p - from);
    hit->mask = 1 << poly.getArea();
  }
  return true;
}

}  // namespace engine
