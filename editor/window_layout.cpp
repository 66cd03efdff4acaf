/*
 * Holds the two windows as compile-time tables and answers look-ups in them. Small constexpr
 * builders turn positions into Control records and fill in the colour, font or size that a family
 * of controls shares. The records form one array per window, and a WindowLayout ties that array to
 * the window's size, background and tab order. Array order is also stacking order, so moving an
 * entry can change what covers what. Counts are checked while compiling, against the picture enum
 * and the sheet's number of boxes. Callers get references into constant data, so there is nothing
 * to set up or free at run time.
 */
#include "editor/window_layout.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "editor/texts.h"
#include "savefile/character_record.h"
#include "savefile/save_fields.h"
#include "savefile/sheet_fields.h"

namespace osv::editor {
namespace {
// Both windows, control by control, in the layout they were designed in: kept by hand.
// clang-format off

// A place given in whole pixels, as the controls were laid out; sized to its caption when no
// size is given.
constexpr DesignRect Px(int x, int y, int width = 0, int height = 0) {
  // All four numbers are scaled alike, so Px(429, 72, 97, 19) becomes {6435, 1080, 1455, 285}. An
  // omitted width and height stay 0 after scaling, which keeps their meaning of "size to the
  // caption".
  return {x * kTwipsPerPixel, y * kTwipsPerPixel, width * kTwipsPerPixel,
          height * kTwipsPerPixel};
}

constexpr Colour kFieldColour{255, 192, 128};
constexpr Colour kLinkColour{0, 0, 255};

constexpr Font kCaptionFont{10.5};
constexpr Font kCaptionBold{10.5, true};
// The fields go by position: points, bold, underline. The false is needed to reach the underline
// flag.
constexpr Font kLinkFont{10.5, false, true};
constexpr Font kShellLabelFont{12, true};
constexpr Font kPartyLabelFont{12};

// The sheet's boxes are 43 × 19 pixels; magic numbers take two digits.
constexpr int kTextWidth = 43;
// Shared by every box made with Box. The name and money boxes in the bottom strip repeat the
// height 19 as a literal, so a change here does not reach them.
constexpr int kTextHeight = 19;
constexpr int kComboHeight = 20;

// A maxLength of 0 sets no limit. The magic boxes Text1(11) to Text1(18) pass 2, and Text1(19)
// passes 0 explicitly only to reach the read-only flag behind it.
constexpr Control Box(std::string_view name, int x, int y, int maxLength = 0,
                      bool readOnly = false) {
  // Designated initialisers must follow the order in which Control declares its members. The
  // members left out take the defaults given there, so a box has no font of its own and uses the
  // window's.
  return {.name = name, .kind = ControlKind::TextBox, .place = Px(x, y, kTextWidth, kTextHeight),
          .hasColour = true, .colour = kFieldColour, .maxLength = maxLength,
          .readOnly = readOnly};
}

// Passes no size, so the label grows with its text; a longer caption can therefore run into the
// control to its right.
constexpr Control Caption(std::string_view name, std::string_view caption, int x, int y) {
  return {.name = name, .kind = ControlKind::Label, .place = Px(x, y), .caption = caption,
          .font = kCaptionFont};
}

// hasColour has to be set along with colour, because a colour without it counts as unset and the
// window's would apply.
constexpr Control Combo(std::string_view name, int x, int y, int width, bool hidden = false) {
  return {.name = name, .kind = ControlKind::DropDown, .place = Px(x, y, width, kComboHeight),
          .hasColour = true, .colour = kFieldColour, .hidden = hidden};
}

// The roster and the armour lists are long; they drop far, showing many entries at once.
constexpr int kLongListReach = 500;

// Builds an ordinary combo first and then changes only how far it drops, so colour and field
// height stay the same as for the short lists.
constexpr Control LongCombo(std::string_view name, int x, int y, int width) {
  Control combo = Combo(name, x, y, width);
  combo.dropReach = kLongListReach;
  return combo;
}

// Takes twips directly instead of going through Px, because some banners do not sit on whole
// pixels: a top of 1256 twips is 83.73 pixels, and 2523 is 168.2. Rounding these to pixels would
// move them. The hand cursor is what sets a banner apart from a Panel.
constexpr Control Banner(std::string_view name, DesignRect twips, Picture picture,
                         bool stretched) {
  return {.name = name, .kind = ControlKind::Image, .place = twips, .cursor = Cursor::Hand,
          .picture = picture, .stretched = stretched};
}

// Same record as a Banner but with the default cursor, so the pointer does not suggest that the
// panel can be clicked.
constexpr Control Panel(std::string_view name, DesignRect twips, Picture picture,
                        bool stretched) {
  return {.name = name, .kind = ControlKind::Image, .place = twips, .picture = picture,
          .stretched = stretched};
}

// The four slots differ only in name and height on the sheet. Their left edge and width must match
// the places the rune picker is meant to cover: cbWZ is also 97 pixels wide. No caption is set
// here, so the table leaves the slot's text empty.
constexpr Control RuneSlot(std::string_view name, int y) {
  return {.name = name, .kind = ControlKind::LabelButton, .place = Px(429, y, 97, 19),
          .boxed = true};
}

// Only the top varies, which keeps the three labels in one column at x 513. No colour is set, so
// they use the window's.
constexpr Control PartyLabel(std::string_view name, std::string_view caption, int y) {
  return {.name = name, .kind = ControlKind::LabelButton, .place = Px(513, y),
          .caption = caption, .font = kPartyLabelFont};
}

// The outline images come first, so that every control lies over them. The banners go before
// the sheet panel, which lies over them where they overlap (x 90 to 100); each banner's own
// text stays in its left 78 pixels.
constexpr Control kMainControls[] = {
    Banner("imgURL(0)", {180, 630, 1320, 465}, Picture::Banner0, false),
    Banner("imgURL(1)", {180, 1256, 1320, 465}, Picture::Banner1, false),
    Banner("imgURL(2)", {180, 1890, 1320, 480}, Picture::Banner2, true),
    Banner("imgURL(3)", {180, 3150, 1320, 465}, Picture::Banner3, false),
    Banner("imgURL(4)", {180, 2523, 1320, 465}, Picture::Banner4, false),
    Panel("imgURL(5)", {1350, 495, 3930, 3345}, Picture::PanelSheet, true),
    Panel("imgURL(6)", {45, 3960, 6450, 390}, Picture::StripBottom, true),
    Panel("imgURL(7)", {45, 45, 7890, 375}, Picture::StripTop, true),
    Panel("imgURL(8)", {5355, 495, 2625, 1950}, Picture::PanelRunes, true),
    Panel("imgURL(9)", {5355, 2520, 2625, 1320}, Picture::MainBackground, false),

    // The sheet's captions and the bottom strip's two; Label1(23) and Label1(24) are unused.
    Caption("Label1(0)", SheetCaption(&SheetValues::level), 189, 51),
    Caption("Label1(1)", "生命", 111, 81),
    Caption("Label1(2)", SheetCaption(&SheetValues::exp), 273, 51),
    Caption("Label1(3)", SheetCaption(&SheetValues::power), 111, 108),
    Caption("Label1(4)", SheetCaption(&SheetValues::defence), 195, 108),
    Caption("Label1(5)", SheetCaption(&SheetValues::magicPower), 111, 135),
    Caption("Label1(6)", SheetCaption(&SheetValues::magicDefence), 189, 132),
    Caption("Label1(7)", SheetCaption(&SheetValues::speed), 279, 108),
    Caption("Label1(8)", SheetCaption(&SheetValues::skill), 279, 81),
    Caption("Label1(9)", SheetCaption(&SheetValues::luck), 279, 135),
    Caption("Label1(10)", "/", 195, 81),
    // Four full-width characters at this size run 5 pixels into txtMyName, which would hide
    // part of the last one; closer letters end the caption where the box begins.
    {.name = "Label1(11)", .kind = ControlKind::Label, .place = Px(129, 270),
     .caption = kHeroNameCaption, .font = {10.5, false, false, -1.5}},
    {.name = "Label1(12)", .kind = ControlKind::Label, .place = Px(270, 270),
     .caption = kMoneyCaption, .font = kCaptionFont, .hasColour = true, .colour = {0, 0, 0}},
    Caption("Label1(13)", kMagicCaption, 111, 156),
    Caption("Label1(14)", "/", 186, 159),
    Caption("Label1(15)", "/", 186, 180),
    Caption("Label1(16)", "/", 186, 201),
    Caption("Label1(17)", "/", 186, 222),
    Caption("Label1(18)", kWeaponLevelCaption, 366, 51),
    Caption("Label1(19)", kRuneSlotCaptions[0], 366, 75),
    Caption("Label1(20)", kRuneSlotCaptions[1], 366, 96),
    Caption("Label1(21)", kRuneSlotCaptions[2], 366, 117),
    Caption("Label1(22)", kRuneSlotCaptions[3], 366, 135),
    Caption("Label1(25)", kArmourSlotCaptions[0], 243, 159),
    Caption("Label1(26)", kArmourSlotCaptions[1], 243, 180),
    Caption("Label1(27)", kArmourSlotCaptions[2], 243, 201),

    // Title strip.
    {.name = "lbMe", .kind = ControlKind::Label, .place = Px(12, 9, 469, 19),
     .font = kCaptionBold, .hasColour = true, .colour = {255, 255, 255}, .cursor = Cursor::Move},
    {.name = "lbMini", .kind = ControlKind::LabelButton, .place = Px(489, 6, 13, 19),
     .caption = text::kMinimise, .font = kShellLabelFont, .hasColour = true,
     .colour = kLinkColour, .tooltip = text::kMinimiseTip},
    {.name = "lbClose", .kind = ControlKind::LabelButton, .place = Px(513, 6, 13, 19),
     .caption = text::kClose, .font = kShellLabelFont, .hasColour = true, .colour = kLinkColour,
     .tooltip = text::kCloseTip},

    // Bottom strip.
    Combo("cbSavedFiles", 9, 267, 109),
    {.name = "txtMyName", .kind = ControlKind::TextBox, .place = Px(180, 267, 82, 19),
     .hasColour = true, .colour = kFieldColour, .maxLength = 4},
    {.name = "txtMoney", .kind = ControlKind::TextBox, .place = Px(300, 267, 82, 19),
     .hasColour = true, .colour = kFieldColour, .maxLength = 6, .limitsTypingOnly = true},
    {.name = "lbSave", .kind = ControlKind::LabelButton, .place = Px(396, 270, 31, 19),
     .caption = text::kSave, .font = kCaptionBold, .hasColour = true, .colour = {255, 255, 0},
     .cursor = Cursor::Hand},

    // Character sheet: the roster, then Text1 by box number (see the sheet's field table).
    LongCombo("cbmyMan", 102, 48, 82),
    Box("Text1(0)", 225, 48),
    Box("Text1(1)", 300, 48),
    Box("Text1(2)", 141, 78),
    Box("Text1(3)", 225, 78),
    Box("Text1(4)", 141, 108),
    Box("Text1(5)", 141, 132),
    Box("Text1(6)", 225, 105),
    Box("Text1(7)", 225, 132),
    Box("Text1(8)", 300, 78),
    Box("Text1(9)", 300, 105),
    Box("Text1(10)", 300, 132),
    Box("Text1(11)", 141, 156, 2),
    Box("Text1(12)", 141, 177, 2),
    Box("Text1(13)", 141, 198, 2),
    Box("Text1(14)", 141, 219, 2),
    Box("Text1(15)", 198, 156, 2),
    Box("Text1(16)", 198, 177, 2),
    Box("Text1(17)", 198, 198, 2),
    Box("Text1(18)", 198, 219, 2),
    Box("Text1(19)", 429, 48, 0, true),
    RuneSlot("lbWZ(0)", 72),
    RuneSlot("lbWZ(1)", 93),
    RuneSlot("lbWZ(2)", 114),
    RuneSlot("lbWZ(3)", 135),
    LongCombo("cbZB(0)", 276, 156, 67),
    LongCombo("cbZB(1)", 276, 177, 67),
    LongCombo("cbZB(2)", 276, 198, 67),
    // The rune picker starts outside the outline, where it cannot be seen; a rune slot's click
    // moves it over the slot.
    Combo("cbWZ", -9, 243, 97, true),

    // Party editor.
    {.name = "lstCurMan", .kind = ControlKind::ListBox, .place = Px(369, 174, 133, 76),
     .hasColour = true, .colour = kFieldColour},
    PartyLabel("lbManEditor(0)", text::kPartyAdd, 177),
    PartyLabel("lbManEditor(1)", text::kPartyRemove, 204),
    PartyLabel("lbManEditor(2)", text::kPartyReplace, 231),

    // Links.
    {.name = "lbFocum", .kind = ControlKind::LabelButton, .place = Px(273, 219, 58, 16),
     .caption = text::kForum, .font = kLinkFont, .hasColour = true, .colour = kLinkColour,
     .cursor = Cursor::Hand},
    {.name = "lbItemEditor", .kind = ControlKind::LabelButton, .place = Px(264, 237, 79, 16),
     .caption = text::kItemEditor, .font = kLinkFont, .hasColour = true, .colour = {0, 0, 192},
     .cursor = Cursor::Hand},
};

// The sheet row by row (the picker stands at the rune slots, right of the first row; the armour
// lists end the magic rows), then the party list beside the sheet, then the bottom strip.
constexpr std::string_view kMainTabOrder[] = {
    "cbmyMan",   "Text1(0)",  "Text1(1)",  "Text1(19)", "cbWZ",      "Text1(2)",
    "Text1(3)",  "Text1(8)",  "Text1(4)",  "Text1(6)",  "Text1(9)",  "Text1(5)",
    "Text1(7)",  "Text1(10)", "Text1(11)", "Text1(15)", "cbZB(0)",   "Text1(12)",
    "Text1(16)", "cbZB(1)",   "Text1(13)", "Text1(17)", "cbZB(2)",   "Text1(14)",
    "Text1(18)", "lstCurMan", "cbSavedFiles", "txtMyName", "txtMoney",
};

// Has the same value as kFieldColour but is a separate constant, so recolouring the main window's
// fields leaves the item lists as they are.
constexpr Colour kItemListColour{255, 192, 128};
constexpr Font kItemListFont{9};

// Names its own 9-point font because kItemEditor gives no font size that the lists could fall back
// on.
constexpr Control ItemList(std::string_view name, int x, int y, int width, int height) {
  return {.name = name, .kind = ControlKind::ListBox, .place = Px(x, y, width, height),
          .font = kItemListFont, .hasColour = true, .colour = kItemListColour};
}

// Leaves picture at Picture::None, so the rectangle adds to the window's shape without drawing
// anything.
constexpr Control Outline(std::string_view name, DesignRect twips) {
  return {.name = name, .kind = ControlKind::Image, .place = twips};
}

// The five outline pieces stand first and so lie beneath the lists and labels. lbSave and lbClose
// also exist in the main window's table; the names need to be unique only within one window.
constexpr Control kItemEditorControls[] = {
    Outline("Image1(0)", {180, 135, 7620, 465}),
    Outline("Image1(1)", {630, 540, 240, 4830}),
    Outline("Image1(2)", {855, 1440, 1140, 420}),
    Outline("Image1(3)", {855, 4095, 1140, 420}),
    Outline("Image1(4)", {1980, 630, 5820, 4650}),
    {.name = "Combo1", .kind = ControlKind::EditableCombo, .place = Px(339, 54, 169, 20)},
    ItemList("lstItemAll", 339, 81, 169, 254),
    ItemList("lstItem", 144, 54, 184, 134),
    ItemList("lstItemEx", 144, 201, 184, 134),
    {.name = "lbSave", .kind = ControlKind::LabelButton, .place = Px(417, 15, 50, 16),
     .caption = text::kSave, .font = {12, true}, .hasColour = true, .colour = {0, 255, 0}},
    {.name = "lbClose", .kind = ControlKind::LabelButton, .place = Px(501, 15, 10, 22),
     .caption = text::kClose, .font = {14.25, true}, .hasColour = true, .colour = {255, 0, 0}},
};

// The spans refer to the arrays above without copying them. Those arrays are constexpr at
// namespace scope, so they live as long as the program and the spans stay valid. The 9-point font
// applies to controls whose own font has 0 points, such as the text boxes and combos.
constexpr WindowLayout kMainWindow{
    .name = "frmMain",
    .size = Px(0, 0, 537, 297),
    .background = {192, 64, 0},
    .backgroundPicture = Picture::MainBackground,
    .backgroundStretched = false,
    .font = {9},
    .controls = kMainControls,
    .tabOrder = kMainTabOrder,
};

// The empty tabOrder means that this table gives a frontend no sequence to apply, unlike the main
// window's.
constexpr WindowLayout kItemEditor{
    .name = "frmItemEditor",
    .size = Px(0, 0, 534, 366),
    .background = {128, 0, 0},
    .backgroundPicture = Picture::ItemEditorBackground,
    .backgroundStretched = true,
    .font = {},
    .controls = kItemEditorControls,
    .tabOrder = {},
};

// Indexed by the value of Picture, so the entries must stand in the enum's order. Picture::Banner1
// has the value 3, and entry 3 is "banner1.gif". Picture::None has the value 0 and gets the empty
// name.
constexpr std::array<std::string_view, 12> kPictureFiles{
    "",           "main_background.jpg", "banner0.jpg",     "banner1.gif",
    "banner2.jpg", "banner3.jpg",        "banner4.jpg",     "panel_sheet.jpg",
    "strip_bottom.jpg", "strip_top.jpg", "panel_runes.jpg", "item_editor_background.jpg"};
// ItemEditorBackground has the value 11, so 12 names are required. The test compares lengths only:
// the order of the names is kept by hand, and ItemEditorBackground has to remain the last
// enumerator for the sum to cover them all.
static_assert(kPictureFiles.size() == static_cast<std::size_t>(Picture::ItemEditorBackground) + 1);

// The caption numbers run from 0 to 27 with 23 and 24 left out, so 26 entries plus these 2 make
// 28.
constexpr int kUnusedLabel1 = 2;
constexpr int kLabel1Count = 28;
// Counts the numbered controls by the start of their names, so an entry lost or added while
// editing the long table stops the build. It does not look at the numbers themselves: a duplicated
// index beside a missing one would still give the same totals.
constexpr bool CountsFit() {
  int images = 0;
  int captions = 0;
  int boxes = 0;
  for (const Control& control : kMainControls) {
    // The opening bracket belongs to the prefix, so that only array elements are counted and not a
    // control whose name merely begins with the same letters.
    if (control.name.starts_with("imgURL(")) ++images;
    if (control.name.starts_with("Label1(")) ++captions;
    if (control.name.starts_with("Text1(")) ++boxes;
  }
  return images == 10 && captions + kUnusedLabel1 == kLabel1Count && boxes == kSheetBoxCount;
}
static_assert(CountsFit());

// clang-format on
}  // namespace

const WindowLayout& MainWindowLayout() { return kMainWindow; }
const WindowLayout& ItemEditorLayout() { return kItemEditor; }

// Compares whole names and returns the first match, searching from the lowest control up. The
// window has to be the right one, since "lbSave" gives a different control in each.
const Control& ControlNamed(const WindowLayout& window, std::string_view name) {
  const auto found = std::find_if(window.controls.begin(), window.controls.end(),
                                  [name](const Control& control) { return control.name == name; });
  if (found == window.controls.end()) {
    // The views are copied into strings because a string_view cannot be joined with +. A misspelt
    // name gives, for example, "frmMain has no control lbSav".
    throw std::out_of_range(std::string(window.name) + " has no control " + std::string(name));
  }
  // Refers to the table entry itself, so it stays valid for as long as the array behind the
  // window's span.
  return *found;
}

// Forms the same spelling as the tables use, so the result can be passed to ControlNamed. The
// index is not checked here; one that no control has shows up as that function's exception.
std::string ElementName(std::string_view array, int index) {
  return std::string(array) + "(" + std::to_string(index) + ")";
}

// The index is not range-checked, so the argument must be a declared enumerator. The returned view
// refers to a string literal and stays valid.
std::string_view PictureFile(Picture picture) {
  return kPictureFiles[static_cast<std::size_t>(picture)];
}

}  // namespace osv::editor
