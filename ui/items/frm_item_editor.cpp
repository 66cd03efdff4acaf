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
#include "savefile/conversions.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/messages.h"
#include "ui/shell/overwrite_question.h"
#include "ui/shell/palette.h"
#include "ui/shell/recovery_notice.h"
#include "ui/shell/skin_pictures.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

constexpr QSize kWindowSize{534, 366};
const QColor kBackground{128, 0, 0};
const QColor kListBackground{255, 192, 128};
const QColor kSaveColour{0, 255, 0};
const QColor kCloseColour{255, 0, 0};

constexpr double kListPoints = 9;
constexpr double kSavePoints = 12;
constexpr double kClosePoints = 14.25;

// Outline rectangles in twips, as the skin was designed.
constexpr std::array<QRectF, 5> kImage1Twips{{
    {180, 135, 7620, 465},
    {630, 540, 240, 4830},
    {855, 1440, 1140, 420},
    {855, 4095, 1140, 420},
    {1980, 630, 5820, 4650},
}};

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QListWidget* MakeList(QWidget* parent, const QRect& geometry) {
  auto* list = new QListWidget(parent);
  list->setGeometry(geometry);
  SetFieldColour(*list, kListBackground);
  list->setFont(SongFont(kListPoints));
  return list;
}

bool IsChooseKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
         event.key() == Qt::Key_Space;
}

}  // namespace

frmItemEditor::frmItemEditor(Messages& messages, SaveRun& run,
                             const std::filesystem::path& savePath, QWidget* parent)
    : QDialog(parent), messages_(messages), run_(run), session_(run, savePath) {
  setWindowTitle(QStringLiteral("物品编辑器"));
  SetUpSkinnedWindow(*this, kWindowSize, kBackground);
  auto* background = new ImageControl(this);
  background->setGeometry(0, 0, kWindowSize.width(), kWindowSize.height());
  background->setPicture(skin::kItemEditorBackground, true);

  std::array<OutlineImage, kImage1Twips.size()> outline;
  for (std::size_t k = 0; k < Image1.size(); ++k) {
    Image1[k] = new QLabel(this);
    Image1[k]->installEventFilter(this);
    outline[k] = {Image1[k], TwipsToPixels(kImage1Twips[k])};
  }
  ShapeWindow(*this, outline);

  Combo1 = new DropDownList(this);
  Combo1->setGeometry(339, 54, 169, 20);
  Combo1->setEditable(true);
  // Typed text only ever chooses one of the nine rows; it never becomes a row of its own.
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  for (const ItemCategoryRow& row : ItemCategory()) Combo1->addItem(Text(std::string(row.caption)));
  Combo1->setCurrentIndex(-1);
  Combo1->lineEdit()->clear();
  connect(Combo1, &QComboBox::activated, this, &frmItemEditor::Combo1_Click);

  lstItemAll = MakeList(this, {339, 81, 169, 254});
  for (const std::string& entry : ItemCatalogue()) lstItemAll->addItem(Text(entry));
  lstItem = MakeList(this, {144, 54, 184, 134});
  lstItemEx = MakeList(this, {144, 201, 184, 134});
  // Only a click or Enter/Space acts; moving through a list with the arrow keys never adds or
  // removes anything.
  for (QListWidget* list : {lstItemAll, lstItem, lstItemEx}) list->installEventFilter(this);
  connect(lstItemAll, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { lstItemAll_Click(index.row()); });
  connect(lstItem, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { RemoveEntry(lstItem, index.row()); });
  connect(lstItemEx, &QListWidget::clicked, this,
          [this](const QModelIndex& index) { RemoveEntry(lstItemEx, index.row()); });

  lbSave = new LabelButton(QStringLiteral("保存"), this);
  lbSave->setGeometry(417, 15, 50, 16);
  lbSave->setFont(SongFont(kSavePoints, true));
  SetTextColour(*lbSave, kSaveColour);
  connect(lbSave, &LabelButton::clicked, this, &frmItemEditor::lbSave_Click);

  lbClose = new LabelButton(QStringLiteral("X"), this);
  lbClose->setGeometry(501, 15, 10, 22);
  lbClose->setFont(SongFont(kClosePoints, true));
  SetTextColour(*lbClose, kCloseColour);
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
  if (messages_.Show(QStringLiteral("保存完成\r按[确定]回到主修改界面"), MessageIcon::Information,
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
    messages.Show(QStringLiteral("先打开存档文件"), MessageIcon::Information);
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
