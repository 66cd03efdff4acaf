// The item editor's behaviour and state, without a toolkit: the shown save's two inventory lists
// edited against the item catalogue. It holds its save open from Open to Close (a test or a
// view destroying it closes it too); only Save writes. A view lists the catalogue itself
// (ItemCatalogue), renders state() and turns its events into these commands.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/outcome.h"
#include "savefile/item_slots.h"
#include "savefile/save_session.h"

namespace osv::editor {

enum class ItemList { Normal, Special };

struct ItemState {
  std::vector<std::string> normal;   // the entries lstItem shows
  std::vector<std::string> special;  // the entries lstItemEx shows
  int category = -1;                 // Combo1's row
  int catalogueRow = -1;             // the catalogue's current row, shown at the top of its list
  bool closed = false;               // the window is to close
};

class ItemEditor {
 public:
  // Opens the save `save` and reads its inventory, telling in `outcome` what the opening put
  // back from an interrupted save. Without a save, or when it cannot be read, tells why and
  // gives no editor.
  static std::unique_ptr<ItemEditor> Open(SaveRun& run, const std::filesystem::path& save,
                                          Outcome& outcome);
  ~ItemEditor();
  ItemEditor(const ItemEditor&) = delete;
  ItemEditor& operator=(const ItemEditor&) = delete;

  const ItemState& state() const { return state_; }
  const Inventory& inventory() const { return inventory_; }

  // Makes the first catalogue entry of category row `row` current; adds nothing.
  void JumpToCategory(int row);
  // Adds catalogue entry `index` to the list it belongs in; a full list is told.
  Outcome AddItem(int catalogueIndex);
  void RemoveItem(ItemList list, int index);
  Outcome Save();
  // Answers the open question: the outside-change question (OK overwrites only what it saw),
  // or, after a save, whether to go back to the main window (OK closes).
  Outcome Answer(bool ok);
  // Reads the inventory again as what the next save compares with, keeping the lists as they
  // stand, for a frontend whose write did not reach the player's file (see MainEditor).
  Outcome ReadFileAgainKeepingEdits();
  void Close();

 private:
  ItemEditor(SaveRun& run, const std::filesystem::path& save);
  void ShowLists();
  Outcome ShowSaveResult(const SaveResult& result);
  void TellRecovery(Outcome& outcome);

  SaveRun& run_;
  SaveSession session_;
  Inventory inventory_;
  ItemState state_;
  std::optional<OverwriteToken> pendingOverwrite_;
  std::optional<Inventory> pendingItems_;
  bool askedBack_ = false;
};

}  // namespace osv::editor
