#include "ui/items/frm_item_editor.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QWindow>
#include <memory>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/conversions.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/messages.h"
#include "ui/shell/overwrite_question.h"
#include "ui/shell/palette.h"
#include "ui/shell/recovery_notice.h"
#include "ui/shell/skin_pictures.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

const editor::WindowLayout& Layout() { return editor::ItemEditorLayout(); }

QString Text(std::string_view utf8) { return ToQString(utf8); }

bool IsChooseKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
         event.key() == Qt::Key_Space;
}

}  // namespace

frmItemEditor::frmItemEditor(Messages& messages, SaveRun& run,
                             const std::filesystem::path& savePath, QWidget* parent)
    : QDialog(parent), messages_(messages), run_(run), session_(run, savePath) {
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
  for (const ItemCategoryRow& row : ItemCategory()) Combo1->addItem(Text(std::string(row.caption)));
  Combo1->setCurrentIndex(-1);
  Combo1->lineEdit()->clear();
  connect(Combo1, &QComboBox::activated, this, &frmItemEditor::Combo1_Click);

  lstItemAll = built.Get<QListWidget>("lstItemAll");
  for (const std::string& entry : ItemCatalogue()) lstItemAll->addItem(Text(entry));
  lstItem = built.Get<QListWidget>("lstItem");
  lstItemEx = built.Get<QListWidget>("lstItemEx");
  // Only a click or Enter/Space acts; moving through a list with the arrow keys never adds or
  // removes anything.
  for (QListWidget* list : {lstItemAll, lstItem, lstItemEx}) list->installEventFilter(this);
  connect(lstItemAll, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { lstItemAll_Click(index.row()); });
  connect(lstItem, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { RemoveEntry(lstItem, index.row()); });
  connect(lstItemEx, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { RemoveEntry(lstItemEx, index.row()); });

  lbSave = built.Get<LabelButton>("lbSave");
  connect(lbSave, &LabelButton::clicked, this, &frmItemEditor::lbSave_Click);
  lbClose = built.Get<LabelButton>("lbClose");
  connect(lbClose, &LabelButton::clicked, this, &QDialog::reject);

  session_.Open();
  ShowRecoveryNotice(messages_, session_);
  inventory_ = session_.ReadInventory();
  ShowLists();
}

frmItemEditor::~frmItemEditor() { session_.Close(); }

void frmItemEditor::done(int result) {
  run_.openSave.CloseAll();
  QDialog::done(result);
}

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
  if (event->type() == QEvent::KeyPress && IsChooseKey(*static_cast<QKeyEvent*>(event))) {
    if (watched == lstItemAll) {
      lstItemAll_Click(lstItemAll->currentRow());
      return true;
    }
    if (watched == lstItem || watched == lstItemEx) {
      auto* list = static_cast<QListWidget*>(watched);
      RemoveEntry(list, list->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void frmItemEditor::Combo1_Click(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= ItemCategory().size()) return;
  SkipClick = true;
  const int first = ItemCategory()[static_cast<std::size_t>(row)].firstIndex;
  lstItemAll->setCurrentRow(first);
  lstItemAll->scrollToItem(lstItemAll->item(first), QAbstractItemView::PositionAtTop);
  SkipClick = false;
}

void frmItemEditor::lstItemAll_Click(int index) {
  if (SkipClick || index < 0) return;
  const auto catalogueIndex = static_cast<std::size_t>(index);
  const ItemKey key = ItemCatalogueKey(catalogueIndex);
  if (!AddItem(inventory_, key)) {
    messages_.Show(Text(ListFullMessage(key)), MessageIcon::Information);
    return;
  }
  ShowLists();
}

void frmItemEditor::RemoveEntry(QListWidget* list, int index) {
  auto& entries = list == lstItem ? inventory_.normal : inventory_.special;
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
  entries.erase(entries.begin() + index);
  ShowLists();
}

void frmItemEditor::ShowLists() {
  const auto show = [](QListWidget* list, const std::vector<ItemKey>& keys) {
    list->clear();
    for (const ItemKey key : keys) list->addItem(Text(ItemEntryText(key)));
  };
  show(lstItem, inventory_.normal);
  show(lstItemEx, inventory_.special);
}

void frmItemEditor::lbSave_Click() {
  SavePlan plan;
  plan.inventory = inventory_;
  const SaveResult result = SaveAskingToOverwrite(messages_, session_, plan);
  if (result.outcome == SaveResult::Outcome::Declined) return;
  if (!result.saved()) {
    messages_.Show(Text(result.failure->description()), MessageIcon::Critical);
    return;
  }
  if (messages_.Show(Text(text::kItemsSaved), MessageIcon::Information,
                     MessageButtons::OkCancel) == MessageAnswer::Ok) {
    accept();
  }
}

void frmItemEditor::Image1_MouseDown(int /*index*/, Qt::MouseButton button,
                                     Qt::MouseButtons buttons) {
  if (IsPlainLeftPress(button, buttons)) DragWindow(*this);
}

void OpenItemEditor(Messages& messages, SaveRun& run, const std::filesystem::path& savePath,
                    QWidget& mainWindow) {
  if (savePath.empty()) {
    messages.Show(Text(text::kOpenASaveFirst), MessageIcon::Information);
    return;
  }
  // Read before the main window hides, so that a save that cannot be read is reported over it.
  std::unique_ptr<frmItemEditor> editor;
  try {
    editor = std::make_unique<frmItemEditor>(messages, run, savePath);
  } catch (const Failure& failure) {
    messages.Show(Text(failure.description()), MessageIcon::Critical);
    return;
  }
  const QPoint place = mainWindow.pos();
  mainWindow.hide();
  editor->exec();
  editor.reset();
  // The window manager places a window shown again anew unless the window asks for its place;
  // moved only by the player, it has never asked (and a move to where it stands asks nothing).
  if (QWindow* handle = mainWindow.windowHandle()) handle->setPosition(place);
  mainWindow.show();
}

}  // namespace osv
