/*
 * Carries a message from whatever thread asks to the panel and its text, then leaves the hiding to
 * a timed coroutine. Awake supplies the dispatcher and the handle Show relies on.
 */
#include "sdk/toast_mgr.h"

#include <utility>

void ToastMgr::Awake() {
  if (!CheckInstance()) return;
  app_ = &world().app();
  self_ = this;
}

void ToastMgr::Show(const std::string& mess, std::function<void()>) {
  // Until Awake has passed its instance check there is no dispatcher, and the message is dropped.
  if (!app_) return;
  // Only the handle is copied here; whether the toast still exists is asked on the main thread.
  app_->Post([self = self_, mess] {
    if (ToastMgr* toast = self.get(); toast && !toast->isDestroying()) toast->Present(mess);
  });
}

void ToastMgr::Present(const std::string& mess) {
  if (panel) panel->SetActive(true);
  if (toastText) toastText->text = mess;
  // With a 2 s wait, a message 1.5 s after another would otherwise vanish at 2 s, not 3.5 s.
  StopCoroutine(hide_);
  if (gameObject().activeInHierarchy()) hide_ = StartCoroutine(HideLater());
}

engine::Routine ToastMgr::HideLater() {
  co_yield engine::WaitRealtime(showSeconds);
  if (panel) panel->SetActive(false);
}

const engine::FieldTable* ToastMgr::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<ToastMgr>()
      .Add("toastText", &ToastMgr::toastText)
      .Add("panel", &ToastMgr::panel)
      .Add("showSeconds", &ToastMgr::showSeconds);
  return &table;
}
