/*
 * Runs the item window as a nested message loop over an editor::ItemEditor that the caller owns.
 * The player's events arrive through the SkinnedWindow hooks and become commands to the item
 * editor, after which Render copies the resulting lists back into the controls. ShowModal pumps
 * messages until the editor's state reads closed, so the close label, Escape and WM_CLOSE need do
 * no more than call Close.
 */
#include "win32/frm_item_editor.h"

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "win32/message_box.h"
#include "win32/window_shell.h"

namespace osv {
namespace {

std::vector<std::string> CategoryCaptions() {
  std::vector<std::string> captions;
  for (const ItemCategoryRow& row : ItemCategory()) captions.emplace_back(row.caption);
  return captions;
}

}  // namespace

// Build has to come first: it creates the controls that SetEntries and Render look up by name. The
// categories and the catalogue are filled once here, while Render refreshes just the two inventory
// lists.
FrmItemEditor::FrmItemEditor(HWND main, editor::ItemEditor& items)
    : SkinnedWindow(editor::ItemEditorLayout(), text::kItemEditor, main), items_(items) {
  Build();
  SetEntries("Combo1", CategoryCaptions());
  SetEntries("lstItemAll", ItemCatalogue());
  Render();
}

void FrmItemEditor::ShowModal(HWND main, editor::ItemEditor& items) {
  FrmItemEditor window(main, items);
  ShowWindow(main, SW_HIDE);
  ShowWindow(window.handle(), SW_SHOW);
  MSG message{};
  bool quit = false;
  while (!items.state().closed) {
    // GetMessageW gives 0 for WM_QUIT and -1 for a failure; both leave the loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (IsDialogMessageW(window.handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Reached after a quit too, when nothing has closed the editor yet; after an ordinary close it
  // is a second call.
  items.Close();
  // The main window comes back before this one goes, so that the system activates it. Hidden,
  // not moved, it stands where it stood.
  ShowWindow(main, SW_SHOW);
  SetForegroundWindow(main);
  // This loop has taken WM_QUIT off the queue, so it is posted again with its exit code; otherwise
  // the program's own loop would go on waiting.
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
}

// The lists are compared before they are refilled, because SetEntries empties a list and with that
// loses its current line and scroll position.
void FrmItemEditor::Render() {
  const editor::ItemState& state = items_.state();
  if (Entries("lstItem") != state.normal) SetEntries("lstItem", state.normal);
  if (Entries("lstItemEx") != state.special) SetEntries("lstItemEx", state.special);
}

void FrmItemEditor::Add(int catalogueIndex) {
  ShowOutcome(handle(), items_.AddItem(catalogueIndex), {});
  Render();
}

void FrmItemEditor::Close() { items_.Close(); }

void FrmItemEditor::OnPress(const editor::Control& control, UINT message, WPARAM keys) {
  if (control.kind == editor::ControlKind::Image && message == WM_LBUTTONDOWN &&
      IsPlainLeftPress(keys)) {
    DragWindow(handle());
  }
}

void FrmItemEditor::OnClick(const editor::Control& control) {
  if (control.name == "lbClose") {
    Close();
  } else if (control.name == "lbSave") {
    ShowOutcome(handle(), items_.Save(), [this](bool ok) { return items_.Answer(ok); });
    Render();
  }
}

void FrmItemEditor::OnNotify(const editor::Control& control, UINT code) {
  if (control.name != "Combo1" || code != CBN_SELENDOK) return;
  items_.JumpToCategory(Choice("Combo1"));
  // A negative row means there is no line to go to, and the catalogue list stays as it is.
  const int first = items_.state().catalogueRow;
  if (first < 0) return;
  // Set by the window, the choice raises no notification: the jump adds nothing.
  SetChoice("lstItemAll", first);
  SendMessageW(Child("lstItemAll"), LB_SETTOPINDEX, static_cast<WPARAM>(first), 0);
}

void FrmItemEditor::OnListClick(const editor::Control& list, int index) {
  if (list.name == "lstItemAll") {
    Add(index);
  } else if (list.name == "lstItem" || list.name == "lstItemEx") {
    items_.RemoveItem(list.name == "lstItem" ? editor::ItemList::Normal : editor::ItemList::Special,
                      index);
    Render();
  }
}

// True tells the list's procedure that the key is used up; false hands it on to the list box, so
// the arrow keys still move the current line.
bool FrmItemEditor::OnListKey(const editor::Control& list, WPARAM key) {
  if (list.name == "lstItemAll") {
    if (key != VK_RETURN && key != VK_SPACE) return false;
    if (Choice("lstItemAll") >= 0) Add(Choice("lstItemAll"));
    return true;
  }
  // Only Delete removes the current line: a stray Space or Enter must not lose an item.
  if (key == VK_DELETE) {
    const int line = Choice(list.name);
    if (line >= 0) {
      items_.RemoveItem(list.name == "lstItem" ? editor::ItemList::Normal
                                               : editor::ItemList::Special,
                        line);
      Render();
    }
    return true;
  }
  return key == VK_RETURN || key == VK_SPACE;
}

bool FrmItemEditor::OnMessage(UINT message, WPARAM w, LPARAM /*l*/, LRESULT& result) {
  // Escape (a dialog's cancel) and the system's close command close it as its close label does.
  if ((message == WM_COMMAND && LOWORD(w) == IDCANCEL && HIWORD(w) == 0) || message == WM_CLOSE) {
    Close();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace osv
