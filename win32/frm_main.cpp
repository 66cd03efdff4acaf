#include "win32/frm_main.h"

#include <shellapi.h>

#include <string>

#include "editor/texts.h"
#include "editor/window_layout.h"
#include "win32/app_settings.h"
#include "win32/window_shell.h"

namespace osv {
namespace {

constexpr COLORREF kPressedColour = RGB(255, 0, 0);
// The armour lists and the roster drop this far (field and list together), showing many entries.
constexpr int kLongListReach = 500;
constexpr std::string_view kLongLists[] = {"cbZB(0)", "cbZB(1)", "cbZB(2)", "cbmyMan"};
constexpr std::string_view kBanner = "imgURL(";
constexpr std::string_view kPartyLabel = "lbManEditor(";

// The element number of an array element's name ("imgURL(3)" is 3), or -1 for another name.
int ElementOf(std::string_view name, std::string_view array) {
  if (!name.starts_with(array)) return -1;
  int index = 0;
  for (char c : name.substr(array.size())) {
    if (c == ')') return index;
    index = index * 10 + (c - '0');
  }
  return -1;
}

}  // namespace

FrmMain::FrmMain()
    : SkinnedWindow(editor::MainWindowLayout(), settings::kAppTitle, nullptr) {
  Build();
  SetCaption("lbMe", text::Title(settings::kAppTitle, settings::kVersionMajor,
                                 settings::kVersionMinor));
}

int FrmMain::DropReach(const editor::Control& control) const {
  for (std::string_view name : kLongLists) {
    if (control.name == name) return kLongListReach;
  }
  return 0;
}

void FrmMain::OnPress(const editor::Control& control, UINT message, WPARAM keys) {
  const bool plainLeft = message == WM_LBUTTONDOWN && IsPlainLeftPress(keys);
  if (const int banner = ElementOf(control.name, kBanner);
      banner >= 0 && banner < static_cast<int>(std::size(settings::kBannerUrls))) {
    if (plainLeft) OpenLink(settings::kBannerUrls[banner]);
    return;
  }
  if (control.name == "lbMe") {
    if (plainLeft) DragWindow(handle());
    return;
  }
  if (ElementOf(control.name, kPartyLabel) >= 0) SetColour(control.name, kPressedColour);
}

void FrmMain::OnRelease(const editor::Control& control) {
  if (ElementOf(control.name, kPartyLabel) >= 0) SetColour(control.name, GetSysColor(COLOR_BTNTEXT));
}

void FrmMain::OnClick(const editor::Control& control) {
  if (control.name == "lbMini") {
    ShowWindow(handle(), SW_MINIMIZE);
  } else if (control.name == "lbClose") {
    DestroyWindow(handle());
  } else if (control.name == "lbFocum") {
    OpenLink(settings::kForumUrl);
  }
}

bool FrmMain::OnMessage(UINT message, WPARAM /*w*/, LPARAM /*l*/, LRESULT& result) {
  if (message != WM_DESTROY) return false;
  PostQuitMessage(0);
  result = 0;
  return true;
}

}  // namespace osv
