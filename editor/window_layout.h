// Both windows as they are designed: each control's name, kind, place, caption, font, colours,
// cursor and picture, in creation order (which is also the order they stack in, the first
// lowest), and each window's tab order. Places are held in twips, the unit of the design; a
// frontend takes pixels from DesignRect::Pixels (15 twips a pixel at 96 dots per inch). The Qt
// windows build their controls from these tables and the page reads them as JSON
// (WindowLayoutJson), so that no position, caption or colour is written down twice.
#pragma once

#include <array>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace osv::editor {

inline constexpr int kTwipsPerPixel = 15;

// Left, top, width and height in fractional pixels.
struct PixelRect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// Left, top, width and height in twips. A width and height of 0 size the control to its caption.
struct DesignRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  constexpr PixelRect Pixels() const {
    constexpr double unit = kTwipsPerPixel;
    return {left / unit, top / unit, width / unit, height / unit};
  }
};

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// The skin's pictures, by the file each is designed from (see PictureFile).
enum class Picture {
  None,
  MainBackground,
  Banner0,
  Banner1,
  Banner2,
  Banner3,
  Banner4,
  PanelSheet,
  StripBottom,
  StripTop,
  PanelRunes,
  ItemEditorBackground,
};

enum class ControlKind {
  Image,        // a picture, or with Picture::None only a piece of the window's outline
  Label,        // a caption that does nothing
  LabelButton,  // a caption that acts when clicked
  TextBox,
  DropDown,       // a list to choose from, without typing
  EditableCombo,  // a list whose field can also be typed into
  ListBox,
};

enum class Cursor { Default, Hand, Move };

// The family every font of the windows names, and the families that stand in for it where it is
// not installed, in the order they are tried.
inline constexpr std::string_view kFontFamily = "宋体";
inline constexpr std::array<std::string_view, 4> kFontSubstitutes{
    "SimSun", "AR PL UMing CN", "Noto Serif CJK SC", "WenQuanYi Zen Hei"};

struct Font {
  double points = 0;  // 0: the window's font
  bool bold = false;
  bool underline = false;
  double letterSpacing = 0;  // pixels between characters, added to the font's own
};

struct Control {
  std::string_view name;  // the design's name; an array element as "Text1(3)"
  ControlKind kind;
  DesignRect place;
  std::string_view caption = {};
  Font font = {};
  // The text's colour for labels; the field's for boxes, combos and lists. Unset: the window's.
  bool hasColour = false;
  Colour colour = {};
  Cursor cursor = Cursor::Default;
  Picture picture = Picture::None;
  bool stretched = false;
  std::string_view tooltip = {};
  int maxLength = 0;              // characters a player may type; 0: no limit
  bool limitsTypingOnly = false;  // a longer text the window shows itself stays whole
  bool readOnly = false;
  bool hidden = false;  // shown only when the window's behaviour asks
  bool boxed = false;   // drawn with a one-pixel frame
  // Pixels a drop-down's field and dropped list reach together; 0: the platform's own.
  int dropReach = 0;
};

struct WindowLayout {
  std::string_view name;
  DesignRect size;  // left and top 0
  Colour background;
  Picture backgroundPicture;
  bool backgroundStretched;  // over the whole window; otherwise at its own size at 0, 0
  Font font;                 // the controls' font where a control names none of its own
  std::span<const Control> controls;
  std::span<const std::string_view> tabOrder;  // names of controls, first to last
};

// A party label's caption while the mouse button is held on it.
inline constexpr Colour kPressedCaptionColour{255, 0, 0};

const WindowLayout& MainWindowLayout();
const WindowLayout& ItemEditorLayout();

// The control of `window` named `name`; throws std::out_of_range for a name it lacks.
const Control& ControlNamed(const WindowLayout& window, std::string_view name);

// An array element's name: ElementName("Text1", 3) is "Text1(3)".
std::string ElementName(std::string_view array, int index);

// The picture's file in the skin's resources ("banner1.gif"); empty for Picture::None.
std::string_view PictureFile(Picture picture);

// Both windows' layouts as one JSON object {"frmMain": {...}, "frmItemEditor": {...}}, places in
// twips, with the windows' fixed messages ({"messages": {"saved": ...}}), for frontends that read
// the tables as data.
std::string WindowLayoutJson();

}  // namespace osv::editor
