#pragma once
// DataManager: the analytics counts kept across app runs, each in a stored setting:
//   "Level_CountData"  levels moved on from (Level_Analytics, from Next and Skip)
//   "IntAd_count"      interstitials requested, shown or not (InterestaialAd_Analytics)
//   "RewAd_count"      completed reward videos of the shared reward path (RewardAdCount)
// Each count reads the stored value (0 when absent), adds one, keeps the sum in its field
// and writes it back, then starts the report step MyAnalitics. Nothing leaves the device:
// the report step and the country lookup SetCountry end at once. A count that has reached
// the largest int32 stays there.
//
// A scene behaviour reached through the last one created. Before its first frame it takes
// the device's identifier and the platform's name ("IOS", "Android"; empty on a desktop).
// baseURL, the report endpoint, is authored in the scene and read by nothing yet.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/routine/routine.h"

// The shape of a country-lookup reply.
struct IpApiData {
  std::string country_name;
  // Reads "country_name" from a JSON object; other members are ignored. Text that is not an
  // object, or a name that is not a string, gives an empty name.
  static IpApiData CreateFromJSON(std::string_view jsonString);
};

class DataManager : public engine::Behaviour {
 private:
  std::string baseURL;

 public:
  static inline DataManager* Instance = nullptr;
  std::string device_id;
  std::string OsType;
  std::int32_t Level = 0;
  std::int32_t IntAd_count = 0;
  std::int32_t Rew_Ad = 0;
  std::string Country_String;

  void Awake() override { Instance = this; }
  void Start() override;
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }

  void Level_Analytics();
  void InterestaialAd_Analytics();
  void RewardAdCount();

  engine::Routine MyAnalitics(int No, int EventNo, std::string EventString);
  engine::Routine SetCountry();

  const engine::FieldTable* fields() const override;

 private:
  // Read, add one, keep and write back; then the report step.
  void Count(const char* key, std::int32_t& field, int eventNo);
};
