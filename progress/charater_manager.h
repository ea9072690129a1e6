#pragma once
// CharaterManager: the seeker character shop, reached through CharaterManager::Instance
// (set at creation; a later one replaces it).
//
// Every player owns seeker 0; a seeker opened for sale (IsOpen) is bought with coins or
// unlocked by its count of reward videos. Tapping an owned seeker selects it: it becomes the
// game manager's Enemy_Player, is moved to the level's seeker position and the shop's follow
// camera is pointed at it. Ownership and prices are `data.newCharcter.Enemy_New`, the
// selection `data.Enemy_No`.
//
// Rules a reader would not guess:
// - A selection by tap is not saved at once; the next save of the record carries it. A buy
//   and a video unlock save at once.
// - A selection read from a save that is past the seekers of this scene (a save from a build
//   with more seekers) falls back to seeker 0 with one warning.
// - Buying an owned seeker, one not for sale, or one that costs more than the balance
//   changes nothing: a second press of the buy button buys nothing more.
// - A reward video counts towards the tapped seeker only when the video button asked for it;
//   each such video counts once (the pending flag is cleared when it is counted). The video
//   button clears the game manager's pending reward kind, so its video grants nothing else.
// - The seeker page's placeholder buttons and texts for seekers not yet for sale, and the
//   skin shop's tick marks and page objects it hides, are scene references of this shop.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "progress/progress_record.h"

enum class ChartecrType : std::int32_t { None = 0, Enemy = 1 };

class CharaterManager : public engine::Behaviour {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;
  using ObjectList = std::vector<ObjectRef>;

  static inline CharaterManager* Instance = nullptr;

  ChartecrType chartecrType = ChartecrType::None;  // Enemy: a seeker video is pending
  engine::Ref<ProgressRecord> data;
  // The seeker characters in the level, one per record entry; exactly one is shown.
  ObjectList NewCharcter;
  ObjectRef CurrentCracter;  // set at run time
  std::int32_t CurronSelectNo = 0;
  ObjectList SkinPlayerList;  // the shop's preview models, one per seeker
  ObjectList SelectCracter;   // per-seeker marker objects; entries may be empty
  ObjectList SlectImg;        // the highlights of the seeker buttons
  engine::Ref<engine::Button> MoneyButton;
  engine::Ref<engine::Button> AdButton;
  engine::Ref<engine::Text> MoneyText;
  engine::Ref<engine::Text> AdText;
  engine::Ref<engine::Text> UnlockText;
  std::vector<std::string> Unlock_Text;  // one hint per seeker
  ObjectRef UnlockImg;
  ObjectRef RightImg;
  ObjectRef ObjnewRight;
  ObjectRef NewENemyPanel;
  ObjectRef NewEnemySelectImg;
  ObjectRef EnemyCam;  // carries the shop's follow camera

  // The skin shop's parts the seeker page shows or hides.
  ObjectRef ObjMoneyBtn4;  // placeholder buy buttons for a seeker not yet for sale
  ObjectRef ObjAdBtn4;
  engine::Ref<engine::Text> Money_character;
  engine::Ref<engine::Text> Ad_character;
  ObjectRef SkinRightImg;
  ObjectRef PropsRightImg;
  ObjectList SkinShopParts;  // preview model, pages, highlights, buy buttons of skins and props

  ObjectRef ShopScreen;  // the screen the start screen's shop button opens

  // After the game manager's start-up, which reads the save file a second time.
  int executionOrder() const override { return 10; }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void AfterUnlock();
  void StartPlayerSet(std::int32_t A);
  void EnemySelect();
  void SelctPlayer(std::int32_t No);
  void OnMonyButtonClick();
  void OnAdButtonClick();
  void OnRewardCharcter();
  void CharActive();
  void NewEnemyActive();
  void SkinPlayerSet();
  void SetPlayer();

  // The start screen's shop button and the shop's close button.
  void OpenShop();
  void CloseShop();

  const engine::FieldTable* fields() const override;

 private:
  ::NewCharcter::Data* Entry(std::int32_t index);
  // Puts a selection that has no seeker in this scene back on seeker 0 (one warning per run).
  void CheckSelection();
  bool warnedSelection_ = false;
  void ShowOffer(const ::NewCharcter::Data& seeker);
  void Highlight(std::int32_t No);
};
