// A window of the program built from its layout table: the skin's pictures and labels drawn by
// the window itself, the boxes, combos and lists as the system's own controls, the outline cut
// to the layout's image rectangles. A window class on top renders the editor's state into it
// and turns the events it reports into the editor's commands.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/window_layout.h"
#include "win32/window_shell.h"

namespace osv {

struct SkinPicture;

class SkinnedWindow {
 public:
  SkinnedWindow(const SkinnedWindow&) = delete;
  SkinnedWindow& operator=(const SkinnedWindow&) = delete;
  virtual ~SkinnedWindow();

  HWND handle() const { return window_; }

  // The system's control of a box, combo or list of the layout; null for a painted control.
  HWND Child(std::string_view name) const;

  // A painted label's caption and colour.
  void SetCaption(std::string_view name, std::string_view utf8);
  void SetColour(std::string_view name, COLORREF colour);

  // Texts of boxes and combos, entries and choices of combos and lists.
  void SetText(std::string_view name, std::string_view utf8);
  std::string Text(std::string_view name) const;
  void SetEntries(std::string_view name, const std::vector<std::string>& entries);
  std::vector<std::string> Entries(std::string_view name) const;
  // What a drop-down's closed field shows while nothing is chosen.
  void SetCueText(std::string_view name, std::string_view utf8);
  void SetChoice(std::string_view name, int index);  // -1: none
  int Choice(std::string_view name) const;
  void SetShown(std::string_view name, bool shown);

  // Runs the system's message loop until the program's end is asked for.
  static int RunMessageLoop();

 protected:
  // `caption` is the system's caption of the window (taskbar, Alt+Tab).
  SkinnedWindow(const editor::WindowLayout& layout, std::string_view caption, HWND owner);

  // Creates the window and its controls, cuts the outline. Called by the derived constructor.
  void Build();

  // Events of painted controls (by design name): a press of any button, its release, and a
  // click (press and release of the left button on the same control; a double-click is one).
  virtual void OnPress(const editor::Control& /*control*/, UINT /*message*/, WPARAM /*keys*/) {}
  virtual void OnRelease(const editor::Control& /*control*/) {}
  virtual void OnClick(const editor::Control& /*control*/) {}
  // A notification (WM_COMMAND code) of a system control.
  virtual void OnNotify(const editor::Control& /*control*/, UINT /*code*/) {}
  // A list box's own mouse and keys: the left button released over its entry `index`, and a
  // key pressed in it; return true for a key the window took.
  virtual void OnListClick(const editor::Control& /*list*/, int /*index*/) {}
  virtual bool OnListKey(const editor::Control& /*list*/, WPARAM /*key*/) { return false; }
  // Anything else the window receives; return true when handled.
  virtual bool OnMessage(UINT /*message*/, WPARAM /*w*/, LPARAM /*l*/, LRESULT& /*result*/) {
    return false;
  }

  const editor::Control& Design(std::string_view name) const;
  RECT Place(std::string_view name) const;

 private:
  struct Built {
    const editor::Control* design = nullptr;
    RECT rect{};
    HWND child = nullptr;
    SkinLabel label;
    const SkinPicture* picture = nullptr;
    bool captionSet = false;
  };

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateControl(Built& built, int id);
  void Paint();
  Built* PaintedAt(POINT point);
  Built& Named(std::string_view name);
  const Built& Named(std::string_view name) const;
  HFONT FontFor(const editor::Font& font);

  const editor::WindowLayout& layout_;
  std::wstring caption_;
  HWND owner_;
  HWND window_ = nullptr;
  HWND tooltips_ = nullptr;
  std::vector<Built> controls_;
  std::map<std::string_view, std::size_t> byName_;
  std::vector<HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
  Built* pressed_ = nullptr;
  bool pressedTwice_ = false;
};

// Whole pixels of a design rectangle: each edge narrowed to the nearest whole pixel, halves to
// even, as the outline's rectangles are.
RECT PixelRect(const editor::DesignRect& design);

COLORREF ColourOf(const editor::Colour& colour);

}  // namespace osv
