/*
 * Turns clicks and keys on three lists, a category box and two label buttons into commands on the
 * editor object the dialog owns, then redraws the two inventory lists from that object's state.
 * The window keeps no inventory of its own: a change goes to the editor first, and Render reads
 * the result back. Row numbers serve as the editor's indices, so the lists must stay in the
 * editor's order. OpenItemEditor opens the save before a window exists, and done() closes the
 * editor when the dialog ends.
 */
#include "ui/items/frm_item_editor.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/messages.h"
#include "ui/shell/outcome_view.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

const editor::WindowLayout& Layout() { return editor::ItemEditorLayout(); }

QString Text(std::string_view utf8) { return ToQString(utf8); }

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
bool IsChooseKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
         event.key() == Qt::Key_Space;
}

// Row k of the list is entry k of the vector, which lets the handlers pass a row straight on as an
// index. Clearing also drops the current row, so currentRow() is -1 right after a refill.
void ShowEntries(QListWidget& list, const std::vector<std::string>& entries) {
  list.clear();
  for (const std::string& entry : entries) list.addItem(Text(entry));
}

}  // namespace

frmItemEditor::frmItemEditor(Messages& messages, std::unique_ptr<editor::ItemEditor> editor,
                             QWidget* parent)
    : QDialog(parent), messages_(messages), editor_(std::move(editor)) {
  setWindowTitle(Text(text::kItemEditor));
  SetUpSkinnedWindow(*this, PixelPlace(Layout().size).size(), ToQColor(Layout().background));
  const BuiltControls built = BuildLayout(*this, Layout());

  std::array<OutlineImage, std::tuple_size_v<decltype(Image1)>> outline;
  for (std::size_t k = 0; k < Image1.size(); ++k) {
    const std::string name = editor::ElementName("Image1", static_cast<int>(k));
    Image1[k] = built.Get<QLabel>(name);
    Image1[k]->installEventFilter(this);
    const editor::PixelRect place = editor::ControlNamed(Layout(), name).place.Pixels();
    outline[k] = {Image1[k], {place.left, place.top, place.width, place.height}};
  }
  ShapeWindow(*this, outline);

  Combo1 = built.Get<QComboBox>("Combo1");
  // Typed text only ever chooses one of the nine rows; it never becomes a row of its own.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  for (const ItemCategoryRow& row : ItemCategory()) Combo1->addItem(Text(row.caption));
  // A combo box selects its first row when filled; -1 undoes that, so no category looks chosen at
  // the start.
  Combo1->setCurrentIndex(-1);
  // lineEdit() is null on a combo box that is not editable, so the layout has to make Combo1
  // editable.
  Combo1->lineEdit()->clear();
  connect(Combo1, &QComboBox::activated, this, &frmItemEditor::Combo1_Click);

  lstItemAll = built.Get<QListWidget>("lstItemAll");
  for (const std::string& entry : ItemCatalogue()) lstItemAll->addItem(Text(entry));
  lstItem = built.Get<QListWidget>("lstItem");
  lstItemEx = built.Get<QListWidget>("lstItemEx");
  // Moving through a list with the arrow keys never adds or removes anything; see eventFilter
  // for the keys that do.
  for (QListWidget* list : {lstItemAll, lstItem, lstItemEx}) list->installEventFilter(this);
  connect(lstItemAll, &QListWidget::clicked, this, [this](const QModelIndex& index) {
    ShowOutcome(messages_, editor_->AddItem(index.row()));
    Render();
  });
  const std::pair<QListWidget*, editor::ItemList> inventoryLists[] = {
      {lstItem, editor::ItemList::Normal}, {lstItemEx, editor::ItemList::Special}};
  for (const auto& [list, which] : inventoryLists) {
    // `which` is captured by value because inventoryLists is gone once the constructor returns.
    connect(list, &QListWidget::clicked, this, [this, which](const QModelIndex& index) {
      editor_->RemoveItem(which, index.row());
      Render();
    });
  }

  lbSave = built.Get<LabelButton>("lbSave");
  connect(lbSave, &LabelButton::clicked, this, &frmItemEditor::lbSave_Click);
  lbClose = built.Get<LabelButton>("lbClose");
  connect(lbClose, &LabelButton::clicked, this, &QDialog::reject);
  Render();
}

frmItemEditor::~frmItemEditor() = default;

// accept(), reject(), Escape and the window's close request all end in done(), so closing the
// editor here covers them together. After a save that closed the editor, Close() runs on an
// already closed one.
void frmItemEditor::done(int result) {
  editor_->Close();
  QDialog::done(result);
}

void frmItemEditor::Render() {
  ShowEntries(*lstItem, editor_->state().normal);
  ShowEntries(*lstItemEx, editor_->state().special);
}

// Sees events before the watched widget does; returning true keeps them from it. Picture presses
// may drag the window, keys on the lists add or remove, and the rest goes on to QDialog.
bool frmItemEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (std::size_t k = 0; k < Image1.size(); ++k) {
      if (watched == Image1[k]) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Image1_MouseDown(static_cast<int>(k), mouse->button(), mouse->buttons());
        return true;
      }
    }
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (watched == lstItemAll && IsChooseKey(key)) {
    // With no current line currentRow() is -1, and that value is passed on as it is.
    ShowOutcome(messages_, editor_->AddItem(lstItemAll->currentRow()));
    Render();
    return true;
  }
  if (watched == lstItem || watched == lstItemEx) {
    // Only Delete removes the current line: a stray Space or Enter must not lose an item.
    if (key.key() == Qt::Key_Delete) {
      auto* list = static_cast<QListWidget*>(watched);
      editor_->RemoveItem(list == lstItem ? editor::ItemList::Normal : editor::ItemList::Special,
                          list->currentRow());
      Render();
      return true;
    }
    // Eaten here, so that neither the list nor the dialog behind it acts on the key.
    if (IsChooseKey(key)) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void frmItemEditor::Combo1_Click(int row) {
  editor_->JumpToCategory(row);
  // A negative row means there is nothing to jump to, and the list stays where it was. Setting the
  // current row does not send clicked, so a jump adds no item.
  const int first = editor_->state().catalogueRow;
  if (first < 0) return;
  lstItemAll->setCurrentRow(first);
  lstItemAll->scrollToItem(lstItemAll->item(first), QAbstractItemView::PositionAtTop);
}

void frmItemEditor::lbSave_Click() {
  ShowOutcome(messages_, editor_->Save(), [this](bool ok) { return editor_->Answer(ok); });
  // The dialog ends when the editor reports itself closed, not merely because Save() returned;
  // otherwise it stays open with the lists as they were.
  if (editor_->state().closed) accept();
}

void frmItemEditor::Image1_MouseDown(int /*index*/, Qt::MouseButton button,
                                     Qt::MouseButtons buttons) {
  if (IsPlainLeftPress(button, buttons)) DragWindow(*this);
}

void OpenItemEditor(Messages& messages, SaveRun& run, const std::filesystem::path& savePath,
                    QWidget& mainWindow) {
  // Read before the main window hides, so that a save that cannot be read is reported over it.
  editor::Outcome opening;
  std::unique_ptr<editor::ItemEditor> opened = editor::ItemEditor::Open(run, savePath, opening);
  // Shown before the null test, so that the reason for a failed opening reaches the user while the
  // main window is still visible.
  ShowOutcome(messages, std::move(opening));
  if (!opened) return;
  frmItemEditor window(messages, std::move(opened));
  // The position is read while the window is still shown; it is put back below, once the modal
  // loop has ended.
  const QPoint place = mainWindow.pos();
  mainWindow.hide();
  window.exec();
  // The window manager places a window shown again anew unless the window asks for its place;
  // moved only by the player, it has never asked (and a move to where it stands asks nothing).
  if (QWindow* handle = mainWindow.windowHandle()) handle->setPosition(place);
  mainWindow.show();
}

}  // namespace osv
