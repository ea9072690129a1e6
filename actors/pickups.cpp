#include "actors/pickups.h"

#include "actors/look.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/game_manager.h"
#include "sdk/event_manager.h"

namespace {

constexpr ClientEventType kPickupEvents[] = {ClientEventType::ShowProp, ClientEventType::HidenProp};

// The Looks on `object` and below it, leaving out subtrees switched off by themselves. It goes
// by the objects' own flags: while a container wakes, its children's hierarchy state is not
// settled yet.
void CollectLooks(engine::GameObject& object, std::vector<engine::Ref<Look>>& out) {
  for (Look* look : object.GetComponents<Look>()) out.emplace_back(look);
  for (engine::Transform* child : object.transform().children())
    if (child->gameObject().activeSelf() && !child->gameObject().isDestroying()) CollectLooks(child->gameObject(), out);
}

}  // namespace

// ---- Coins ----

void Coins::Start() { CoinsNo = Speed == 60 ? 15 : 30; }

void Coins::Update() {
  const float step = static_cast<float>(Speed) * world().time().deltaTime();
  transform().Rotate(engine::Vec3(step, 0.f, step));
}

engine::Routine Coins::StratReSpown() {
  // The coin may be gone by the time the wait ends; only the handle is read after it.
  engine::Ref<Coins> self(this);
  co_yield engine::Wait(5.f);
  if (self && GameManagerH::instanc && GameManagerH::instanc->Is_CoinSpown) self->gameObject().SetActive(true);
}

void Coins::Reset() { gameObject().SetActive(true); }

const engine::FieldTable* Coins::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Coins>()
      .Add("CoinsNo", &Coins::CoinsNo)
      .Add("Speed", &Coins::Speed);
  return &table;
}

// ---- Key ----

void Key::Update() {
  transform().Rotate(engine::Vec3(0.f, 0.f, static_cast<float>(Speed) * world().time().deltaTime()));
}

const engine::FieldTable* Key::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<Key>().Add("Speed", &Key::Speed);
  return &table;
}

// ---- Power and SpeedPower ----

void PowerPickups::Awake() {
  for (ClientEventType type : kPickupEvents) EventManager::Instance()->RegisterClientEventListener(type, this);
  items.clear();
  CollectLooks(gameObject(), items);
  ShowAll(false);
}

void PowerPickups::OnDestroy() {
  for (ClientEventType type : kPickupEvents) EventManager::Instance()->UnRegisterClientEventListener(type, this);
}

void PowerPickups::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  if (type == ClientEventType::ShowProp) ShowAll(true);
  else if (type == ClientEventType::HidenProp) ShowAll(false);
}

void PowerPickups::ShowAll(bool shown) {
  for (const engine::Ref<Look>& look : items)
    if (look) look->gameObject().SetActive(shown);
}
