/*
 * Takes a world's objects from creation to deletion. Tick is the frame: it sorts newly registered
 * behaviours into the run lists, calls them with systems and routines in between, and ends by
 * deleting what was destroyed. Destroy only flags and queues, so pointers held by a running step
 * stay valid until ProcessDestroys makes the last lifecycle calls and frees the memory. Behaviour
 * callbacks and system steps run guarded, so an exception is logged and the frame goes on.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/storage/storage.h"

namespace engine {

World::World(WorldOptions options)
    : random_(options.seed), routines_(time_), settings_(options.settings) {
  app_.setPlatform(options.platform);
  app_.setPersistentDataPath(std::move(options.persistentDataPath));
  previous_ = current_;
  current_ = this;
}

World::~World() {
  tearingDown_ = true;
  // Every object goes the way a destroyed object goes: OnDisable, then OnDestroy.
  for (GameObject* root : std::vector<GameObject*>(roots_))
    if (!root->isDestroying()) Destroy(*root);
  ProcessDestroys();
  routines_.Compact();
  systemOrder_.clear();
  systems_.clear();
  for (auto& clear : singletonClearers_) clear();
  // A world that is no longer the current one leaves current_ alone, so ending an older world
  // first does not displace a newer one.
  if (current_ == this) current_ = previous_;
}

// Links the object directly instead of through SetParent: it has no components yet, so there are
// no lifecycle calls to deliver. Under an inactive parent it starts inactive, and behaviours
// attached to it get Awake when it first becomes active in the hierarchy.
GameObject& World::CreateObject(std::string name, Transform* parent) {
  auto owned = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* object = owned.get();
  owned_.push_back(std::move(owned));
  if (parent) {
    object->transform_.parent_ = parent;
    parent->children_.push_back(&object->transform_);
    object->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
  } else {
    roots_.push_back(object);
  }
  return *object;
}

namespace {
void MarkDestroying(GameObject& object, std::vector<GameObject*>& pending) {
  if (object.isDestroying()) return;
  pending.push_back(&object);
  for (Transform* child : object.transform().children()) MarkDestroying(child->gameObject(), pending);
}
}  // namespace

void World::Destroy(GameObject& object) {
  if (object.destroying_) return;
  std::vector<GameObject*> subtree;
  MarkDestroying(object, subtree);
  for (GameObject* o : subtree) {
    o->destroying_ = true;
    for (auto& c : o->components_) c->destroying_ = true;
  }
  // Just the top object is queued, since DeleteObject walks down from it. A child destroyed
  // earlier is queued before its parent and detaches itself first, so the parent's walk no longer
  // meets it.
  pendingObjects_.push_back(&object);
}

void World::Destroy(Component& component) {
  if (component.destroying_) return;
  component.destroying_ = true;
  pendingComponents_.push_back(&component);
}

GameObject* World::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  // Roots may share a name: when the rest of the path is not found below one, the search goes on
  // to the next.
  for (GameObject* root : roots_) {
    if (root->isDestroying() || root->name() != rootName) continue;
    if (rest.empty()) return root;
    if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
  }
  return nullptr;
}

void World::RegisterTemplate(std::string name, Builder builder) { templates_[std::move(name)] = std::move(builder); }

bool World::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject* World::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    // Once per name: a game that places the missing one on every catch would repeat it.
    if (missingTemplates_.emplace(templateName).second)
      Log::Error("no template named '" + std::string(templateName) + "'");
    return nullptr;
  }
  GameObject& object = it->second(*this);
  // The local scale stays as the template set it, so the parent's scale multiplies it. Position
  // and rotation are set afterwards because they are world values and depend on the parent.
  if (parent) object.transform().SetParent(parent, false);
  object.transform().setPosition(position);
  object.transform().setRotation(rotation);
  return &object;
}

void World::Guarded(const std::function<void()>& call, const std::function<std::string()>& what) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(what() + " threw: " + e.what());
  } catch (...) {
    Log::Error(what() + " threw");
  }
}

void World::CallSafely(Behaviour& b, const char* phase, void (Behaviour::*method)()) {
  try {
    (b.*method)();
  } catch (const std::exception& e) {
    Log::Error(std::string(phase) + " of " + b.typeName() + " on '" + b.name() + "' threw: " + e.what());
  } catch (...) {
    Log::Error(std::string(phase) + " of " + b.typeName() + " on '" + b.name() + "' threw");
  }
}

namespace {
struct Order {
  int order;
  std::uint64_t sequence;
};
}  // namespace

void World::RegisterBehaviour(Behaviour& b) {
  // Breaks ties between equal execution orders. The sorted lists are left alone here, so loops
  // over them keep their place.
  b.sequence_ = nextSequence_++;
  newBehaviours_.push_back(&b);
}

void World::MergeNewBehaviours() {
  if (newBehaviours_.empty()) return;
  // Lower execution order first, then earlier registration: orders 0, -10, 0 with sequences 3, 4,
  // 5 run as 4, 3, 5.
  auto before = [](const Behaviour* a, const Behaviour* b) {
    int oa = a->executionOrder(), ob = b->executionOrder();
    return oa != ob ? oa < ob : a->sequence_ < b->sequence_;
  };
  for (Behaviour* b : std::exchange(newBehaviours_, {})) {
    if (b->isDestroying()) continue;
    behaviours_.insert(std::upper_bound(behaviours_.begin(), behaviours_.end(), b, before), b);
    if (!b->started_) unstarted_.insert(std::upper_bound(unstarted_.begin(), unstarted_.end(), b, before), b);
  }
}

// A disabled or inactive behaviour stays in unstarted_ and is tried again next frame. The started
// flag is set before the call, so a Start that throws is not repeated.
void World::RunStarts() {
  const std::size_t n = unstarted_.size();
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = unstarted_[i];
    if (b->started_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    any = true;
    CallSafely(*b, "Start", &Behaviour::Start);
  }
  if (any) std::erase_if(unstarted_, [](const Behaviour* b) { return b->started_; });
}

void World::Tick(float unscaledDelta) {
  time_.BeginFrame(unscaledDelta);

  // 1. input, posted work, native messages
  RunSystems(&WorldSystem::OnInput, "input step");
  for (auto& work : app_.TakePosted()) Guarded(work, [] { return std::string("posted work"); });
  for (auto& m : app_.TakeNativeMessages()) SendMessage(m.objectName, m.method, m.argument);

  // 2. Start
  MergeNewBehaviours();
  // Behaviours registered in step 1 have just been merged and can get Start and Update in this
  // frame; those registered during Start or later wait for the next.
  RunStarts();

  // 3. physics
  RunSystems(&WorldSystem::OnPhysics, "physics step");

  // 4. Update. New behaviours wait in newBehaviours_, so this list does not change here.
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    // The state is read at this moment, so an earlier Update can switch this one off. A behaviour
    // that became active after step 2 has had no Start yet and waits for the next frame.
    if (b->started_ && b->isActiveAndEnabled()) CallSafely(*b, "Update", &Behaviour::Update);
  }

  // 5. routines
  routines_.ResumeReady();

  // 6. navigation
  RunSystems(&WorldSystem::OnNavigation, "navigation step");

  // 7. tweens
  RunSystems(&WorldSystem::OnTweens, "tween step");

  // 8. LateUpdate
  for (std::size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->started_ && b->isActiveAndEnabled()) CallSafely(*b, "LateUpdate", &Behaviour::LateUpdate);
  }

  // 9. end of frame
  RunSystems(&WorldSystem::OnEndOfFrame, "end of frame");
  ProcessDestroys();
  // Comes after ProcessDestroys, so routines stopped by a deletion are freed in the same frame.
  routines_.Compact();
}

void World::RunSystems(void (WorldSystem::*hook)(), const char* step) {
  // By index: a system may be made on first use inside another system's step.
  for (std::size_t i = 0; i < systemOrder_.size(); ++i) {
    WorldSystem* s = systemOrder_[i];
    Guarded([s, hook] { (s->*hook)(); }, [step] { return std::string(step); });
  }
}

void World::ProcessDestroys() {
  // Destroying may destroy more (OnDestroy of one object destroying another): loop until calm.
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    auto components = std::exchange(pendingComponents_, {});
    for (Component* c : components) {
      GameObject* owner = c->owner_;
      // Skips only when the owner itself is queued. A child of a queued object is not in that
      // list, so its component is removed here and DeleteObject no longer finds it.
      if (owner->isDestroying() && std::find(pendingObjects_.begin(), pendingObjects_.end(), owner) != pendingObjects_.end())
        continue;  // goes with its object
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        if (b->enableDelivered_) {
          b->enableDelivered_ = false;
          CallSafely(*b, "OnDisable", &Behaviour::OnDisable);
        }
        // A behaviour that never had Awake, because its object was never active, gets no OnDestroy
        // either.
        if (b->awoken_) CallSafely(*b, "OnDestroy", &Behaviour::OnDestroy);
        b->StopAllCoroutines();
        std::erase(behaviours_, b);
        std::erase(unstarted_, b);
        std::erase(newBehaviours_, b);
      }
      auto& list = owner->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }
    auto objects = std::exchange(pendingObjects_, {});
    for (GameObject* o : objects) DeleteObject(o);
  }
  // Deleted objects stay allocated in owned_ until the loop is done, so a callback in a later
  // round that still holds one does not reach freed memory.
  if (freed_.empty()) return;
  // One pass over the owned objects for the whole batch keeps big teardowns linear.
  std::erase_if(owned_, [this](const auto& p) { return freed_.count(p.get()) != 0; });
  freed_.clear();
}

void World::DeleteObject(GameObject* object) {
  // Lifecycle calls first, for the whole subtree, while every object in it still exists.
  std::vector<GameObject*> subtree;
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    subtree.push_back(o);
    for (Transform* child : o->transform_.children()) stack.push_back(&child->gameObject());
  }
  std::vector<Behaviour*> dying;
  for (GameObject* o : subtree)
    for (auto& c : o->components_)
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) dying.push_back(b);
  // The whole subtree gets OnDisable before the first OnDestroy, so no OnDestroy runs while a
  // neighbour is still waiting to be disabled.
  for (Behaviour* b : dying)
    if (b->enableDelivered_) {
      b->enableDelivered_ = false;
      CallSafely(*b, "OnDisable", &Behaviour::OnDisable);
    }
  for (Behaviour* b : dying) {
    if (b->awoken_) CallSafely(*b, "OnDestroy", &Behaviour::OnDestroy);
    b->StopAllCoroutines();
  }
  // Systems are told after the callbacks but before the links are cut, so they can still read the
  // object's parent, children and components.
  for (GameObject* o : subtree)
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->OnObjectDestroyed(*o);

  if (!dying.empty()) {
    auto gone = [&dying](const Behaviour* b) { return std::find(dying.begin(), dying.end(), b) != dying.end(); };
    std::erase_if(behaviours_, gone);
    std::erase_if(unstarted_, gone);
    std::erase_if(newBehaviours_, gone);
  }
  if (object->transform_.parent_) object->transform_.DetachFromParent();
  else RemoveRoot(object);
  for (GameObject* o : subtree) {
    o->transform_.children_.clear();
    o->transform_.parent_ = nullptr;
  }
  freed_.insert(subtree.begin(), subtree.end());
}

void World::RemoveRoot(GameObject* object) { std::erase(roots_, object); }
void World::AddRoot(GameObject* object) { roots_.push_back(object); }

void World::ApplicationPause(bool paused) {
  // Works on a copy, as a callback may change behaviours_. One destroyed by an earlier callback is
  // skipped; its flag can still be read because deletion waits for ProcessDestroys.
  for (Behaviour* b : std::vector<Behaviour*>(behaviours_))
    if (b->awoken_ && !b->isDestroying())
      Guarded([b, paused] { b->OnApplicationPause(paused); },
              [b] { return "OnApplicationPause of " + b->typeName() + " on '" + b->name() + "'"; });
  // Saved after the callbacks, so settings they changed are included; resuming does not save.
  if (paused && settings_) settings_->Save();
}

void World::ApplicationQuit() {
  for (Behaviour* b : std::vector<Behaviour*>(behaviours_))
    if (b->awoken_ && !b->isDestroying())
      Guarded([b] { b->OnApplicationQuit(); },
              [b] { return "OnApplicationQuit of " + b->typeName() + " on '" + b->name() + "'"; });
  if (settings_) settings_->Save();
}

// Looks at roots only, and the first with the name is taken. Returns true once the object is
// found, even if no behaviour handles the message.
bool World::SendMessage(std::string_view objectName, std::string_view method, std::string_view argument) {
  GameObject* target = nullptr;
  for (GameObject* root : roots_)
    if (!root->isDestroying() && root->name() == objectName) { target = root; break; }
  if (!target) {
    Log::Warning("message " + std::string(method) + " for '" + std::string(objectName) + "': no such object");
    return false;
  }
  bool handled = false;
  for (std::size_t i = 0; i < target->components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(target->components_[i].get());
    if (!b || b->isDestroying()) continue;
    // Later behaviours get the message even after one has handled it; one that throws does not
    // count as a receiver.
    Guarded([&] { handled |= b->ReceiveMessage(method, argument); },
            [b, method] { return "message " + std::string(method) + " to " + b->typeName() + " on '" + b->name() + "'"; });
  }
  if (!handled) Log::Warning("message " + std::string(method) + " for '" + std::string(objectName) + "' has no receiver");
  return true;
}

std::vector<std::string> World::DrawDebugGui() {
  DebugGui gui;
  // Brings in behaviours registered since the last merge so that they draw too, possibly before
  // their Start.
  MergeNewBehaviours();
  for (Behaviour* b : std::vector<Behaviour*>(behaviours_))
    if (b->isActiveAndEnabled())
      Guarded([b, &gui] { b->OnGUI(gui); },
              [b] { return "OnGUI of " + b->typeName() + " on '" + b->name() + "'"; });
  return gui.boxes();
}

}  // namespace engine
