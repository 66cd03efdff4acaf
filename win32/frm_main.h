// The main editor window on Windows, built from the main window's layout table. It renders the
// editor's state of the main window and turns the player's clicks, choices and typing into the
// editor's commands; what a command decides comes back as state to show and notices to answer.
// The skin itself is this window's own: the outline, the title label that drags the window, the
// banners and the forum label that open web pages, minimise and close.
#pragma once

#include <filesystem>

#include "editor/main_editor.h"
#include "editor/outcome.h"
#include "win32/skinned_window.h"

namespace osv {

class FrmMain : public SkinnedWindow {
 public:
  // `run` is the program's save state, shared with the item editor; `folder` is listed.
  FrmMain(SaveRun& run, const std::filesystem::path& folder);

  // Lists the folder `given` names, or the folder of the save file it names and chooses that
  // file; a path that cannot be used is told and changes nothing.
  void ShowSaves(const std::filesystem::path& given);

 protected:
  void OnPress(const editor::Control& control, UINT message, WPARAM keys) override;
  void OnRelease(const editor::Control& control) override;
  void OnClick(const editor::Control& control) override;
  void OnNotify(const editor::Control& control, UINT code) override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void Show(editor::Outcome outcome);
  void Render();
  void OpenItemEditor();

  SaveRun& run_;
  editor::MainEditor editor_;
  bool rendering_ = false;  // the window's own changes of its controls are no player's edits
};

}  // namespace osv
