/*
 * Builds a captionless window from an editor::WindowLayout and runs its painting, mouse handling
 * and messages for the derived windows. Text boxes, combos and lists become system child controls,
 * while images and labels are mere records in controls_ that Paint draws and PaintedAt finds under
 * the pointer. Procedure passes each message to Handle, which offers it to OnMessage first and
 * then turns input into the other hooks; list boxes report through ListProcedure. A control's id
 * is kFirstChildId plus its index in controls_, and Build must run before a control is used by
 * name.
 */
#include "win32/skinned_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <stdexcept>

#include "savefile/conversions.h"
#include "win32/resource_ids.h"
#include "win32/skin_picture.h"
#include "win32/skin_pictures.h"
#include "win32/wide_text.h"

namespace osv {
namespace {

constexpr wchar_t kWindowClass[] = L"osveditSkinnedWindow";
// Well above IDOK and IDCANCEL, so a command that IsDialogMessageW makes from Return or Escape is
// not taken for a control's: IDCANCEL, 2, gives the index -98, which Handle rejects.
constexpr int kFirstChildId = 100;
// What a combo's closed field draws around its text, top and bottom together.
constexpr int kComboFieldFrame = 6;
// Where the design keeps the toolkit's default: eight entries and the field.
constexpr int kDefaultDropReach = 150;

// Null stands for no picture, so callers test the result before they draw.
const SkinPicture* PictureOf(editor::Picture picture) {
  switch (picture) {
    case editor::Picture::MainBackground: return &skin::kMainBackground;
    case editor::Picture::Banner0: return &skin::kBanner0;
    case editor::Picture::Banner1: return &skin::kBanner1;
    case editor::Picture::Banner2: return &skin::kBanner2;
    case editor::Picture::Banner3: return &skin::kBanner3;
    case editor::Picture::Banner4: return &skin::kBanner4;
    case editor::Picture::PanelSheet: return &skin::kPanelSheet;
    case editor::Picture::StripBottom: return &skin::kStripBottom;
    case editor::Picture::StripTop: return &skin::kStripTop;
    case editor::Picture::PanelRunes: return &skin::kPanelRunes;
    case editor::Picture::ItemEditorBackground: return &skin::kItemEditorBackground;
    case editor::Picture::None: break;
  }
  return nullptr;
}

// These are the kinds without a child window: the window itself must draw them and find them under
// the mouse.
bool IsPainted(editor::ControlKind kind) {
  return kind == editor::ControlKind::Image || kind == editor::ControlKind::Label ||
         kind == editor::ControlKind::LabelButton;
}

void RegisterWindowClass() {
  // A static local runs its initialiser once, so the class is registered a single time however
  // many windows are built.
  static const bool registered = [] {
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    // A double-click comes as its own message, so that a label raises one click for it.
    type.style = CS_DBLCLKS;
    // The default procedure serves while the window is being created; Build puts Procedure in its
    // place once the window can find its object.
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(kWindowIconId));
    type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(kWindowIconId),
                                                 IMAGE_ICON, 16, 16, 0));
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = kWindowClass;
    return RegisterClassExW(&type) != 0;
  }();
  (void)registered;
}

}  // namespace

// Right and bottom are the first pixels outside, as RECT and PtInRect take them: left 10 and width
// 20 give right 30.
RECT PixelRect(const editor::DesignRect& design) {
  const editor::PixelRect pixels = design.Pixels();
  return {NarrowToInt32(pixels.left), NarrowToInt32(pixels.top),
          NarrowToInt32(pixels.left + pixels.width), NarrowToInt32(pixels.top + pixels.height)};
}

COLORREF ColourOf(const editor::Colour& colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

SkinnedWindow::SkinnedWindow(const editor::WindowLayout& layout, std::string_view caption,
                             HWND owner)
    : layout_(layout), caption_(Wide(caption)), owner_(owner) {}

// With its pointer cleared, the window sends the messages of its destruction to the default
// procedure. The derived object is gone by then, so its hooks must not be called, and its
// WM_DESTROY handling does not run. The fonts and brushes go after the window, whose controls use
// them until they are destroyed.
SkinnedWindow::~SkinnedWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  for (HFONT font : fonts_) DeleteObject(font);
  for (auto& [colour, brush] : brushes_) DeleteObject(brush);
}

void SkinnedWindow::Build() {
  RegisterWindowClass();
  const RECT size = PixelRect(layout_.size);
  // A window of its own (no owner) has a taskbar button, where a minimised one waits.
  window_ = CreateWindowExW(owner_ == nullptr ? WS_EX_APPWINDOW : 0, kWindowClass, caption_.c_str(),
                            WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, size.right, size.bottom, owner_, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // The object pointer is stored before the procedure is changed, so Procedure finds it from its
  // first message on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0,
                              0, 0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);

  std::vector<RECT> outline;
  // Room for all the controls is reserved first, so the records do not move in memory while the
  // window is being built.
  controls_.reserve(layout_.controls.size());
  int id = kFirstChildId;
  for (const editor::Control& design : layout_.controls) {
    // The name leads to an index, and the id follows the same count: the third control has index 2
    // and id 102. CreateControl must therefore run once for each entry, in this order.
    byName_.emplace(design.name, controls_.size());
    Built& built = controls_.emplace_back();
    built.design = &design;
    built.rect = PixelRect(design.place);
    CreateControl(built, id++);
    // Images alone make up the outline given to ShapeWindow.
    if (design.kind == editor::ControlKind::Image) outline.push_back(built.rect);
  }
  // The tab order is the order of the system's controls behind one another.
  HWND previous = HWND_TOP;
  for (std::string_view name : layout_.tabOrder) {
    // Labels and images have no child window and take no place in the tab order.
    HWND child = Named(name).child;
    if (child == nullptr) continue;
    // Each control is placed directly behind the one before it, starting from the top.
    SetWindowPos(child, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = child;
  }
  ShapeWindow(window_, outline);
}

// A size of 0 or less stands for the layout's own size. Each call makes a new font, and fonts_
// keeps it for the destructor to delete.
HFONT SkinnedWindow::FontFor(const editor::Font& font) {
  const double points = font.points > 0 ? font.points : layout_.font.points;
  HFONT made = CreateSongFont(points, font.bold, font.underline);
  fonts_.push_back(made);
  return made;
}

// Fills in one record according to its kind: an image gets a picture, a label its text, font and
// colour, and the rest a system control made by `make`.
void SkinnedWindow::CreateControl(Built& built, int id) {
  const editor::Control& design = *built.design;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const int width = built.rect.right - built.rect.left;
  const int height = built.rect.bottom - built.rect.top;
  // A hidden control is still created, just without WS_VISIBLE, so that SetShown can bring it up
  // later.
  const DWORD shown = design.hidden ? 0 : WS_VISIBLE;
  const DWORD child = WS_CHILD | WS_TABSTOP | shown;
  // The height is a parameter because a combo's window height also covers its dropped list.
  auto make = [&](const wchar_t* type, DWORD style, DWORD extended, int h) {
    built.child =
        CreateWindowExW(extended, type, L"", child | style, built.rect.left, built.rect.top, width,
                        h, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                        nullptr);
    SendMessageW(built.child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(design.font)), FALSE);
  };
  switch (design.kind) {
    case editor::ControlKind::Image:
      built.picture = PictureOf(design.picture);
      if (built.picture != nullptr) {
        // A stretch of exactly the control's size is preferred. Without one the picture keeps its
        // own size and is drawn from the control's top-left corner.
        const SkinPicture* sized = built.picture->at(width, height);
        if (sized != nullptr) built.picture = sized;
      }
      return;
    case editor::ControlKind::Label:
    case editor::ControlKind::LabelButton: {
      built.label.text = Wide(design.caption);
      built.label.font = FontFor(design.font);
      built.label.letterSpacing = static_cast<int>(std::lround(design.font.letterSpacing));
      built.label.colour = design.hasColour ? ColourOf(design.colour) : GetSysColor(COLOR_BTNTEXT);
      built.label.rect = built.rect;
      if (width == 0 || height == 0) {
        // Sized to its caption.
        HDC dc = GetDC(window_);
        HGDIOBJ old = SelectObject(dc, built.label.font);
        // The letter spacing widens the text, so it has to be set before the measuring.
        SetTextCharacterExtra(dc, built.label.letterSpacing);
        SIZE extent{};
        GetTextExtentPoint32W(dc, built.label.text.c_str(),
                              static_cast<int>(built.label.text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(window_, dc);
        // A left edge of 10 and a text 48 wide give a right edge of 58. Both rectangles are
        // updated, since built.rect serves mouse hits, repaints and the tooltip below, and
        // label.rect goes to DrawLabel.
        built.rect.right = built.rect.left + extent.cx;
        built.rect.bottom = built.rect.top + extent.cy;
        built.label.rect = built.rect;
      }
      if (!design.tooltip.empty()) {
        std::wstring tip = Wide(design.tooltip);  // the tooltip control keeps a copy
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // A label has no window of its own, so the tooltip control watches the parent's mouse
        // messages over this rectangle. It does so by subclassing the window, which is why Build
        // sets Procedure earlier: set afterwards, it would cut the tooltips out.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = static_cast<UINT_PTR>(id);
        tool.rect = built.rect;
        tool.lpszText = tip.data();
        SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
      }
      return;
    }
    case editor::ControlKind::TextBox:
      make(WC_EDITW, ES_AUTOHSCROLL | (design.readOnly ? ES_READONLY : 0), WS_EX_CLIENTEDGE,
           height);
      // A maximum of 0 leaves the system's own limit in place.
      if (design.maxLength > 0) SendMessageW(built.child, EM_LIMITTEXT, design.maxLength, 0);
      return;
    case editor::ControlKind::DropDown:
    case editor::ControlKind::EditableCombo: {
      const DWORD type =
          design.kind == editor::ControlKind::DropDown ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
      // The height given is the reach of field and dropped list together. Item -1 in the next
      // message is the closed field: a design height of 20 leaves 20 - 6 = 14 for its text.
      make(WC_COMBOBOXW, type | CBS_AUTOHSCROLL | WS_VSCROLL, 0,
           design.dropReach > 0 ? design.dropReach : kDefaultDropReach);
      // The closed field keeps the design's height; the list takes the rest of the reach.
      SendMessageW(built.child, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                   height - kComboFieldFrame);
      return;
    }
    case editor::ControlKind::ListBox:
      // LBS_NOINTEGRALHEIGHT keeps the design's height; without it the list would shrink to a
      // whole number of lines.
      make(WC_LISTBOXW, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE, height);
      // The id and the object pointer come back with each call of ListProcedure, which finds the
      // control's design from them.
      SetWindowSubclass(built.child, &ListProcedure, static_cast<UINT_PTR>(id),
                        reinterpret_cast<DWORD_PTR>(this));
      return;
  }
}

// The accessors that take a name come through here, so a name that is not in the layout throws
// instead of acting on a wrong control.
SkinnedWindow::Built& SkinnedWindow::Named(std::string_view name) {
  const auto found = byName_.find(name);
  if (found == byName_.end()) throw std::out_of_range("no control " + std::string(name));
  return controls_[found->second];
}

const SkinnedWindow::Built& SkinnedWindow::Named(std::string_view name) const {
  // The other overload does a mere lookup, so casting const away changes nothing.
  return const_cast<SkinnedWindow*>(this)->Named(name);
}

const editor::Control& SkinnedWindow::Design(std::string_view name) const {
  return *Named(name).design;
}

RECT SkinnedWindow::Place(std::string_view name) const { return Named(name).rect; }

HWND SkinnedWindow::Child(std::string_view name) const { return Named(name).child; }

void SkinnedWindow::SetCaption(std::string_view name, std::string_view utf8) {
  Built& built = Named(name);
  // A label has no window to hold its text, so the record is changed and its rectangle marked for
  // the next Paint.
  built.label.text = Wide(utf8);
  InvalidateRect(window_, &built.rect, FALSE);
}

void SkinnedWindow::SetColour(std::string_view name, COLORREF colour) {
  Built& built = Named(name);
  if (built.label.colour == colour) return;
  built.label.colour = colour;
  InvalidateRect(window_, &built.rect, FALSE);
}

void SkinnedWindow::SetText(std::string_view name, std::string_view utf8) {
  SetWindowTextW(Child(name), Wide(utf8).c_str());
}

std::string SkinnedWindow::Text(std::string_view name) const {
  HWND child = Child(name);
  // One place more than the length leaves room for the terminator. The reported length may exceed
  // the real one, so the text is cut to what was actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(),
                                                      static_cast<int>(text.size()))));
  return Utf8(text);
}

void SkinnedWindow::SetEntries(std::string_view name, const std::vector<std::string>& entries) {
  HWND child = Child(name);
  // List boxes and combos use different message numbers for the same operation, so the kind
  // chooses between them here and in the methods below.
  const bool list = Design(name).kind == editor::ControlKind::ListBox;
  // Drawing is switched off while the entries change, to avoid a repaint for each one. Switching
  // it on again draws nothing by itself, hence the InvalidateRect at the end.
  SendMessageW(child, WM_SETREDRAW, FALSE, 0);
  SendMessageW(child, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
  for (const std::string& entry : entries) {
    const std::wstring text = Wide(entry);
    SendMessageW(child, list ? LB_ADDSTRING : CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(text.c_str()));
  }
  SendMessageW(child, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(child, nullptr, TRUE);
}

// Reads the entries back from the control itself, so a window can compare them with its state and
// skip a refill.
std::vector<std::string> SkinnedWindow::Entries(std::string_view name) const {
  HWND child = Child(name);
  const bool list = Design(name).kind == editor::ControlKind::ListBox;
  const int count = static_cast<int>(SendMessageW(child, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) {
    const LRESULT length =
        SendMessageW(child, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // The reported length leaves out the terminator that the control writes, so the buffer is one
    // longer and cut back afterwards.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(child, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    entries.push_back(Utf8(text));
  }
  return entries;
}

void SkinnedWindow::SetCueText(std::string_view name, std::string_view utf8) {
  const std::wstring text = Wide(utf8);
  SendMessageW(Child(name), CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// An index of -1 clears the choice. Neither message makes the control notify its parent, so a
// choice set here does not reach OnNotify.
void SkinnedWindow::SetChoice(std::string_view name, int index) {
  const bool list = Design(name).kind == editor::ControlKind::ListBox;
  SendMessageW(Child(name), list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Gives -1 when nothing is chosen, for lists and combos alike.
int SkinnedWindow::Choice(std::string_view name) const {
  const bool list = Design(name).kind == editor::ControlKind::ListBox;
  return static_cast<int>(SendMessageW(Child(name), list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
}

void SkinnedWindow::SetShown(std::string_view name, bool shown) {
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(Child(name), shown ? SW_SHOWNA : SW_HIDE);
}

LRESULT CALLBACK SkinnedWindow::ListProcedure(HWND list, UINT message, WPARAM w, LPARAM l,
                                              UINT_PTR id, DWORD_PTR self) {
  auto* window = reinterpret_cast<SkinnedWindow*>(self);
  // The reverse of the numbering in Build: id 102 is index 2.
  const editor::Control& design =
      *window->controls_[static_cast<std::size_t>(static_cast<int>(id) - kFirstChildId)].design;
  switch (message) {
    case WM_GETDLGCODE:
      // Return reaches the list instead of the window's default command.
      if (l != 0 && reinterpret_cast<const MSG*>(l)->message == WM_KEYDOWN &&
          reinterpret_cast<const MSG*>(l)->wParam == VK_RETURN) {
        return DLGC_WANTALLKEYS;
      }
      break;
    case WM_KEYDOWN:
      // A key the window has used does not reach the list box, which would otherwise act on it as
      // well.
      if (window->OnListKey(design, w)) return 0;
      break;
    case WM_CHAR:
      if (w == L' ' || w == L'\r') return 0;  // taken, or not, at their key press
      break;
    case WM_LBUTTONUP: {
      // The list box finishes its own handling of the release first, since OnListClick may refill
      // the list or open a dialog.
      const LRESULT result = DefSubclassProc(list, message, w, l);
      const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, l);
      // The high word is nonzero for a point outside the list, where the low word merely names the
      // nearest line; such a release is no click.
      if (HIWORD(hit) == 0) window->OnListClick(design, LOWORD(hit));
      return result;
    }
    default: break;
  }
  return DefSubclassProc(list, message, w, l);
}

SkinnedWindow::Built* SkinnedWindow::PaintedAt(POINT point) {
  // Searched from the last control back, because Paint draws them in order and a later one lies on
  // top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    if (IsPainted(it->design->kind) && !it->design->hidden && PtInRect(&it->rect, point)) {
      return &*it;
    }
  }
  return nullptr;
}

void SkinnedWindow::Paint() {
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  // Drawn off screen first, so that labels never flicker over their pictures.
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ oldCanvas = SelectObject(dc, canvas);
  HBRUSH background = CreateSolidBrush(ColourOf(layout_.background));
  FillRect(dc, &client, background);
  DeleteObject(background);
  if (const SkinPicture* picture = PictureOf(layout_.backgroundPicture)) picture->Draw(dc, 0, 0);
  for (const Built& built : controls_) {
    if (built.design->hidden) continue;
    if (built.picture != nullptr) built.picture->Draw(dc, built.rect.left, built.rect.top);
    // An image is complete once its picture is drawn; what follows is for labels, which are the
    // remaining controls without a child window.
    if (built.design->kind == editor::ControlKind::Image) continue;
    if (built.child == nullptr) {
      if (built.design->boxed)
        FrameRect(dc, &built.rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      DrawLabel(dc, built.label);
    }
  }
  // The whole window was composed off screen, but just the part that needs repainting is copied.
  BitBlt(screen, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
         paint.rcPaint.bottom - paint.rcPaint.top, dc, paint.rcPaint.left, paint.rcPaint.top,
         SRCCOPY);
  // The canvas must be out of the device context before it can be deleted.
  SelectObject(dc, oldCanvas);
  DeleteObject(canvas);
  DeleteDC(dc);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK SkinnedWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<SkinnedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // There is no object before Build has stored it, nor once the destructor has cleared it.
  if (self == nullptr) return DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT SkinnedWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  LRESULT result = 0;
  // The derived window sees each message first, and a true return keeps the handling below from
  // running.
  if (OnMessage(message, w, l, result)) return result;
  switch (message) {
    case WM_PAINT: Paint(); return 0;
    // Claims that the background is erased, since Paint fills every pixel it copies and a separate
    // erase would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: {
      // Over a child control or outside the client area the cursor is left to the system.
      if (reinterpret_cast<HWND>(w) != window_ || LOWORD(l) != HTCLIENT) break;
      POINT point;
      GetCursorPos(&point);
      ScreenToClient(window_, &point);
      const Built* built = PaintedAt(point);
      const editor::Cursor cursor = built ? built->design->cursor : editor::Cursor::Default;
      SetCursor(cursor == editor::Cursor::Hand   ? HandCursor()
                : cursor == editor::Cursor::Move ? LoadCursorW(nullptr, IDC_SIZEALL)
                                                 : LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      Built* built = PaintedAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      if (built == nullptr) return 0;
      const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK;
      if (left) {
        // The control is remembered and the mouse captured before OnPress runs, so the release
        // reaches this window even when it happens outside.
        pressed_ = built;
        // The second press of a double-click is marked, so that its release raises no second
        // click.
        pressedTwice_ = message == WM_LBUTTONDBLCLK;
        SetCapture(window_);
      }
      OnPress(*built->design, message, w);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      Built* built = PaintedAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      // A left release belongs to the control that was pressed, wherever the pointer is now. The
      // other buttons keep no such record and use the control under the pointer.
      Built* pressed = message == WM_LBUTTONUP ? pressed_ : built;
      if (message == WM_LBUTTONUP) {
        // The press is forgotten and the capture given up before the hooks run, because OnClick
        // may open a dialog or a window with a message loop of its own.
        pressed_ = nullptr;
        if (GetCapture() == window_) ReleaseCapture();
      }
      if (pressed == nullptr) return 0;
      OnRelease(*pressed->design);
      // A click needs the press and the release on the same label button, and not the second press
      // of a double-click. Sliding off before letting go cancels it.
      if (message == WM_LBUTTONUP && built == pressed && !pressedTwice_ &&
          pressed->design->kind == editor::ControlKind::LabelButton) {
        OnClick(*pressed->design);
      }
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(w) - kFirstChildId;
      // A control's notification carries its window in l, and the range check keeps other ids,
      // such as those of dialog commands, away from controls_.
      if (l != 0 && id >= 0 && static_cast<std::size_t>(id) < controls_.size()) {
        OnNotify(*controls_[static_cast<std::size_t>(id)].design, HIWORD(w));
        return 0;
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
      HWND from = reinterpret_cast<HWND>(l);
      // A combo's dropped list and field report as the combo's children.
      HWND parent = GetParent(from);
      for (const Built& built : controls_) {
        if (built.child == nullptr || !built.design->hasColour) continue;
        // A control matches directly or as the parent of the reporting window. Failing that, a
        // combo is asked for its list window; the call fails for other kinds of control, which are
        // then passed over.
        if (built.child != from && built.child != parent) {
          COMBOBOXINFO info{};
          info.cbSize = sizeof(info);
          if (!GetComboBoxInfo(built.child, &info) || info.hwndList != from) continue;
        }
        const COLORREF colour = ColourOf(built.design->colour);
        HDC dc = reinterpret_cast<HDC>(w);
        SetBkColor(dc, colour);
        // The first use of a colour inserts a null brush, which is then created and reused. The
        // system does not delete a brush returned here, so brushes_ keeps it for the destructor.
        HBRUSH& brush = brushes_[colour];
        if (brush == nullptr) brush = CreateSolidBrush(colour);
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    }
    default: break;
  }
  return DefWindowProcW(window_, message, w, l);
}

// Serves whichever of the thread's windows is active. The loop ends on WM_QUIT, and on a failure
// of GetMessageW, which returns -1; after WM_QUIT the result is the code given to PostQuitMessage.
int SkinnedWindow::RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, the arrow keys in groups, Return and Escape as in a dialog.
    HWND active = GetActiveWindow();
    if (active != nullptr && IsDialogMessageW(active, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace osv
