// The game's components as scene files name them, with the fields their FieldTables do not
// carry: the shared progress record behind raw pointers, authored records and lists of
// numbers.
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/effects/effects.h"

#include "actors/ai_manager.h"
#include "actors/ai_movement.h"
#include "actors/drag_stick.h"
#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/field_of_view.h"
#include "actors/floating_joystick.h"
#include "actors/kill_trigger.h"
#include "actors/look.h"
#include "actors/pickups.h"
#include "actors/player.h"
#include "actors/scene_props.h"
#include "actors/teleport.h"
#include "actors/timer.h"
#include "actors/view_projector.h"
#include "engine/camera/camera.h"
#include "game/game_manager.h"
#include "game/resume_countdown.h"
#include "levels/difficulty_ramp.h"
#include "levels/hide_and_seek_select.h"
#include "levels/level_manager.h"
#include "levels/level_set.h"
#include "levels/level_task_manager.h"
#include "progress/charater_manager.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "scene/component_registry.h"
#include "sdk/ad_placements.h"
#include "sdk/data_manager.h"
#include "sdk/ios_sdk_manager.h"
#include "sdk/game_setting.h"
#include "sdk/level_tip_panels.h"
#include "sdk/toast_mgr.h"

namespace scene {

namespace {

using nlohmann::json;

// A raw GameData* member pointed at the record of a ProgressRecord ("Progress#ProgressRecord").
template <class T>
SpecialSetter RecordPointer(GameData* T::*member) {
  // Captures only the member pointer, so one setter serves every component of type T. It has to
  // run after the scene's objects exist, because the path may lead to any of them; that is why its
  // users register it with SpecialRef.
  return [member](engine::Component& c, const json& v, FieldContext& ctx) {
    engine::Component* found = ctx.ResolveComponent(
        v, [](engine::Component& candidate) { return dynamic_cast<ProgressRecord*>(&candidate) != nullptr; },
        "ProgressRecord");
    // ResolveComponent has already written its line, or kept quiet on purpose, so returning plain
    // false avoids a second message. The member keeps its earlier value.
    if (!found) return false;
    // Stores the address of the record inside the ProgressRecord, not a copy: what is written to
    // the record later is seen through this pointer. It is a raw pointer with no ownership, so the
    // ProgressRecord must outlive the component. The cast down relies on the filter passed above
    // accepting ProgressRecord only.
    static_cast<T&>(c).*member = &static_cast<ProgressRecord*>(found)->record;
    return true;
  };
}

// A material member, by the name of one of the scene's materials (or inline).
template <class T>
SpecialSetter MaterialMember(std::shared_ptr<engine::Material> T::*member) {
  // Works for named and inline materials alike, since FindMaterial takes either. It looks up an
  // asset rather than an object, so it can run while the component is being made.
  return [member](engine::Component& c, const json& v, FieldContext& ctx) {
    auto material = ctx.FindMaterial(v);
    if (!material) return false;
    // The static_cast has no check at run time: it holds because the setter is registered under
    // the same T whose member it writes. Registering it under another type would write into the
    // wrong object.
    static_cast<T&>(c).*member = std::move(material);
    return true;
  };
}

// Setter for a whole-number list of GameManagerH. It replaces the list and does not append, so []
// leaves it empty, and order and duplicates are kept as written.
SpecialSetter IntList(std::vector<std::int32_t> GameManagerH::*member) {
  return [member](engine::Component& c, const json& v, FieldContext& ctx) {
    // Gathered in a local first, so a bad element part way through, as in [5, "x"], leaves the
    // component's list as it was.
    std::vector<std::int32_t> values;
    if (!v.is_array()) return ctx.Error("wants an array of whole numbers, got " + v.dump());
    for (const json& n : v) {
      // Tests how the number is written, not its value: 3 passes, while 3.0 is a floating-point
      // number in JSON and refuses the whole list.
      if (!n.is_number_integer()) return ctx.Error("wants an array of whole numbers, got " + v.dump());
      values.push_back(n.get<std::int32_t>());
    }
    static_cast<GameManagerH&>(c).*member = std::move(values);
    return true;
  };
}

// ---- chest, win-screen rewards, seeker shop ----
// A button's call with a whole-number argument: "argument": 1.
template <class T, class A>
MethodBinder WithInt(void (T::*operation)(A)) {
  // Runs when the binding is made and returns the function that runs on each press. The argument
  // is checked here, so a bad one is reported while the scene is built and not at the first click.
  return [operation](engine::Component& c, const json& arg, FieldContext& ctx) -> std::function<void()> {
    // A binding without an argument arrives as null and is refused here too, as are 1.0 and true.
    if (!arg.is_number_integer()) {
      ctx.Error("wants a whole-number \"argument\", got " + arg.dump());
      // An empty function tells the caller the binding was refused, after the error line.
      return {};
    }
    engine::Ref<T> target(dynamic_cast<T*>(&c));
    // Converted once to the operation's own parameter type A. The press then needs neither the
    // JSON nor the context, which must not be captured because they belong to the build.
    const A value = static_cast<A>(arg.get<std::int32_t>());
    // The Ref is asked again at each press, and a null answer skips the call, so the button holds
    // no plain pointer to the target.
    return [target, operation, value] {
      if (T* t = target.get()) (t->*operation)(value);
    };
  };
}

// The chest's box buttons: the argument is the path of the box's opened image.
MethodBinder WithObject(void (GameManagerH::*operation)(engine::GameObject&)) {
  // The path is resolved once, when the binding is made, so the box's image must already exist
  // then. Each press passes that same object.
  return [operation](engine::Component& c, const json& arg, FieldContext& ctx) -> std::function<void()> {
    engine::GameObject* object = ctx.ResolveObject(arg);
    if (!object) return {};
    engine::Ref<GameManagerH> target(dynamic_cast<GameManagerH*>(&c));
    engine::Ref<engine::GameObject> img(object);
    // Both Refs are tested at each press: the operation takes its image by reference, so a null
    // one must never be dereferenced.
    return [target, operation, img] {
      if (target && img) (target.get()->*operation)(*img);
    };
  };
}

// The skin progress widgets: {"Skin": [entry, ...], "Props": [entry, ...]}, each entry an
// object of paths {"FillObject", "FillImg", "SkinFillImg", "FillCompletPopupImg"} (any may be
// left out).
bool ReadSkinProgressWidgets(engine::Component& c, const json& v, FieldContext& ctx) {
  using Widget = GameManagerH::SkinProgressWidget;
  // Must come first: the key lookups below are only valid on a JSON object.
  if (!v.is_object()) return ctx.Error("wants {\"Skin\": [...], \"Props\": [...]}, got " + v.dump());
  // Resolves one path to an Image. The out value is assigned even when nothing was found, which
  // makes it null; that stays inside the temporary widget, as the caller then gives up.
  auto image = [&](const json& path, engine::Ref<engine::Image>& out) {
    engine::Component* found = ctx.ResolveComponent(
        path, [](engine::Component& candidate) { return dynamic_cast<engine::Image*>(&candidate) != nullptr; }, "Image");
    out = static_cast<engine::Image*>(found);
    return found != nullptr;
  };
  // Reads one of the two lists. A missing key is no error and leaves the list as it is, while a
  // key with [] empties it.
  auto list = [&](const char* key, std::vector<Widget>& out) {
    // Also guards the lookups that follow: operator[] on a const json must not be given a missing
    // key.
    if (!v.contains(key)) return true;
    if (!v[key].is_array()) return ctx.Error(std::string("\"") + key + "\" wants an array");
    // Filled apart and moved over only when every entry has resolved, so a bad path in the third
    // entry does not leave a list of two.
    std::vector<Widget> widgets;
    for (const json& entry : v[key]) {
      if (!entry.is_object()) return ctx.Error("a skin progress entry wants an object of paths, got " + entry.dump());
      Widget w;
      // Assigns and tests in one step. contains() comes first, so a left-out path skips the lookup
      // and leaves the member unset, while a path that is present but does not resolve refuses the
      // list.
      if (entry.contains("FillObject") && !(w.FillObject = ctx.ResolveObject(entry["FillObject"]))) return false;
      if (entry.contains("FillCompletPopupImg") && !(w.FillCompletPopupImg = ctx.ResolveObject(entry["FillCompletPopupImg"])))
        return false;
      if (entry.contains("FillImg") && !image(entry["FillImg"], w.FillImg)) return false;
      if (entry.contains("SkinFillImg") && !image(entry["SkinFillImg"], w.SkinFillImg)) return false;
      widgets.push_back(std::move(w));
    }
    out = std::move(widgets);
    return true;
  };
  auto& widgets = static_cast<GameManagerH&>(c).skinData;
  // Stops at the first failure. A bad "Skin" list means "Props" is not read, but a bad "Props"
  // list leaves the new "Skin" list in place.
  return list("Skin", widgets.Skin) && list("Props", widgets.Props);
}

// A list of texts.
template <class T>
SpecialSetter StringList(std::vector<std::string> T::*member) {
  // Same scheme as IntList, for any component type: check everything, then replace the list in one
  // move.
  return [member](engine::Component& c, const json& v, FieldContext& ctx) {
    std::vector<std::string> values;
    if (!v.is_array()) return ctx.Error("wants an array of texts, got " + v.dump());
    for (const json& s : v) {
      // Numbers are not turned into text: ["10", 20] is refused as a whole. An empty text is
      // accepted.
      if (!s.is_string()) return ctx.Error("wants an array of texts, got " + v.dump());
      values.push_back(s.get<std::string>());
    }
    static_cast<T&>(c).*member = std::move(values);
    return true;
  };
}

// A list of materials, by name (or inline).
SpecialSetter SkinMaterials() {
  // Builds the whole list before touching the component. Materials keep the order of the array,
  // and a name used twice gives two entries.
  return [](engine::Component& c, const json& v, FieldContext& ctx) {
    if (!v.is_array()) return ctx.Error("wants an array of materials, got " + v.dump());
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (const json& m : v) {
      auto material = ctx.FindMaterial(m);
      // One material that is not found refuses the list rather than being skipped, which would
      // shift the later ones to other positions.
      if (!material) return false;
      materials.push_back(std::move(material));
    }
    static_cast<Skin&>(c).skin = std::move(materials);
    return true;
  };
}

}  // namespace

// Each Register call returns the type's entry in the registry, and the chained calls add to it.
// Registering a type again reaches the same entry by name: it sets add and find anew but keeps the
// special fields and methods already there, so one type's registrations can be split over several
// sections.
void RegisterGameComponents(ComponentRegistry& registry) {
  // ---- engine view components the game's objects carry ----
  registry.Register<engine::Camera>();
  registry.Register<engine::FollowCamera>();
  registry.Register<engine::OffScreenIndicator>();

  // ---- match flow ----
  registry.Register<GameManagerH>()
      .Special("coinlist", IntList(&GameManagerH::coinlist))
      .Method("OnNextLevelBtnClick", &GameManagerH::OnNextLevelBtnClick)
      .Method("RestartScene", &GameManagerH::RestartScene)
      .Method("OnSkipButtonClick", &GameManagerH::OnSkipButtonClick)
      .Method("CloseKeyPopUp", &GameManagerH::CloseKeyPopUp)
      // skin progress, the unlock display and the skin shop screen
      .SpecialRef("skinData", ReadSkinProgressWidgets)
      .Method("WinScreenSkinUnlock", &GameManagerH::WinScreenSkinUnlock)
      .Method("WinScreenPropsUnlock", &GameManagerH::WinScreenPropsUnlock)
      .Method("UnlockBgCloseCall", &GameManagerH::UnlockBgCloseCall)
      .Method("OnSkinButtonClick", &GameManagerH::OnSkinButtonClick)
      .Method("OnSkinCloseButton", &GameManagerH::OnSkinCloseButton)
      // chest, win-screen rewards
      .Method("KeyPopUp", &GameManagerH::KeyPopUp)
      .Method("OpenBox", WithObject(&GameManagerH::OpenBox))
      .Method("OnExtraKey", &GameManagerH::OnExtraKey)
      .Method("OnMoneyRewardButtonClick", &GameManagerH::OnMoneyRewardButtonClick)
      .Method("ShowRewardedAd", WithInt(&GameManagerH::ShowRewardedAd));

  // ---- levels ----
  registry.Register<LevelManagerH>();
  registry.Register<LevelSet>();
  // The task table as a JSON record in the scene file rather than as text.
  registry.Register<LevelTaskManager>().Special("Task", [](engine::Component& c, const json& v, FieldContext& ctx) {
    // Checks only the outer shape; the entries are left to SetTaskJson, whose refusal becomes the
    // second error line.
    if (!v.is_object()) return ctx.Error("wants {\"Task_Mange\": [{\"Coin_Collect\": n, \"Save_Player_Count\": n}, ...]}");
    // SetTaskJson takes text, so the parsed value is written back out with dump() before it is
    // handed over.
    if (!static_cast<LevelTaskManager&>(c).SetTaskJson(v.dump())) return ctx.Error("the task table does not read");
    return true;
  });
  // The difficulty ramp's bands as a JSON record in the scene file rather than as text.
  registry.Register<DifficultyRamp>().Special("Bands", [](engine::Component& c, const json& v, FieldContext& ctx) {
    if (!v.is_array()) return ctx.Error("wants [{\"FromLevel\": n, \"OpeningSeconds\": s, \"SpawnClearance\": u}, ...]");
    // Wraps the bare array in the object that SetRampJson is given: [{"FromLevel": 1}] becomes
    // {"Bands": [{"FromLevel": 1}]}.
    const json record = {{"Bands", v}};
    if (!static_cast<DifficultyRamp&>(c).SetRampJson(record.dump())) return ctx.Error("the bands do not read");
    return true;
  });
  // The start screen's role buttons.
  registry.Register<HideAndSeekSelect>()
      .Method("Hide", &HideAndSeekSelect::Hide)
      .Method("Seek", &HideAndSeekSelect::Seek)
      .Method("RendomHidAndSeek", &HideAndSeekSelect::RendomHidAndSeek);

  // ---- actors ----
  registry.Register<Player>()
      .Special("Power_material", MaterialMember(&Player::Power_material))
      .Special("my_material", MaterialMember(&Player::my_material))
      .Special("DefultMatireal", MaterialMember(&Player::DefultMatireal));
  // A bare Register is enough for a type with no special fields and no button operations: it can
  // be added and found, and its plain fields come from its FieldTable.
  registry.Register<Enenmy>();
  registry.Register<EnemyAiPlayer>();
  registry.Register<AiMovement>();
  registry.Register<SpownDedBody>();
  registry.Register<AIManager>();
  registry.Register<Timer>();
  registry.Register<FieldOfView>();
  registry.Register<Treigger>();
  registry.Register<TeliPort>();
  registry.Register<Coins>();
  registry.Register<Key>();
  registry.Register<Look>();
  registry.Register<Power>();
  registry.Register<SpeedPower>();
  // The game's joystick; it carries the engine joystick's type name.
  registry.Register<FloatingJoystick>();

  // ---- progress ----
  registry.Register<ProgressRecord>();
  // Registered as a reference, so the pointer is set before activation. BuildGameScene fills the
  // same record afterwards, in place, which keeps the pointer valid.
  registry.Register<SaveAndLoad>().SpecialRef("gameData", RecordPointer(&SaveAndLoad::gameData));
  // Field names are matched exactly: this one is "gamedata", while SaveAndLoad's is "gameData".
  registry.Register<ResetGameData>().SpecialRef("gamedata", RecordPointer(&ResetGameData::gamedata));
  registry.Register<SkinManager>()
      .Special("SkinTextLock", StringList(&SkinManager::SkinTextLock))
      .Special("PropsTextLock", StringList(&SkinManager::PropsTextLock))
      .Method("SkinSelect", &SkinManager::SkinSelect)
      .Method("PropsSelct", &SkinManager::PropsSelct)
      .Method("OnSkinSelectButtonClick", WithInt(&SkinManager::OnSkinSelectButtonClick))
      .Method("OnPropsButtonClick", WithInt(&SkinManager::OnPropsButtonClick))
      .Method("OnMonyButtonClick", &SkinManager::OnMonyButtonClick)
      .Method("OnAdButtonClick", &SkinManager::OnAdButtonClick)
      .Method("OnPropsMonyButtonClick", &SkinManager::OnPropsMonyButtonClick)
      .Method("OnPropsAdButtonClick", &SkinManager::OnPropsAdButtonClick)
      .Method("OnPropADButtonClick", WithInt(&SkinManager::OnPropADButtonClick))
      .Method("LockPopupCall", &SkinManager::LockPopupCall);
  // Special rather than SpecialRef, since materials are assets of the scene and need no other
  // object to exist.
  registry.Register<Skin>().Special("skin", SkinMaterials());
  // Reaches the entry made above, whose text lists and methods stay as they were registered.
  registry.Register<SkinManager>();
  registry.Register<CharaterManager>()
      .Special("Unlock_Text", StringList(&CharaterManager::Unlock_Text))
      .Method("EnemySelect", &CharaterManager::EnemySelect)
      .Method("SelctPlayer", WithInt(&CharaterManager::SelctPlayer))
      .Method("OnMonyButtonClick", &CharaterManager::OnMonyButtonClick)
      .Method("OnAdButtonClick", &CharaterManager::OnAdButtonClick)
      .Method("OpenShop", &CharaterManager::OpenShop)
      .Method("CloseShop", &CharaterManager::CloseShop);

  // ---- settings menu, sound and vibration toggles, rating panel; small scene behaviours ----
  {
    // A toggle's face passes its state as the binding's argument: "argument": true.
    auto flag = [](void (GameManagerH::*operation)(bool)) -> MethodBinder {
      // Only a JSON true or false is taken; 1 or "true" gives the error line and an empty
      // function. The operation is copied into the binder, so the binder does not depend on the
      // local helper that made it.
      return [operation](engine::Component& c, const json& argument, FieldContext& ctx) -> std::function<void()> {
        if (!argument.is_boolean()) {
          ctx.Error("wants \"argument\": true or false, got " + argument.dump());
          return {};
        }
        engine::Ref<GameManagerH> target(dynamic_cast<GameManagerH*>(&c));
        // The state is fixed when the binding is made: a button bound with true passes true at
        // every press and does not flip it. Switching both ways takes two bindings, one for each
        // state.
        return [target, operation, on = argument.get<bool>()] {
          if (GameManagerH* t = target.get()) (t->*operation)(on);
        };
      };
    };
    // Adds these operations to the GameManagerH entry begun under match flow. A method name used
    // again would replace the earlier binder.
    registry.Register<GameManagerH>()
        .Method("SttingMenuOpen", &GameManagerH::SttingMenuOpen)
        .Method("SttingMenuClose", &GameManagerH::SttingMenuClose)
        .Method("SoundOffOn", flag(&GameManagerH::SoundOffOn))
        .Method("VibrationOnOff", flag(&GameManagerH::VibrationOnOff))
        .Method("RateUsOpen", &GameManagerH::RateUsOpen)
        .Method("RateUsClose", &GameManagerH::RateUsClose)
        .Method("RAteUSButton", &GameManagerH::RAteUSButton)
        .Method("OpenURL", &GameManagerH::OpenURL);
    registry.Register<LookAt>();
    registry.Register<MoveCharacter>();
    registry.Register<MobileInputController>();
    registry.Register<Fild>();
    registry.Register<Helth>();
    registry.Register<MyGameWin>();
    // Uses the Method overload for operations without arguments, which ignores any "argument" the
    // binding carries.
    registry.Register<HidePanel>().Method("DeActive", &HidePanel::DeActive);
  }
  registry.Register<ResumeCountdown>();

  registry.Register<AdDemo>();
  registry.Register<MaxADManager>();
  registry.Register<DataManager>();
  // The iOS bridge and its receiver: made on first use, registered so a scene may name them.
  registry.Register<IOSSDKManager>();
  registry.Register<IosNativeCallBack>();

  // ---- SDK users: the role offers, the tip panels, the channel, the toast, the splash ----
  registry.Register<GameManagerH>()
      .Method("HideReward", &GameManagerH::HideReward)
      .Method("HideRewardByAD", &GameManagerH::HideRewardByAD)
      .Method("SeekReward", &GameManagerH::SeekReward);
  // Unlike its neighbours below, this type lists an operation, so a button can name
  // "LevelTipPanel.OnClickClose".
  registry.Register<LevelTipPanel>().Method("OnClickClose", &LevelTipPanel::OnClickClose);
  registry.Register<LevelTipPane2>();
  registry.Register<GameSetting>();
  registry.Register<ToastMgr>();
  registry.Register<FirstIn>();
  registry.Register<PlayBtn>();
  registry.Register<BtnPage>();
  registry.Register<Page>();
  registry.Register<Helper>();
}

}  // namespace scene
