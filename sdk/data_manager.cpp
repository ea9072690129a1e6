/*
 * Sends the three public counters through Count, which takes the stored setting as the truth and
 * leaves a copy of the new sum in the matching field. Start gathers the device facts separately,
 * and counting does not depend on them. The two routines end without waiting, and the JSON reader
 * stands apart from the rest.
 */
#include "sdk/data_manager.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/settings_of.h"
#include "engine/core/world.h"

IpApiData IpApiData::CreateFromJSON(std::string_view jsonString) {
  IpApiData data;
  // With exceptions off, malformed text yields a discarded value. That is not an object, so the
  // name simply stays empty.
  const nlohmann::json reply = nlohmann::json::parse(jsonString, nullptr, /*allow_exceptions=*/false);
  if (reply.is_object()) {
    auto name = reply.find("country_name");
    if (name != reply.end() && name->is_string()) data.country_name = name->get<std::string>();
  }
  return data;
}

void DataManager::Start() {
  engine::Application& app = world().app();
  device_id = app.deviceUniqueIdentifier();
  switch (app.platform()) {
    case engine::Platform::IPhone: OsType = "IOS"; break;
    case engine::Platform::Android: OsType = "Android"; break;
    default: break;  // no Windows player here; desktops and tools leave it empty
  }
}

void DataManager::Level_Analytics() { Count("Level_CountData", Level, 1); }
void DataManager::InterestaialAd_Analytics() { Count("IntAd_count", IntAd_count, 2); }
void DataManager::RewardAdCount() { Count("RewAd_count", Rew_Ad, 3); }

// The field's earlier value plays no part: with 4 stored and the field at 0, both end at 5.
void DataManager::Count(const char* key, std::int32_t& field, int eventNo) {
  engine::StoredSettings& settings = engine::SettingsOf(world());
  const std::int32_t stored = settings.GetInt(key, 0);
  // Adding one to the largest int32 would be signed overflow, which is undefined behaviour, so the
  // test comes before the addition.
  field = stored == std::numeric_limits<std::int32_t>::max() ? stored : stored + 1;
  settings.SetInt(key, field);
  // A routine needs an active host; the count itself never depends on it.
  if (gameObject().activeInHierarchy()) StartCoroutine(MyAnalitics(field, eventNo, key));
}

// The co_return makes this a coroutine, which is how an otherwise empty body can still produce a
// Routine.
engine::Routine DataManager::MyAnalitics(int, int, std::string) { co_return; }

engine::Routine DataManager::SetCountry() { co_return; }

// Built on the first call and shared by every instance. It must be formed inside the class because
// baseURL is private.
const engine::FieldTable* DataManager::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<DataManager>()
                                              .Add("baseURL", &DataManager::baseURL)
                                              .Add("device_id", &DataManager::device_id)
                                              .Add("OsType", &DataManager::OsType)
                                              .Add("Level", &DataManager::Level)
                                              .Add("IntAd_count", &DataManager::IntAd_count)
                                              .Add("Rew_Ad", &DataManager::Rew_Ad)
                                              .Add("Country_String", &DataManager::Country_String);
  return &table;
}
