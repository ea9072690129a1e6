#pragma once
// The routine pool's test scene: a small world that exercises the helper, a pool and a group,
// with the debug counters on screen. BuildRoutinePoolTestScene adds two root objects:
//   "RoutinePoolTest"  - on Start makes a pool of 2 slots (queue capacity 4) and gives it three
//                        routines (waits of 0.5 s, 1 s and 0.25 s, scaled); starts a 1.5 s
//                        delayed call and a group of three delayed calls; 2 s of real time
//                        after Start it lets the group's last call finish.
//   "CoroutineDebuger" - a CoroutineHelper_Debuger ("Coroutine Count: N", "Pool Total Size: N").
// Its info log lines, in the order a run at a fixed step writes them:
//   "pool task 1: ImmediateExecute", "pool task 2: ImmediateExecute", "pool task 3: QueueWait"
//   (during the first frame), "group next frame done", "pool task 1 done", "pool task 3 done",
//   "pool task 2 done", "group wait until done", "delay invoke done", "routine pool test done".
// Once "routine pool test done" is written (about 2 s in) the counters read
// "Coroutine Count: 2" (the pool's two idle workers) and "Pool Total Size: 400".
namespace engine {
class World;
}

void BuildRoutinePoolTestScene(engine::World& world);
