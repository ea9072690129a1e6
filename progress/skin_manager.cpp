/*
 * Runs the shop for skins and props: it counts what can be offered, dresses the models, sells
 * entries for coins and unlocks them by reward video. A tap stores the entry in currontNo, which
 * both pages share; an owned entry is put on, a locked one gets its price, video count and
 * buttons. Buying pays from the record, while the video path sets skinType and leaves the
 * unlocking to GiveReward. Purchases, counted videos and taps on owned props end in a save of the
 * shared GameData. Skin holds one model's materials and props, and SkinManager keeps its indices
 * within what record, shop pictures and first model have in common.
 */
#include "progress/skin_manager.h"

#include <algorithm>
#include <string>

#include "actors/player.h"
#include "engine/animation/animator.h"
#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/routine/routine.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"

namespace {

using ObjectList = std::vector<engine::Ref<engine::GameObject>>;

constexpr float kLockPopupTween = 0.5f;
// The wait of LockPopupSteps begins together with the grow tween, so of these 3 seconds 0.5 go to
// growing and about 2.5 show the popup at full size.
constexpr float kLockPopupShown = 3.f;

::Skin* SkinOf(const engine::Ref<engine::GameObject>& object) {
  // Null both for an empty reference and for an object without the component, so callers need one
  // test for the two.
  return object ? object->GetComponent<::Skin>() : nullptr;
}

bool InRange(std::int32_t index, std::size_t size) {
  // A size of 0 refuses every index. The click handlers rely on this: without a record the counts
  // are 0 and they return before touching it.
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

void SetShown(const engine::Ref<engine::Button>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

void Save() {
  // Without a SaveAndLoad the change stays in memory.
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
}

// A count of videos goes down by one and stays at the bottom of the range there, where it is
// used up as any count of 0 or below is.
void CountOneVideo(SkinData::Data& item) { item.adCount = engine::SaturatingSub(item.adCount, 1); }

// Limits n to the size of a scene list, when the scene gave that list any entries.
std::size_t Within(std::size_t n, std::size_t sceneSize) { return sceneSize > 0 ? std::min(n, sceneSize) : n; }

}  // namespace

// ---- Skin ---------------------------------------------------------------------------------

void Skin::SetTexture(std::int32_t textureNumber) {
  // A number outside the material list leaves the model in what it wears.
  if (!mat || !InRange(textureNumber, skin.size())) return;
  engine::Renderer* renderer = mat->GetComponent<engine::SkinnedMeshRenderer>();
  // Characters with a skeleton carry a skinned renderer; the plain mesh renderer is only asked
  // when there is none. ShownSkin must look in the same order, or it would report on another
  // renderer than the one dressed here.
  if (!renderer) renderer = mat->GetComponent<engine::MeshRenderer>();
  if (renderer) renderer->setSharedMaterial(skin[static_cast<std::size_t>(textureNumber)]);
}

// Works backwards from the renderer's material to its place in the list, so it tells what is
// really shown and not what the record says. The first match counts when a material is listed
// twice; -1 stands for no renderer or a material that is not in the list.
std::int32_t Skin::ShownSkin() const {
  if (!mat) return -1;
  const engine::Renderer* renderer = mat->GetComponent<engine::SkinnedMeshRenderer>();
  if (!renderer) renderer = mat->GetComponent<engine::MeshRenderer>();
  if (!renderer) return -1;
  // Empty slots are skipped; otherwise a renderer without a material would match one and be
  // reported as wearing it.
  for (std::size_t i = 0; i < skin.size(); ++i)
    if (skin[i] && skin[i] == renderer->sharedMaterial()) return static_cast<std::int32_t>(i);
  return -1;
}

const engine::FieldTable* Skin::fields() const {
  // Built on the first call and kept for the run, so the returned pointer stays valid. "shownSkin"
  // is worked out at each read and has no field behind it.
  static const engine::FieldTable table = engine::FieldTable::Of<Skin>()
      .Add("Props", &Skin::Props)
      .Add("mat", &Skin::mat)
      .AddGetter("shownSkin", [](const Skin& s) { return s.ShownSkin(); });
  return &table;
}

void SetSkinSelectedImage(std::int32_t selected, const ObjectList& list) {
  // Everything is hidden first, then one entry is shown, so at most one stays visible and an index
  // outside the list hides them all. Serves the selection pictures of the shop and the props on a
  // model alike.
  ops::SetActiveAll(list, false);
  ops::SetActive(InRange(selected, list.size()) ? list[static_cast<std::size_t>(selected)] : nullptr, true);
}

// ---- Counts and indices -------------------------------------------------------------------

std::size_t SkinManager::SkinCount() const {
  if (!gameData) return 0;
  // The count is the smallest of the record's list, the shop pictures and the first model's
  // materials, where an empty scene list sets no limit. With 12 skins in the record, 10 pictures
  // and a model without materials it is 10. It never exceeds the record's list, so an index below
  // it can be used there directly.
  std::size_t n = Within(gameData->record.skinData.Skin.size(), Skin.size());
  if (!players.empty())
    if (const ::Skin* model = SkinOf(players[0])) n = Within(n, model->skin.size());
  return n;
}

std::size_t SkinManager::PropCount() const {
  if (!gameData) return 0;
  // Same rule as SkinCount, with the props on the first model in place of the materials.
  std::size_t n = Within(gameData->record.skinData.Item.size(), PropsSelectImg.size());
  if (!players.empty())
    if (const ::Skin* model = SkinOf(players[0])) n = Within(n, model->Props.size());
  return n;
}

// Goes further than the fit done at loading, which knows only the record's own lists: the shop can
// be smaller than those. With 10 skins on offer, mat 10 becomes 0 while skinno 10 stays and skinno
// 11 becomes 0. Returns true when nothing had to change, also when there is no record.
bool SkinManager::FitIndices() {
  if (!gameData) return true;
  GameData& r = gameData->record;
  const std::size_t skins = SkinCount();
  const std::size_t props = PropCount();
  std::string unfit;
  // Collects name and old value before the index is overwritten, so that one warning can list them
  // all.
  auto fit = [&](const char* name, std::int32_t& index, std::size_t size) {
    if (InRange(index, size)) return;
    unfit += std::string(unfit.empty() ? "" : ", ") + name + " " + std::to_string(index);
    index = 0;
  };
  fit("mat", r.mat, skins);
  fit("skinno", r.skinno, skins + 1);  // one past the end: every skin owned, no further target
  fit("propsno", r.propsno, props);
  fit("props_no", r.props_no, props + 1);
  if (unfit.empty()) return true;
  engine::Log::Warning("skins and props of the record outside the shop (" + unfit + "): entry 0 instead");
  return false;
}

// ---- Start-up and every frame -------------------------------------------------------------

int SkinManager::executionOrder() const { return GameManagerH::kSingletonsFirst / 2; }

void SkinManager::Start() {
  engine::Log::Info("物体名称：" + gameObject().name());
  // Comes before SetSkins, which would leave the models undressed for an index outside the lists.
  FitIndices();
  SetSkins();
  if (gameData) ReadBack(SettingsOf(world()), StoredKeys::Coin, gameData->record.Money);
  UpdateMoneyText();
  // Sets up the shop with entry 0 selected. When that skin is owned, this also writes mat = 0 into
  // the record; the load that follows puts the saved mat back.
  OnSkinSelectButtonClick(0);
  if (SaveAndLoad::instance) SaveAndLoad::instance->LoadData();
  // The load may have brought in indices that fit the record's lists but not the shop, so they are
  // checked a second time.
  FitIndices();
}

// The preview model is a character standing in the world: it is the shop's only while the
// shop is open, so however the shop closes (its close button, a match that starts) it is
// taken away with it and never stays behind in the arena.
void SkinManager::Update() {
  if (!isSkin) {
    if (SkinPlayer && SkinPlayer->activeSelf()) SkinPlayer->SetActive(false);
    return;
  }
  // Opening a page sets Time_t to 0, so the gesture plays on the next frame with the shop open and
  // then again each time kClothChangeSeconds have run down. The timer restarts even if the preview
  // has no animator.
  if (Time_t <= 0.f) {
    if (SkinPlayer)
      if (auto* animator = SkinPlayer->GetComponent<engine::Animator>()) animator->SetTrigger("ClothChange");
    Time_t = kClothChangeSeconds;
  }
  if (Time_t >= 0.f) Time_t -= world().time().deltaTime();
}

// ---- Dressing -----------------------------------------------------------------------------

void SkinManager::SetSelectedDress(std::int32_t selectedDress, engine::GameObject& player) {
  if (selectedDress < 0 || !gameData) return;
  ::Skin* model = player.GetComponent<::Skin>();
  if (!model) {
    engine::Log::Error("SetSelectedDress: " + player.name() + " has no Skin");
    return;
  }
  // The model is dressed first and needs no Player; what follows only picks the material the
  // Player keeps.
  model->SetTexture(selectedDress);
  if (!Player::instanc) return;
  const auto& skins = gameData->record.skinData.Skin;
  // The Player's material is taken from the first model's list whichever model was passed in, so
  // SetDressSkin, which calls this for each model, ends with the same material every time.
  const ::Skin* source = players.empty() ? nullptr : SkinOf(players[0]);
  if (!InRange(selectedDress, skins.size()) || !source || !InRange(selectedDress, source->skin.size())) {
    engine::Log::Error("SetSelectedDress: no skin " + std::to_string(selectedDress));
    return;
  }
  // Ownership decides here: a skin not yet marked as unlocked gives the default material. Code
  // that unlocks a skin must therefore set isUnlock before it dresses the models.
  Player::instanc->my_material = skins[static_cast<std::size_t>(selectedDress)].isUnlock
                                     ? source->skin[static_cast<std::size_t>(selectedDress)]
                                     : Player::instanc->DefultMatireal;
}

// Does not ask whether mat is owned. The callers here either test that or have just unlocked the
// skin.
void SkinManager::SetDressSkin() {
  if (!gameData) return;
  for (const ObjectRef& p : players)
    if (p) SetSelectedDress(gameData->record.mat, *p);
}

void SkinManager::SetCapSkin() {
  if (!gameData) return;
  for (const ObjectRef& p : players)
    if (::Skin* model = SkinOf(p)) SetSkinSelectedImage(gameData->record.propsno, model->Props);
}

void SkinManager::ShowPropOnly(std::int32_t n, engine::GameObject& model) {
  // Changes the model alone and leaves propsno as it is, which lets the preview wear a prop the
  // player does not own.
  if (::Skin* skin = model.GetComponent<::Skin>()) SetSkinSelectedImage(n, skin->Props);
}

void SkinManager::SetSkins() {
  if (!gameData) return;
  const GameData& r = gameData->record;
  // The ownership test matters because mat can rest on a locked skin after a video that gave no
  // reward. The models then keep what they wear. Skin and prop are judged separately, so one may
  // be applied without the other.
  if (InRange(r.mat, r.skinData.Skin.size()) && r.skinData.Skin[static_cast<std::size_t>(r.mat)].isUnlock)
    SetDressSkin();
  if (InRange(r.propsno, r.skinData.Item.size()) && r.skinData.Item[static_cast<std::size_t>(r.propsno)].isUnlock)
    for (const ObjectRef& p : players)
      if (p) ShowPropOnly(r.propsno, *p);
}

void SkinManager::PlayerPropsAndSkinSet() {
  // The indices are fitted again before use, since the record can have changed since Start.
  FitIndices();
  if (Player::instanc && Player::instanc->player_state == SelctPlayer::PLAYER) {
    SetSkins();
    return;
  }
  // Seeking: the hider model wears no prop for the match.
  const ::Skin* model = players.empty() ? nullptr : SkinOf(players[0]);
  const ::Skin* preview = SkinOf(SkinPlayer);
  if (!model) return;
  // With a preview model only the prop slots that both models have are switched off: 5 on the
  // preview and 8 on the model means slots 0 to 4. Without a preview it is all of the model's.
  const std::size_t n = preview ? std::min(preview->Props.size(), model->Props.size()) : model->Props.size();
  for (std::size_t i = 0; i < n; ++i) ops::SetActive(model->Props[i], false);
}

// ---- Pages --------------------------------------------------------------------------------

void SkinManager::SkinSelect() {
  ops::SetActive(ObjAdBtn3, false);
  ops::SetActive(ObjMoneyBtn3, false);
  ops::SetActive(SkinPlayer, true);
  ops::SetActive(SkinPanel, true);
  ops::SetActive(Skin_PanelSelectImg, true);
  ops::SetActive(Props_PanelSelectImg, false);
  ops::SetActive(PropsPanel, false);
  // Buttons of both pages go first; the tap on entry 0 below brings back the ones this page needs.
  // Done the other way round, a locked entry 0 would be left without its buttons.
  for (const auto& button : {MonyButton, AdButton, MonyButton_Props, AdButton_Props}) SetShown(button, false);
  ops::SetActive(ObjMoneyBtn4, false);
  ops::SetActive(ObjAdBtn4, false);
  // Also moves currontNo onto this page. Without it, a prop 5 selected on the other page would
  // make the coin button act on skin 5.
  OnSkinSelectButtonClick(0);
  Time_t = 0.f;
}

void SkinManager::PropsSelct() {
  ops::SetActive(ObjAdBtn3, false);
  ops::SetActive(ObjMoneyBtn3, false);
  ops::SetActive(SkinPlayer, true);
  ops::SetActive(PropsPanel, true);
  ops::SetActive(Props_PanelSelectImg, true);
  ops::SetActive(Skin_PanelSelectImg, false);
  ops::SetActive(SkinPanel, false);
  for (const auto& button : {MonyButton, AdButton, MonyButton_Props, AdButton_Props}) SetShown(button, false);
  ops::SetActive(ObjMoneyBtn4, false);
  ops::SetActive(ObjAdBtn4, false);
  // Resets currontNo for the props page, as SkinSelect does for the skins.
  OnPropsButtonClick(0);
  Time_t = 0.f;
}

// ---- Tapping ------------------------------------------------------------------------------

void SkinManager::OnSkinSelectButtonClick(std::int32_t n) {
  // Nothing is saved in this handler. Start taps entry 0 before it reads the file again, and a
  // save here would put mat = 0 into the file ahead of that read.
  if (!gameData || !InRange(n, SkinCount())) return;
  GameData& r = gameData->record;
  const SkinData::Data& item = r.skinData.Skin[static_cast<std::size_t>(n)];
  // Set for locked entries too: the coin and video buttons act on this number.
  currontNo = n;
  if (item.isUnlock) {
    engine::Log::Info("解锁：" + std::to_string(n));
    SetShown(MonyButton, false);
    SetShown(AdButton, false);
    r.mat = n;
    SetDressSkin();
    ops::SetActive(SkinRightImg, true);
    ops::SetActive(PropsRightImg, false);
    ops::SetText(LockText, "");
  } else {
    ops::SetActive(ObjSkinLock, false);
    engine::Log::Info("未解锁：" + std::to_string(n));
    SetShown(MonyButton, true);
    SetShown(AdButton, true);
    ops::SetText(LockText, InRange(n, SkinTextLock.size()) ? SkinTextLock[static_cast<std::size_t>(n)] : "");
    ops::SetActive(SkinRightImg, false);
    ops::SetActive(PropsRightImg, false);
    // Having exactly the price is enough. A negative price counts as 0, so the button then works
    // with an empty purse.
    SetInteractable(MonyButton, r.Money >= CoinPrice(item.prize));
    ops::SetText(Money, std::to_string(item.prize));
    ops::SetText(Ad, std::to_string(item.adCount));
  }
  SetSkinSelectedImage(n, Skin);
  // Runs for owned and locked skins alike, so a locked one can be seen on the preview while the
  // players' models keep theirs.
  if (::Skin* preview = SkinOf(SkinPlayer)) preview->SetTexture(n);
}

void SkinManager::OnPropsButtonClick(std::int32_t n) {
  if (!gameData || !InRange(n, PropCount())) return;
  GameData& r = gameData->record;
  const SkinData::Data& item = r.skinData.Item[static_cast<std::size_t>(n)];
  currontNo = n;
  if (item.isUnlock) {
    SetShown(MonyButton_Props, false);
    SetShown(AdButton_Props, false);
    r.propsno = n;
    // Puts the prop on the players' models; SelectCapSkin at the end saves the choice.
    SetCapSkin();
    ops::SetActive(PropsRightImg, true);
    ops::SetActive(SkinRightImg, false);
    ops::SetText(LockText, "");
  } else {
    ops::SetActive(ObjPropLock, false);
    SetShown(MonyButton_Props, true);
    SetShown(AdButton_Props, true);
    ops::SetActive(SkinRightImg, false);
    ops::SetActive(PropsRightImg, false);
    ops::SetText(LockText, InRange(n, PropsTextLock.size()) ? PropsTextLock[static_cast<std::size_t>(n)] : "");
    SetInteractable(MonyButton_Props, r.Money >= CoinPrice(item.prize));
    ops::SetText(Money_Props, std::to_string(item.prize));
    ops::SetText(Ad_Props, std::to_string(item.adCount));
  }
  SetSkinSelectedImage(n, PropsSelectImg);
  SelectCapSkin(n);
}

void SkinManager::SelectCapSkin(std::int32_t n) {
  // Expects a record and an n inside the prop list, both checked by OnPropsButtonClick before it
  // calls. An owned prop is worn and saved, a locked one is only tried on by the preview.
  GameData& r = gameData->record;
  if (r.skinData.Item[static_cast<std::size_t>(n)].isUnlock) {
    r.propsno = n;
    SetSkinSelectedImage(n, PropsSelectImg);
    Save();
  } else if (SkinPlayer) {
    ShowPropOnly(n, *SkinPlayer);
  }
}

// ---- Buying with coins --------------------------------------------------------------------

void SkinManager::OnMonyButtonClick() {
  if (!gameData || !InRange(currontNo, SkinCount())) return;
  GameData& r = gameData->record;
  SkinData::Data& item = r.skinData.Skin[static_cast<std::size_t>(currontNo)];
  // Asked again at the press, because the button's state dates from the last tap on an entry and
  // the balance may have changed since.
  if (item.isUnlock || r.Money < CoinPrice(item.prize)) return;
  // Takes the price from the record and the stored "Coin" in one step. With 500 coins and a price
  // of 300, 200 remain; a negative price takes nothing.
  Mirror(SettingsOf(world()), StoredKeys::Coin, r.Money, engine::SaturatingSub(r.Money, CoinPrice(item.prize)));
  UpdateMoneyText();
  // Must precede SetDressSkin, which would otherwise give the Player the default material for a
  // skin still marked locked.
  item.isUnlock = true;
  r.mat = currontNo;
  SetDressSkin();
  if (GameManagerH::instanc) GameManagerH::instanc->UpdateMoneyText();
  SetShown(MonyButton, false);
  SetShown(AdButton, false);
  ops::SetActive(SkinRightImg, true);
  ops::SetText(LockText, "");  // the tick replaces the lock hint
  // Saved last, so the file gets the payment, the ownership and the worn skin together.
  Save();
}

void SkinManager::OnPropsMonyButtonClick() {
  if (!gameData || !InRange(currontNo, PropCount())) return;
  GameData& r = gameData->record;
  SkinData::Data& item = r.skinData.Item[static_cast<std::size_t>(currontNo)];
  // Same tests as for a skin; an owned prop cannot be paid for twice.
  if (item.isUnlock || r.Money < CoinPrice(item.prize)) return;
  Mirror(SettingsOf(world()), StoredKeys::Coin, r.Money, engine::SaturatingSub(r.Money, CoinPrice(item.prize)));
  UpdateMoneyText();
  item.isUnlock = true;
  r.propsno = currontNo;
  SetCapSkin();
  if (GameManagerH::instanc) GameManagerH::instanc->UpdateMoneyText();
  SetShown(MonyButton_Props, false);
  SetShown(AdButton_Props, false);
  ops::SetActive(PropsRightImg, true);
  ops::SetText(LockText, "");  // the tick replaces the lock hint
  Save();
}

// ---- Unlocking by video -------------------------------------------------------------------

void SkinManager::RequestVideo() {
  // Set before the video is asked for, so a reward reported during the call itself is accepted.
  // GiveReward clears it, which limits a shop request to one reward.
  videoRequested_ = true;
  if (MaxADManager::instance) MaxADManager::instance->ShowRewardedVideo();
}

void SkinManager::OnAdButtonClick() {
  if (!gameData || !InRange(currontNo, SkinCount())) return;
  gameData->record.mat = currontNo;  // before the video: a failed one leaves mat on a locked skin
  if (GameManagerH::instanc) GameManagerH::instanc->rewardType = RewardType::Skin;
  // Tells GiveReward which branch to take when the reward arrives.
  skinType = SkinType::Skin;
  RequestVideo();
}

void SkinManager::OnPropsAdButtonClick() {
  if (!gameData || !InRange(currontNo, PropCount())) return;
  // The prop is noted at the press, so tapping another entry before the reward arrives does not
  // change which prop receives it.
  capRewardedNumber = dressRewardedNumber = currontNo;
  if (GameManagerH::instanc) GameManagerH::instanc->rewardType = RewardType::Prop;
  skinType = SkinType::Prop;
  RequestVideo();
}

void SkinManager::OnPropADButtonClick(std::int32_t capNumber) {
  // Takes the prop from the caller and leaves currontNo and the game manager's rewardType
  // untouched.
  if (!gameData || !InRange(capNumber, PropCount())) return;
  capRewardedNumber = capNumber;
  skinType = SkinType::Prop;
  RequestVideo();
}

void SkinManager::GiveReward() {
  if (!gameData) return;
  GameData& r = gameData->record;
  auto& skins = r.skinData.Skin;
  auto& props = r.skinData.Item;
  // The shop branches count one video down and unlock at 0. The win-screen branches unlock at once
  // and do not look at videoRequested_.
  switch (skinType) {
    case SkinType::None:
      return;
    case SkinType::Skin: {
      // skinType stays set after a shop reward, so this flag is what stops a second call from
      // counting another video.
      if (!videoRequested_ || !InRange(currontNo, SkinCount())) return;
      videoRequested_ = false;
      SkinData::Data& item = skins[static_cast<std::size_t>(currontNo)];
      CountOneVideo(item);
      ops::SetText(Ad, "x " + std::to_string(item.adCount));
      // From adCount 2 the first video leaves 1 and the buttons stay; the second reaches 0 and
      // unlocks. A locked skin whose count is already 0 goes to -1 and unlocks with a single
      // video.
      if (item.adCount <= 0) {
        r.mat = currontNo;
        item.isUnlock = true;
        SetDressSkin();
        SetShown(MonyButton, false);
        SetShown(AdButton, false);
        ops::SetActive(SkinRightImg, true);
        ops::SetText(LockText, "");  // the tick replaces the lock hint
      }
      // Saved after every counted video, not just the last, so a partly paid unlock survives a
      // restart.
      Save();
      return;
    }
    case SkinType::Prop: {
      if (!videoRequested_) return;
      engine::Log::Info("capRewardedNumber:" + std::to_string(capRewardedNumber) + "  item长度：" +
                        std::to_string(props.size()));
      if (!InRange(capRewardedNumber, PropCount())) return;
      // Cleared only once the prop number has proved usable, just before the video is counted.
      videoRequested_ = false;
      SkinData::Data& item = props[static_cast<std::size_t>(capRewardedNumber)];
      CountOneVideo(item);
      ops::SetText(Ad_Props, "x " + std::to_string(item.adCount));
      if (item.adCount <= 0) {
        r.propsno = capRewardedNumber;
        item.isUnlock = true;
        SetCapSkin();
        SetSkinSelectedImage(capRewardedNumber, PropsSelectImg);
        SetShown(MonyButton_Props, false);
        SetShown(AdButton_Props, false);
        ops::SetActive(PropsRightImg, true);
        ops::SetText(LockText, "");  // the tick replaces the lock hint
      }
      Save();
      return;
    }
    case SkinType::WinScreenProps: {
      // A negative winScreenItemNo means no item was named, and the one before the progress index
      // is taken: props_no 4 gives prop 3. props_no 0 gives -1, which the range test below turns
      // away.
      const std::int32_t k = winScreenItemNo >= 0 ? winScreenItemNo : engine::SaturatingSub(r.props_no, 1);
      // Both are reset before the range test, so the reward is used up either way and a repeated
      // call ends in the None branch. k has to be read first.
      skinType = SkinType::None;
      winScreenItemNo = -1;
      if (!InRange(k, PropCount())) return;
      SkinData::Data& item = props[static_cast<std::size_t>(k)];
      item.adCount = 0;
      ops::SetText(Ad_Props, "x 0");
      r.propsno = k;
      item.isUnlock = true;
      SetCapSkin();
      SetSkinSelectedImage(k, PropsSelectImg);
      SetShown(MonyButton_Props, false);
      SetShown(AdButton_Props, false);
      Save();
      return;
    }
    case SkinType::WinScreenSkin: {
      // The skin counterpart: an unnamed item is the one before skinno, and skinno 10 gives skin
      // 9.
      const std::int32_t k = winScreenItemNo >= 0 ? winScreenItemNo : engine::SaturatingSub(r.skinno, 1);
      skinType = SkinType::None;
      winScreenItemNo = -1;
      if (!InRange(k, SkinCount())) return;
      SkinData::Data& item = skins[static_cast<std::size_t>(k)];
      item.adCount = 0;
      ops::SetText(Ad, "x 0");
      r.mat = k;
      // Set before dressing for the same reason as in a purchase: the Player's material depends on
      // it.
      item.isUnlock = true;
      SetDressSkin();
      SetShown(MonyButton, false);
      SetShown(AdButton, false);
      Save();
      return;
    }
  }
}

// ---- Balance and lock popup ---------------------------------------------------------------

void SkinManager::UpdateMoneyText() {
  if (gameData && CoinText) CoinText->text = std::to_string(gameData->record.Money);
}

void SkinManager::LockPopupCall() { StartCoroutine(LockPopupSteps()); }

engine::Routine SkinManager::LockPopupSteps() {
  ops::ScaleTo(LockPopup, 1.f, kLockPopupTween).SetEase(engine::Ease::Linear);
  co_yield engine::Wait(kLockPopupShown);
  ops::ScaleTo(LockPopup, 0.f, kLockPopupTween).SetEase(engine::Ease::Linear);
}

const engine::FieldTable* SkinManager::fields() const {
  using S = SkinManager;
  // Built once on the first call; the later ones return the same table.
  static const engine::FieldTable table = engine::FieldTable::Of<S>()
      .Add("gameData", &S::gameData)
      .Add("skinType", &S::skinType)
      .Add("players", &S::players)
      .Add("SkinPlayer", &S::SkinPlayer)
      .Add("currontNo", &S::currontNo)
      .Add("Skin", &S::Skin)
      .Add("PropsSelectImg", &S::PropsSelectImg)
      .Add("Money", &S::Money)
      .Add("Ad", &S::Ad)
      .Add("MonyButton", &S::MonyButton)
      .Add("AdButton", &S::AdButton)
      .Add("Money_Props", &S::Money_Props)
      .Add("Ad_Props", &S::Ad_Props)
      .Add("MonyButton_Props", &S::MonyButton_Props)
      .Add("AdButton_Props", &S::AdButton_Props)
      .Add("SkinPanel", &S::SkinPanel)
      .Add("PropsPanel", &S::PropsPanel)
      .Add("Skin_PanelSelectImg", &S::Skin_PanelSelectImg)
      .Add("Props_PanelSelectImg", &S::Props_PanelSelectImg)
      .Add("SkinRightImg", &S::SkinRightImg)
      .Add("PropsRightImg", &S::PropsRightImg)
      .Add("ObjSkinLock", &S::ObjSkinLock)
      .Add("ObjPropLock", &S::ObjPropLock)
      .Add("ObjMoneyBtn3", &S::ObjMoneyBtn3)
      .Add("ObjAdBtn3", &S::ObjAdBtn3)
      .Add("ObjMoneyBtn4", &S::ObjMoneyBtn4)
      .Add("ObjAdBtn4", &S::ObjAdBtn4)
      .Add("Money_character", &S::Money_character)
      .Add("Ad_character", &S::Ad_character)
      .Add("LockText", &S::LockText)
      .Add("LockPopup", &S::LockPopup)
      .Add("CoinText", &S::CoinText)
      .Add("isSkin", &S::isSkin)
      .Add("Time_t", &S::Time_t)
      .Add("capRewardedNumber", &S::capRewardedNumber)
      .Add("dressRewardedNumber", &S::dressRewardedNumber)
      .Add("winScreenItemNo", &S::winScreenItemNo);
  return &table;
}
