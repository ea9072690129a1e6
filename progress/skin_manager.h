#pragma once
// The skin and prop shop: SkinManager, and Skin, the component of every model that can wear a
// skin and a prop.
//
// A skin is a material of the player's character, a prop an object worn on its head. Tapping an
// item previews it on the shop's model (SkinPlayer); an owned item is worn at once, a locked one
// shows its coin price, the reward videos it still needs and its lock hint. Ownership, prices,
// video counts and the worn items live in the shared record.
//
// Rules a reader would not guess:
// - Tapping an owned skin wears it in memory only; the record is saved by the next save. Owning
//   a prop by tapping it saves at once. Start-up taps skin 0 before the record is read again, so
//   the models show skin 0 until the next SetSkins (the start of a hide match) puts the saved
//   skin back on.
// - A purchase needs the coins and an item not yet owned: anything else changes nothing and
//   saves nothing, so a second press of a buy button buys nothing more.
// - A video grant (skinType Skin or Prop) counts only once for each video the shop asked for:
//   GiveReward without a request since the last grant does nothing.
// - Indices of the record that do not fit the shop's lists (a save from a build with more skins
//   or props) fall back to entry 0 with one warning (FitIndices) before they are used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "progress/progress_record.h"

namespace engine {
class Material;
}

// What the shop's next GiveReward grants.
enum class SkinType : std::int32_t {
  None = 0,
  Skin = 1,            // one video towards skin currontNo
  Prop = 2,            // one video towards prop capRewardedNumber
  WinScreenProps = 3,  // the prop of the unlock display, free
  WinScreenSkin = 4,   // the skin of the unlock display, free
};

// A model that wears skins and props.
class Skin : public engine::Component {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  std::vector<std::shared_ptr<engine::Material>> skin;  // (scene) one material per skin
  std::vector<ObjectRef> Props;                         // (scene) one object per prop
  ObjectRef mat;  // (scene) the object whose renderer shows the skin

  // The renderer of `mat` (skinned first, else plain) shows skin[textureNumber]; an index
  // outside the list changes nothing.
  void SetTexture(std::int32_t textureNumber);
  // Which entry of `skin` the renderer of `mat` shows now, or -1.
  std::int32_t ShownSkin() const;

  const engine::FieldTable* fields() const override;
};

class SkinManager : public engine::Behaviour {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;
  using ObjectList = std::vector<ObjectRef>;
  using TextRef = engine::Ref<engine::Text>;
  using ButtonRef = engine::Ref<engine::Button>;

  static constexpr float kClothChangeSeconds = 7.f;

  engine::Ref<ProgressRecord> gameData;
  SkinType skinType = SkinType::None;  // run time
  ObjectList players;   // (scene) the models dressed for a match; entry 0 gives the materials
  ObjectRef SkinPlayer;  // (scene) the preview model: a Skin and an Animator
  std::int32_t currontNo = 0;  // the item tapped last, in either tab

  ObjectList Skin;            // (scene) highlights of the skin buttons
  ObjectList PropsSelectImg;  // (scene) highlights of the prop buttons
  TextRef Money, Ad;          // price and videos of the tapped skin
  ButtonRef MonyButton, AdButton;
  TextRef Money_Props, Ad_Props;
  ButtonRef MonyButton_Props, AdButton_Props;
  ObjectRef SkinPanel, PropsPanel, Skin_PanelSelectImg, Props_PanelSelectImg;
  ObjectRef SkinRightImg, PropsRightImg;  // "worn" ticks
  ObjectRef ObjSkinLock, ObjPropLock;
  ObjectRef ObjMoneyBtn3, ObjAdBtn3;
  ObjectRef ObjMoneyBtn4, ObjAdBtn4;  // the seeker tab's buy buttons
  TextRef Money_character, Ad_character;
  TextRef LockText;
  std::vector<std::string> SkinTextLock;   // (scene) lock hint of each skin
  std::vector<std::string> PropsTextLock;  // (scene) lock hint of each prop
  ObjectRef LockPopup;
  TextRef CoinText;

  bool isSkin = false;  // the shop is open
  float Time_t = 0.f;   // seconds to the preview's next dress change
  std::int32_t capRewardedNumber = -1;
  std::int32_t dressRewardedNumber = -1;  // written, never read
  // The item the unlock display showed (run time, -1: none); the free grant gives that one.
  std::int32_t winScreenItemNo = -1;

  // Its start-up reads the save file again, so it runs before the game manager's start-up,
  // whose reads of the stored level counters must come last; and after the player's, whose
  // instance the dressing uses.
  int executionOrder() const override;
  void Start() override;
  void Update() override;

  void SkinSelect();
  void PropsSelct();
  void OnSkinSelectButtonClick(std::int32_t skin_Number);
  void OnPropsButtonClick(std::int32_t capNumber);
  void OnMonyButtonClick();
  void OnAdButtonClick();
  void OnPropsMonyButtonClick();
  void OnPropsAdButtonClick();
  void OnPropADButtonClick(std::int32_t capNumber);
  void GiveReward();
  void UpdateMoneyText();
  // Dresses the character models at the start of a match.
  void PlayerPropsAndSkinSet();
  void LockPopupCall();

  void SetSkins();
  void SetDressSkin();
  void SetCapSkin();

  // Puts mat, propsno, skinno and props_no back to 0 when they do not fit the shop's lists
  // (skinno and props_no may stand one past the end), with one warning; says whether all fitted.
  bool FitIndices();
  // How many skins and props the shop has: the record's entries that the scene's lists hold.
  std::size_t SkinCount() const;
  std::size_t PropCount() const;

  const engine::FieldTable* fields() const override;

 private:
  void SetSelectedDress(std::int32_t selectedDress, engine::GameObject& player);
  void SelectCapSkin(std::int32_t n);
  void ShowPropOnly(std::int32_t n, engine::GameObject& model);
  void RequestVideo();
  engine::Routine LockPopupSteps();

  bool videoRequested_ = false;  // a Skin or Prop video was asked for and not yet granted
};

// Shows list[selected] alone (every entry hidden when selected is outside the list).
void SetSkinSelectedImage(std::int32_t selected, const std::vector<engine::Ref<engine::GameObject>>& list);
