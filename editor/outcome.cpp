/*
 * Makes the overwrite warning a question whose Return key answers Cancel.
 */
#include "editor/outcome.h"

#include "editor/texts.h"

namespace osv::editor {

Question OverwriteQuestion(std::string_view fileName) {
  return {text::OverwriteQuestion(fileName), Icon::Warning, true};
}

}  // namespace osv::editor
