// The main editor window on Windows, built from the main window's layout table. It renders the
// editor's state of the main window and turns the player's clicks, choices and typing into the
// editor's commands; what a command decides comes back as state to show and notices to answer.
// The skin itself is this window's own: the outline, the title label that drags the window, the
// banners and the forum label that open web pages, minimise and close.
#pragma once

#include <filesystem>

#include "win32/skinned_window.h"

namespace osv {

class FrmMain : public SkinnedWindow {
 public:
  FrmMain();

 protected:
  void OnPress(const editor::Control& control, UINT message, WPARAM keys) override;
  void OnRelease(const editor::Control& control) override;
  void OnClick(const editor::Control& control) override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  int DropReach(const editor::Control& control) const override;
};

}  // namespace osv
