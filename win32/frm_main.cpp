/*
 * Connects the main window's controls to editor::MainEditor in both directions. The player's
 * events enter through the SkinnedWindow hooks, are told apart by control name (array elements by
 * the number in brackets) and become editor commands. A command that returns an Outcome goes
 * through Show, which plays its notices and questions before it renders. Render copies the
 * editor's state into the controls, and rendering_ is set meanwhile so that OnNotify ignores what
 * those writes raise.
 */
#include "win32/frm_main.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/item_editor.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/sheet_fields.h"
#include "win32/app_settings.h"
#include "win32/frm_item_editor.h"
#include "win32/long_path.h"
#include "win32/message_box.h"
#include "win32/window_shell.h"

namespace osv {
namespace {

// The element number of an array element's name ("imgURL(3)" is 3), or -1 for another name.
int ElementOf(std::string_view name, std::string_view array) {
  // The shortest element name is three characters longer than its array's: "imgURL(3)" has 6 + 3 =
  // 9. The length test also comes before the bracket is read, so that position exists.
  if (!name.starts_with(array) || name.size() < array.size() + 3 || name[array.size()] != '(') {
    return -1;
  }
  int index = 0;
  for (char c : name.substr(array.size() + 1)) {
    if (c == ')') return index;
    if (c < '0' || c > '9') return -1;
    // For "cbZB(12)" the index goes from 0 to 1, then to 1 * 10 + 2 = 12, and the closing bracket
    // returns it.
    index = index * 10 + (c - '0');
  }
  return -1;
}

// A combo's choice by the player: a pick from its dropped list, or an arrow key on the closed
// field (which changes the choice at once).
bool IsChoice(HWND combo, UINT code) {
  // While the list is down, CBN_SELCHANGE does not count, because CBN_SELENDOK reports the pick.
  return code == CBN_SELENDOK ||
         (code == CBN_SELCHANGE && SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == FALSE);
}

}  // namespace

// Build creates the controls, so everything that names one follows it. The lists filled here are
// not touched again by Render, which sets just the choices in them.
FrmMain::FrmMain(SaveRun& run, const std::filesystem::path& folder)
    : SkinnedWindow(editor::MainWindowLayout(), settings::kAppTitle, nullptr),
      run_(run),
      editor_(run, folder) {
  Build();
  SetCaption("lbMe",
             text::Title(settings::kAppTitle, settings::kVersionMajor, settings::kVersionMinor));
  SetEntries("cbmyMan", Roster());
  SetEntries("cbWZ", RuneList());
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    SetEntries(editor::ElementName("cbZB", slot), GearList());
  }
  // Without this the window gets no WM_DROPFILES, which OnMessage turns into ShowSaves.
  DragAcceptFiles(handle(), TRUE);
  Render();
}

void FrmMain::ShowSaves(const std::filesystem::path& given) { Show(editor_.ListSaves(given)); }

// An answer can bring a further question, so the state is rendered once, after the whole chain of
// dialogs has ended.
void FrmMain::Show(editor::Outcome outcome) {
  ShowOutcome(handle(), std::move(outcome), [this](bool ok) { return editor_.Answer(ok); });
  Render();
}

void FrmMain::Render() {
  const editor::MainState& state = editor_.state();
  // An edit box sends EN_CHANGE before SetText returns, so a flag held for the length of this
  // method covers it. Without the flag OnNotify would hand the window's own text to the editor as
  // typing.
  rendering_ = true;
  // Refilling a combo clears its choice, so the choice is set after the entries, and on every
  // render.
  if (Entries("cbSavedFiles") != state.saves) SetEntries("cbSavedFiles", state.saves);
  SetChoice("cbSavedFiles", state.chosenSave);
  // Text that already matches is left alone, because setting it again would send the caret back to
  // the start.
  if (Text("txtMyName") != state.heroName) SetText("txtMyName", state.heroName);
  if (Text("txtMoney") != state.money) SetText("txtMoney", state.money);
  SetChoice("cbmyMan", state.roster);
  for (int box = 0; box < kSheetBoxCount; ++box) {
    const std::string name = editor::ElementName("Text1", box);
    const std::string& value = SheetBoxValue(state.sheet, box);
    if (Text(name) != value) SetText(name, value);
  }
  for (int slot = 0; slot < CharacterRecord::kRuneSlots; ++slot) {
    SetCaption(editor::ElementName("lbWZ", slot),
               state.sheet.runes[static_cast<std::size_t>(slot)].caption);
  }
  for (int slot = 0; slot < CharacterRecord::kArmourSlots; ++slot) {
    const std::string name = editor::ElementName("cbZB", slot);
    SetChoice(name, state.sheet.armour[static_cast<std::size_t>(slot)].selected);
    // The cue shows while the combo has no choice: with selected at -1 the slot displays its
    // ArmourCaption instead of an empty field.
    SetCueText(name, state.ArmourCaption(slot));
  }
  if (state.pickerShown) {
    // One picker combo serves all the rune slots: it is moved onto the label of the slot being
    // edited and raised above the other controls. SWP_NOSIZE makes the two zeros for its size
    // count for nothing.
    const RECT slot = Place(editor::ElementName("lbWZ", state.pickerSlot));
    SetWindowPos(Child("cbWZ"), HWND_TOP, slot.left, slot.top, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetChoice("cbWZ", state.pickerChoice);
  } else {
    SetShown("cbWZ", false);
  }
  std::vector<std::string> party;
  for (const editor::PartyLine& line : state.party) party.push_back(line.text);
  if (Entries("lstCurMan") != party) SetEntries("lstCurMan", party);
  SetChoice("lstCurMan", state.partyLine);
  rendering_ = false;
}

void FrmMain::OnPress(const editor::Control& control, UINT message, WPARAM keys) {
  const bool plainLeft = message == WM_LBUTTONDOWN && IsPlainLeftPress(keys);
  // The number is checked against the address table before it is used as an index. A press with
  // another button on a banner ends here without effect.
  if (const int banner = ElementOf(control.name, "imgURL");
      banner >= 0 && banner < static_cast<int>(std::size(settings::kBannerUrls))) {
    if (plainLeft) OpenLink(settings::kBannerUrls[banner]);
    return;
  }
  if (control.name == "lbMe") {
    if (plainLeft) DragWindow(handle());
    return;
  }
  if (ElementOf(control.name, "lbManEditor") >= 0) {
    SetColour(control.name, ColourOf(editor::kPressedCaptionColour));
  }
}

// For the left button the base class passes the label that was pressed, even when the pointer has
// since left it, so the colour is restored after a drag off the label too.
void FrmMain::OnRelease(const editor::Control& control) {
  if (ElementOf(control.name, "lbManEditor") >= 0) {
    SetColour(control.name, GetSysColor(COLOR_BTNTEXT));
  }
}

void FrmMain::OnClick(const editor::Control& control) {
  // The order is that of the label numbers: lbManEditor(0) adds, lbManEditor(1) removes and
  // lbManEditor(2) replaces.
  constexpr editor::PartyCommand kPartyCommands[] = {
      editor::PartyCommand::Add, editor::PartyCommand::Remove, editor::PartyCommand::Replace};
  if (control.name == "lbMini") {
    ShowWindow(handle(), SW_MINIMIZE);
  } else if (control.name == "lbClose") {
    // Destroying the window sends WM_DESTROY, and OnMessage answers that by posting the quit that
    // ends the message loop.
    DestroyWindow(handle());
  } else if (control.name == "lbFocum") {
    OpenLink(settings::kForumUrl);
  } else if (control.name == "lbSave") {
    Show(editor_.Save());
  } else if (control.name == "lbItemEditor") {
    OpenItemEditor();
  } else if (const int slot = ElementOf(control.name, "lbWZ"); slot >= 0) {
    editor_.ClickRuneSlot(slot);
    Render();
  } else if (const int command = ElementOf(control.name, "lbManEditor");
             command >= 0 && command < static_cast<int>(std::size(kPartyCommands))) {
    Show(editor_.RunPartyCommand(kPartyCommands[command]));
  }
}

void FrmMain::OnNotify(const editor::Control& control, UINT code) {
  if (rendering_) return;
  const std::string_view name = control.name;
  HWND child = Child(name);
  // Typing is passed on at each change without a Render, so the box is not rewritten while the
  // player is still in it.
  if (control.kind == editor::ControlKind::TextBox) {
    if (code != EN_CHANGE) return;
    if (name == "txtMyName") {
      editor_.EditHeroName(Text(name));
    } else if (name == "txtMoney") {
      editor_.EditMoney(Text(name));
    } else if (const int box = ElementOf(name, "Text1"); box >= 0) {
      editor_.EditBox(box, Text(name));
    }
    return;
  }
  if (name == "lstCurMan") {
    if (code == LBN_SELCHANGE) Show(editor_.ChoosePartyLine(Choice(name)));
    return;
  }
  // The controls handled from here on are combos; the list box has left above, because IsChoice
  // sends a message that combos alone understand.
  if (!IsChoice(child, code)) return;
  const int choice = Choice(name);
  if (name == "cbSavedFiles") {
    Show(editor_.ChooseSave(choice));
  } else if (name == "cbmyMan") {
    Show(editor_.ChooseCharacter(choice));
  } else if (name == "cbWZ") {
    editor_.ChooseRune(choice);
    Render();
  } else if (const int slot = ElementOf(name, "cbZB"); slot >= 0) {
    editor_.ChooseArmour(slot, choice);
    Render();
  }
}

void FrmMain::OpenItemEditor() {
  // Read before the main window hides, so that a save that cannot be read is told over it.
  editor::Outcome opening;
  std::unique_ptr<editor::ItemEditor> opened =
      editor::ItemEditor::Open(run_, editor_.shownSave(), opening);
  // The outcome is shown whether or not an editor was opened, but the modal window needs one. It
  // keeps just a reference to the editor, which `opened` holds until ShowModal has returned.
  ShowOutcome(handle(), std::move(opening), {});
  if (opened) FrmItemEditor::ShowModal(handle(), *opened);
}

bool FrmMain::OnMessage(UINT message, WPARAM w, LPARAM /*l*/, LRESULT& result) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      result = 0;
      return true;
    case WM_DROPFILES: {
      // One file or folder: what a drop of several would mean is no one's guess.
      HDROP drop = reinterpret_cast<HDROP>(w);
      std::wstring path;
      // The index 0xFFFFFFFF asks for the number of dropped files instead of a name.
      if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        // The first call gives the length without the terminator, and the second gives the
        // characters copied, again without it. For C:\save the buffer is 8 long and then cut back
        // to 7.
        path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
        path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
      }
      // This frees the drop's memory, so it waits until the path is copied, and comes before
      // ShowSaves, which may hold the player in a dialog.
      DragFinish(drop);
      if (!path.empty()) ShowSaves(Unlimited(path));
      result = 0;
      return true;
    }
    default: return false;
  }
}

}  // namespace osv
