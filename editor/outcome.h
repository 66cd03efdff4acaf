// What a command of the editor gives its view to show: notices, each with its icon and an OK
// button, and at most one question with OK and Cancel, which the view answers with the editor's
// Answer command. A command never calls into a view; the view shows the outcome, then renders
// the editor's state again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace osv::editor {

enum class Icon { Information, Warning, Critical };

struct Notice {
  std::string text;
  Icon icon = Icon::Information;

  bool operator==(const Notice&) const = default;
};

struct Question {
  std::string text;
  Icon icon = Icon::Information;
  bool cancelIsDefault = false;  // Return then answers Cancel

  bool operator==(const Question&) const = default;
};

struct Outcome {
  std::vector<Notice> notices;  // in the order they are shown, before the question
  std::optional<Question> question;
  bool refused = false;  // the folder or file given could not be used; nothing changed
  bool saved = false;    // a save wrote the file

  void Tell(std::string text, Icon icon) { notices.push_back({std::move(text), icon}); }
};

// The question before a save overwrites what another program changed in `fileName`: a warning,
// whose default is not to overwrite.
Question OverwriteQuestion(std::string_view fileName);

}  // namespace osv::editor
