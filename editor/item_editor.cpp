/*
 * Edits two lists of item keys and saves them through one session. inventory_ holds the keys and
 * state_ the texts made from them, so a change to the keys is followed by ShowLists.
 * ShowSaveResult turns a save's result into an Outcome and may leave a question open, about
 * overwriting or about going back; Answer settles it from askedBack_, pendingOverwrite_ and
 * pendingItems_.
 */
#include "editor/item_editor.h"

#include <exception>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/texts.h"

namespace osv::editor {

std::unique_ptr<ItemEditor> ItemEditor::Open(SaveRun& run, const std::filesystem::path& save,
                                             Outcome& outcome) {
  if (save.empty()) {
    outcome.Tell(std::string(text::kOpenASaveFirst), Icon::Information);
    return nullptr;
  }
  std::unique_ptr<ItemEditor> editor(new ItemEditor(run, save));
  try {
    editor->session_.Open();
    editor->TellRecovery(outcome);
    editor->inventory_ = editor->session_.ReadInventory();
  } catch (const std::exception& failure) {
    outcome.Tell(failure.what(), Icon::Critical);
    // Dropping the editor runs its destructor, which closes the session.
    return nullptr;
  }
  editor->ShowLists();
  return editor;
}

ItemEditor::ItemEditor(SaveRun& run, const std::filesystem::path& save)
    : run_(run), session_(run, save) {}

ItemEditor::~ItemEditor() { session_.Close(); }

// Rebuilds both lists in the order of the keys, so a shown row number is also the index RemoveItem
// erases.
void ItemEditor::ShowLists() {
  const auto texts = [](const std::vector<ItemKey>& keys) {
    std::vector<std::string> entries;
    for (const ItemKey key : keys) entries.push_back(ItemEntryText(key));
    return entries;
  };
  state_.normal = texts(inventory_.normal);
  state_.special = texts(inventory_.special);
}

void ItemEditor::JumpToCategory(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= ItemCategory().size()) return;
  state_.category = row;
  state_.catalogueRow = ItemCategory()[static_cast<std::size_t>(row)].firstIndex;
}

Outcome ItemEditor::AddItem(int catalogueIndex) {
  Outcome outcome;
  if (catalogueIndex < 0 || static_cast<std::size_t>(catalogueIndex) >= ItemCatalogue().size()) {
    return outcome;
  }
  // Set before the add, so the entry becomes current even when its list is full.
  state_.catalogueRow = catalogueIndex;
  const ItemKey key = ItemCatalogueKey(static_cast<std::size_t>(catalogueIndex));
  // Qualified because the member of the same name hides the free function.
  if (!osv::AddItem(inventory_, key)) {
    outcome.Tell(std::string(ListFullMessage(key)), Icon::Information);
    return outcome;
  }
  ShowLists();
  return outcome;
}

void ItemEditor::RemoveItem(ItemList list, int index) {
  auto& entries = list == ItemList::Normal ? inventory_.normal : inventory_.special;
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  entries.erase(entries.begin() + index);
  ShowLists();
}

Outcome ItemEditor::Save() {
  pendingOverwrite_.reset();
  askedBack_ = false;
  SavePlan plan;
  plan.inventory = inventory_;
  const SaveResult result = session_.Save(plan);
  // Kept as a copy, so that edits made while the question stands are not written by its answer.
  if (result.outcome == SaveResult::Outcome::Asks) pendingItems_ = inventory_;
  return ShowSaveResult(result);
}

Outcome ItemEditor::Answer(bool ok) {
  if (askedBack_) {
    askedBack_ = false;
    if (ok) Close();
    return {};
  }
  if (!pendingOverwrite_ || !pendingItems_) return {};
  // Taken out before saving, because ShowSaveResult stores a new token if the save asks again;
  // pendingItems_ stays for that second answer.
  const OverwriteToken token = std::move(*pendingOverwrite_);
  pendingOverwrite_.reset();
  if (!ok) return {};
  SavePlan plan;
  plan.inventory = *pendingItems_;
  return ShowSaveResult(session_.Save(plan, Overwrite::IfStill(token)));
}

Outcome ItemEditor::ReadFileAgainKeepingEdits() {
  Outcome outcome;
  pendingOverwrite_.reset();
  pendingItems_.reset();
  askedBack_ = false;
  try {
    // The result is ignored, which leaves inventory_ and the shown lists as edited.
    session_.ReadInventory();
    TellRecovery(outcome);
  } catch (const std::exception& failure) {
    outcome.Tell(failure.what(), Icon::Critical);
  }
  return outcome;
}

void ItemEditor::TellRecovery(Outcome& outcome) {
  if (std::string notice = session_.TakeRecoveryNotice(); !notice.empty()) {
    outcome.Tell(std::move(notice), Icon::Information);
  }
}

Outcome ItemEditor::ShowSaveResult(const SaveResult& result) {
  Outcome outcome;
  TellRecovery(outcome);
  switch (result.outcome) {
    case SaveResult::Outcome::Saved:
      // Makes the next Answer mean going back, not overwriting.
      askedBack_ = true;
      outcome.saved = true;
      outcome.question = Question{std::string(text::kItemsSaved), Icon::Information, false};
      break;
    case SaveResult::Outcome::Asks:
      pendingOverwrite_ = result.token;
      outcome.question = OverwriteQuestion(session_.DisplayName());
      break;
    case SaveResult::Outcome::Refused:
    case SaveResult::Outcome::Failed:
      outcome.Tell(result.failure->description(), Icon::Critical);
      break;
  }
  return outcome;
}

void ItemEditor::Close() {
  session_.Close();
  // Goes beyond the destructor, which closes the session alone; the view learns of it through
  // state_.closed.
  run_.openSave.CloseAll();
  state_.closed = true;
}

}  // namespace osv::editor
