#pragma once
// The stored-settings keys of the game. Every key holds an int32.
//
// A mirrored value is written in three steps: the new value is stored under its key and at
// once read back into its field, with the field's current value as the default, so a key that
// is missing leaves the field as it was. Mirror does exactly that.
//
// Four places flush the store explicitly (ClearData, ResetGameData::Reset,
// MatchTool::SetLevelCount, the sign-in callbacks), and every save of the record flushes it
// (SaveAndLoad::SaveData), so the values that carry progress (MainLevel, LevelNo,
// LevelComplete, Coin, Key) reach the disk with the save; the rest is saved when the app
// pauses or quits.
#include <cstdint>
#include <string_view>

#include "engine/storage/storage.h"

namespace StoredKeys {
inline constexpr std::string_view Coin = "Coin";                   // mirror of Money
inline constexpr std::string_view MainLevel = "MainLevel";         // mirror of LevelNoMain
inline constexpr std::string_view LevelNo = "LevelNo";             // slot 1..10 of the cycle
inline constexpr std::string_view LevelComplete = "LevelComplete"; // mirror of Complete_No
inline constexpr std::string_view Key = "Key";                     // keys held, 0..3
inline constexpr std::string_view CoinDis = "CoinDis";             // coins of this match
inline constexpr std::string_view DieScore = "DieScore";           // catches of this match
inline constexpr std::string_view LevelCount = "LevelCount";       // role choices so far
inline constexpr std::string_view Level_CountData = "Level_CountData";  // analytics
inline constexpr std::string_view IntAd_count = "IntAd_count";          // analytics
inline constexpr std::string_view RewAd_count = "RewAd_count";          // analytics
inline constexpr std::string_view Logo = "Logo";  // sign-in state: 100 in, 0 out

inline constexpr std::string_view All[] = {Coin,       MainLevel,       LevelNo,     LevelComplete,
                                           Key,        CoinDis,         DieScore,    LevelCount,
                                           Level_CountData, IntAd_count, RewAd_count, Logo};
}  // namespace StoredKeys

// Stores value under key, then reads the key back into field with field as the default.
inline void Mirror(engine::StoredSettings& settings, std::string_view key, std::int32_t& field,
                   std::int32_t value) {
  settings.SetInt(key, value);
  field = settings.GetInt(key, field);
}

// Reads key into field, keeping field when the key is missing.
inline void ReadBack(const engine::StoredSettings& settings, std::string_view key,
                     std::int32_t& field) {
  field = settings.GetInt(key, field);
}
