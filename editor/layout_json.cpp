/*
 * Writes the layouts of two windows, with the messages and font names, as one JSON text built by
 * hand. WindowLayoutJson writes the outer object and calls WindowJson, which calls ControlJson for
 * its controls. Each helper appends one complete value to the same Json, and the code around the
 * call adds the keys and commas. Names, captions and messages go through Quoted, while the fixed
 * keys are written as they stand.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "editor/texts.h"
#include "editor/window_layout.h"

namespace osv::editor {
namespace {

// Indexed by the control's kind, so the order has to match the enumerators, and a new kind needs a
// name here; kCursors follows the same rule for cursors.
constexpr std::string_view kKinds[] = {"image",    "label",         "labelButton", "textBox",
                                       "dropDown", "editableCombo", "listBox"};
constexpr std::string_view kCursors[] = {"default", "hand", "move"};

// The windows' messages by the names a frontend takes them by.
constexpr std::pair<std::string_view, std::string_view> kMessages[] = {
    {"partyFull", text::kPartyFull},
    {"openASave", text::kOpenASave},
    {"valueTooLarge", text::kValueTooLarge},
    {"saved", text::kSaved},
    {"openASaveFirst", text::kOpenASaveFirst},
    {"itemsSaved", text::kItemsSaved},
    {"versionWord", text::kVersionWord},
    {"ok", text::kOk},
    {"cancel", text::kCancel},
    {"openFolder", text::kOpenFolder},
};

// Written into a string, not a stream: the page's module carries this code, and streams would
// more than double its size.
class Json {
 public:
  Json& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  // Without this overload a character would be promoted to int, and '[' would come out as 91.
  Json& operator<<(char c) {
    text_ += c;
    return *this;
  }
  // A bool would land here too and print 1 or 0, so callers have to pass true and false as text.
  Json& operator<<(int number) { return *this << std::string_view(std::to_string(number)); }
  // As a stream writes it by default (six significant digits).
  Json& operator<<(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return *this << std::string_view(text);
  }
  // Moves the text out, so this has to be the last use of a Json.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

void Quoted(Json& out, std::string_view text) {
  out << '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out << "\\u00" << kHex[(c >> 4) & 0xF] << kHex[c & 0xF];
    } else {
      out << c;
    }
  }
  out << '"';
}

void Rect(Json& out, const DesignRect& rect) {
  out << '[' << rect.left << ',' << rect.top << ',' << rect.width << ',' << rect.height << ']';
}

void Rgb(Json& out, const Colour& colour) {
  out << '[' << int{colour.red} << ',' << int{colour.green} << ',' << int{colour.blue} << ']';
}

void FontJson(Json& out, const Font& font) {
  out << "{\"points\":" << font.points << ",\"bold\":" << (font.bold ? "true" : "false")
      << ",\"underline\":" << (font.underline ? "true" : "false")
      << ",\"letterSpacing\":" << font.letterSpacing << '}';
}

void ControlJson(Json& out, const Control& control) {
  out << "{\"name\":";
  Quoted(out, control.name);
  out << ",\"kind\":";
  Quoted(out, kKinds[static_cast<int>(control.kind)]);
  out << ",\"place\":";
  Rect(out, control.place);
  out << ",\"caption\":";
  Quoted(out, control.caption);
  out << ",\"font\":";
  FontJson(out, control.font);
  out << ",\"colour\":";
  // The key is written either way, as null without a colour, so the control objects share one set
  // of keys.
  if (control.hasColour) {
    Rgb(out, control.colour);
  } else {
    out << "null";
  }
  out << ",\"cursor\":";
  Quoted(out, kCursors[static_cast<int>(control.cursor)]);
  out << ",\"picture\":";
  Quoted(out, PictureFile(control.picture));
  out << ",\"stretched\":" << (control.stretched ? "true" : "false") << ",\"tooltip\":";
  Quoted(out, control.tooltip);
  out << ",\"maxLength\":" << control.maxLength
      << ",\"limitsTypingOnly\":" << (control.limitsTypingOnly ? "true" : "false")
      << ",\"readOnly\":" << (control.readOnly ? "true" : "false")
      << ",\"hidden\":" << (control.hidden ? "true" : "false")
      << ",\"boxed\":" << (control.boxed ? "true" : "false")
      << ",\"dropReach\":" << control.dropReach << '}';
}

void WindowJson(Json& out, const WindowLayout& window) {
  out << "{\"size\":";
  Rect(out, window.size);
  out << ",\"background\":";
  Rgb(out, window.background);
  out << ",\"backgroundPicture\":";
  Quoted(out, PictureFile(window.backgroundPicture));
  out << ",\"backgroundStretched\":" << (window.backgroundStretched ? "true" : "false")
      << ",\"font\":";
  FontJson(out, window.font);
  out << ",\"controls\":[";
  // Empty before the first element and a comma afterwards, so an empty list gives [] with no stray
  // comma.
  const char* separator = "";
  for (const Control& control : window.controls) {
    out << separator << '\n';
    ControlJson(out, control);
    separator = ",";
  }
  out << "],\"tabOrder\":[";
  separator = "";
  for (const std::string_view name : window.tabOrder) {
    out << separator;
    Quoted(out, name);
    separator = ",";
  }
  out << "]}";
}

}  // namespace

std::string WindowLayoutJson() {
  Json out;
  out << "{\"twipsPerPixel\":" << kTwipsPerPixel << ",\n\"messages\":{";
  const char* separator = "";
  for (const auto& [name, message] : kMessages) {
    out << separator;
    Quoted(out, name);
    out << ':';
    Quoted(out, message);
    separator = ",";
  }
  out << "},\n\"fontFamilies\":[";
  Quoted(out, kFontFamily);
  for (const std::string_view substitute : kFontSubstitutes) {
    out << ',';
    Quoted(out, substitute);
  }
  out << "],\n";
  for (const WindowLayout* window : {&MainWindowLayout(), &ItemEditorLayout()}) {
    Quoted(out, window->name);
    out << ':';
    WindowJson(out, *window);
    // The main window's entry ends with a comma and the other closes the outer object, so a
    // further window needs this line changed. The comparison needs MainWindowLayout to return the
    // same object on each call.
    out << (window == &MainWindowLayout() ? ",\n" : "}\n");
  }
  return out.Take();
}

}  // namespace osv::editor
