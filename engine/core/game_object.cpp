#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer >= 32 || layer == layer_) return;
  layer_ = layer;
  ++world_->layerChanges_;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_.parent();
  RefreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->owner_ = this;
  components_.push_back(std::move(component));
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  world_->RegisterBehaviour(*b);
  if (!activeInHierarchy_ || destroying_) return;
  b->awoken_ = true;
  world_->CallSafely(*b, "Awake", &Behaviour::Awake);
  if (b->enabled_ && activeInHierarchy_ && !b->enableDelivered_ && !b->isDestroying()) {
    b->enableDelivered_ = true;
    world_->CallSafely(*b, "OnEnable", &Behaviour::OnEnable);
  }
}

void GameObject::RefreshActive(bool parentActive) {
  // The whole subtree takes its new state first, then the lifecycle calls run parent first,
  // so an Awake or OnEnable that looks at its children already sees them active.
  std::vector<GameObject*> changed;
  CollectActiveChanges(parentActive, changed);
  for (GameObject* o : changed) o->DeliverActiveChange();
}

void GameObject::CollectActiveChanges(bool parentActive, std::vector<GameObject*>& changed) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;  // and so is everything below
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (Transform* child : transform_.children()) child->gameObject().CollectActiveChanges(now, changed);
}

void GameObject::DeliverActiveChange() {
  // Index loop: a lifecycle call may add components to this object. Each call reads the
  // state as it is now: an earlier callback may have changed it again.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b || b->isDestroying()) continue;
    if (activeInHierarchy_) {
      if (!b->awoken_) {
        b->awoken_ = true;
        world_->CallSafely(*b, "Awake", &Behaviour::Awake);
      }
      if (b->enabled_ && activeInHierarchy_ && !b->enableDelivered_) {
        b->enableDelivered_ = true;
        world_->CallSafely(*b, "OnEnable", &Behaviour::OnEnable);
      }
    } else {
      if (b->enableDelivered_) {
        b->enableDelivered_ = false;
        world_->CallSafely(*b, "OnDisable", &Behaviour::OnDisable);
      }
      b->StopAllCoroutines();
    }
  }
}

}  // namespace engine
