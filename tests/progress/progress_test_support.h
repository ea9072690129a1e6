#pragma once
// Shared by the progress tests: the authored record, and a record with every field set to a
// value unlike its default, so a lost or swapped field shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "progress/game_data.h"

inline std::string SourceDir() {
  if (const char* dir = std::getenv("HIDESEEK_SOURCE_DIR")) return dir;
  return HIDESEEK_SOURCE_DIR_DEFAULT;
}

inline GameData Authored() {
  GameData record;
  auto error = LoadAuthoredGameData(AuthoredGameDataPath(SourceDir() + "/assets"), record);
  EXPECT_FALSE(error) << *error;
  return record;
}

inline GameData Played() {
  GameData r = Authored();
  r.Money = 1234;
  r.Complete_No = 7;
  r.is_SkinDemo = true;
  r.LevelNoMain = 27;
  r.skinData.Skin[0].fillAmount = 0.25f;
  r.skinData.Skin[3] = {true, 400, 0, 1.05f};
  r.skinData.Skin[4].fillAmount = 0.35f;
  r.skinData.Item[2] = {true, 250, 0, 0.6f};
  r.skinData.Item[3].fillAmount = 0.8f;
  r.mat = 3;
  r.propsno = 2;
  r.skinno = 4;
  r.props_no = 3;
  r.Is_Props = true;
  r.newCharcter.Enemy_New[1] = {true, true, 5000, 0};
  r.Enemy_No = 1;
  r.PushNo = 41;
  return r;
}
