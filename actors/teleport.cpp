/*
 * Moves a tagged object that touches the pad to the target's position; enter and stay share one
 * path, so an object still inside is sent again.
 */
#include "actors/teleport.h"

#include "engine/log/log.h"
#include "engine/physics/physics.h"

void TeliPort::Send(engine::Collider& other) {
  engine::GameObject& traveller = other.gameObject();
  // The tag is tested on the collider's own object, so a tagged parent does not count.
  if (!traveller.CompareTag("Player") || !traveller.activeSelf() || !target) return;
  engine::Log::Info("Pos");
  traveller.transform().setPosition(target->transform().position());
}

void TeliPort::OnTriggerEnter(engine::Collider& other) { Send(other); }
void TeliPort::OnTriggerStay(engine::Collider& other) { Send(other); }

void TeliPort::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (auto* box = gameObject().GetComponent<engine::BoxCollider>()) box->setEnabled(true);
}

const engine::FieldTable* TeliPort::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<TeliPort>().Add("target", &TeliPort::target);
  return &table;
}
