#pragma once
// What the characters do to their navigation agents when the agent must not walk them: a
// user-steered character keeps its agent off every area, and a character leaving play stops
// its agent where it stands and switches it off.
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

// No path planned, no link taken, no area walkable.
inline void KeepOffTheMesh(engine::NavMeshAgent& agent) {
  agent.autoTraverseOffMeshLink = false;
  agent.autoRepath = false;
  agent.areaMask = engine::NavAreas::GetAreaFromName("Nothing");
}

// Stopped at speed 0, disabled, and kept off the mesh.
inline void SwitchOffAgent(engine::NavMeshAgent& agent) {
  agent.isStopped = true;
  agent.setEnabled(false);
  agent.speed = 0.f;
  KeepOffTheMesh(agent);
}
