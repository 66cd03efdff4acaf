// The item editor on Windows, built from its layout table: shown modal while the main window is
// hidden, it renders the editor's inventory state and turns the player's choices into the
// editor's commands. Its five outline images drag it; Escape and its close label close it.
#pragma once

#include "editor/item_editor.h"
#include "win32/skinned_window.h"

namespace osv {

class FrmItemEditor : public SkinnedWindow {
 public:
  // Hides `main`, shows the item editor on `items` until it is closed, then shows `main` again
  // where it was. The editor's save is closed when this returns.
  static void ShowModal(HWND main, editor::ItemEditor& items);

 protected:
  void OnPress(const editor::Control& control, UINT message, WPARAM keys) override;
  void OnClick(const editor::Control& control) override;
  void OnNotify(const editor::Control& control, UINT code) override;
  void OnListClick(const editor::Control& list, int index) override;
  bool OnListKey(const editor::Control& list, WPARAM key) override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  FrmItemEditor(HWND main, editor::ItemEditor& items);
  void Render();
  void Add(int catalogueIndex);
  void Close();

  editor::ItemEditor& items_;
};

}  // namespace osv
