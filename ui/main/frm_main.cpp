/*
 * Connects the main window's controls to the editor object that holds the shown save's state.
 * Handlers pass the user's choice to editor_, and Render then copies the whole state back into the
 * controls; typing is the exception, as the box already shows the new text. Commands that yield an
 * outcome go through Show, which presents messages and questions before rendering. While Render
 * runs, rendering_ is set so that its own changes to text boxes are not taken for typing. The
 * context menu adds folder, backup and comparison commands, each built on the save shown at that
 * moment.
 */
#include "ui/main/frm_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/backup_folder.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "savefile/sheet_fields.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/frm_backups.h"
#include "ui/main/frm_comparison.h"
#include "ui/main/typing_limit.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/list_box.h"
#include "ui/shell/messages.h"
#include "ui/shell/outcome_view.h"
#include "ui/shell/palette.h"
#include "ui/shell/skin_pictures.h"
#include "ui/shell/window_shell.h"

namespace osv {
namespace {

const editor::WindowLayout& Layout() { return editor::MainWindowLayout(); }

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

QStringList Texts(const std::vector<std::string>& entries) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) texts.append(Text(entry));
  return texts;
}

void Fill(QComboBox& combo, const QStringList& entries) {
  // One insertion: the model announces the rows once instead of once per entry.
  combo.addItems(entries);
  // Adding rows to an empty combo box selects the first one; -1 leaves it with no choice until
  // Render sets one.
  combo.setCurrentIndex(-1);
}

// N comes from the member array, so its declared size decides how many names are looked up: an
// array of 3 asks for elements 0, 1 and 2.
template <typename Widget, std::size_t N>
void GetArray(const BuiltControls& built, std::string_view array, std::array<Widget*, N>& into) {
  for (std::size_t k = 0; k < N; ++k) {
    into[k] = built.Get<Widget>(editor::ElementName(array, static_cast<int>(k)));
  }
}

}  // namespace

frmMain::frmMain(Messages& messages, SaveRun& run, const std::filesystem::path& saveDir,
                 QWidget* parent)
    : QWidget(parent), messages_(messages), run_(run), editor_(run, saveDir) {
  // Stays in force until the constructor ends, so it spans the building of the controls and the
  // first Render.
  const ApplicationFontScope buildFont(SongFont(Layout().font.points));
  // The order matters: ConnectHandlers and SetUpShell use the control pointers set here, and
  // Render writes to them.
  BuildControls();
  ConnectHandlers();
  setAcceptDrops(true);
  SetUpShell();
  Render();
}

void frmMain::BuildControls() {
  SetUpSkinnedWindow(*this, PixelPlace(Layout().size).size(), ToQColor(Layout().background));
  setWindowTitle(AppTitle());
  QIcon icon;
  for (const SkinPicture& image : skin::kWindowIcon) icon.addPixmap(image.pixmap());
  setWindowIcon(icon);
  setFont(SongFont(Layout().font.points));

  // Has the layout builder create this control as a ListBox; the window itself uses it through
  // QListWidget.
  const ControlMaker makers[] = {
      {"lstCurMan", [](QWidget* parent) { return new ListBox(parent); }}};
  const BuiltControls built = BuildLayout(*this, Layout(), makers);
  GetArray(built, "imgURL", imgURL);
  for (std::size_t k = 0; k < imgURL.size(); ++k) imgURL[k]->installEventFilter(this);
  // The first kBannerCount pictures carry a link, kept as a property that imgURL_MouseDown reads
  // back. The ones after them have none.
  for (std::size_t k = 0; k < kBannerCount; ++k) {
    imgURL[k]->setProperty(kTagProperty, QString::fromUtf8(settings::kBannerUrls[k]));
  }
  for (std::size_t k = 0; k < Label1.size(); ++k) {
    const std::string name = editor::ElementName("Label1", static_cast<int>(k));
    // The numbering of Label1 may have gaps, so the layout is asked first whether the name exists.
    // An index without a control is left unset here; check it before use.
    if (std::any_of(Layout().controls.begin(), Layout().controls.end(),
                    [&](const editor::Control& control) { return control.name == name; })) {
      Label1[k] = built.Get<QLabel>(name);
    }
  }
  lbMe = built.Get<QLabel>("lbMe");
  lbMe->installEventFilter(this);
  // The window's pixels stay as designed: the safety net's commands live in a context menu.
  lbMe->setContextMenuPolicy(Qt::CustomContextMenu);
  lbMini = built.Get<LabelButton>("lbMini");
  lbClose = built.Get<LabelButton>("lbClose");
  cbSavedFiles = built.Get<DropDownList>("cbSavedFiles");
  cbSavedFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  txtMyName = built.Get<QLineEdit>("txtMyName");
  txtMoney = built.Get<QLineEdit>("txtMoney");
  // The length limit comes from the layout; Render has to set the text through this object rather
  // than on the box.
  moneyLimit_ = new TypingLimit(txtMoney, editor::ControlNamed(Layout(), "txtMoney").maxLength);
  lbSave = built.Get<LabelButton>("lbSave");
  cbmyMan = built.Get<DropDownList>("cbmyMan");
  Fill(*cbmyMan, Texts(Roster()));
  GetArray(built, "Text1", Text1);
  GetArray(built, "lbWZ", lbWZ);
  GetArray(built, "cbZB", cbZB);
  const QStringList gear = Texts(GearList());
  for (DropDownList* armour : cbZB) {
    Fill(*armour, gear);
    // An armour byte without a gear entry is the slot's value, not a hint: it reads as one.
    QPalette armourPalette = armour->palette();
    armourPalette.setColor(QPalette::PlaceholderText, armourPalette.color(QPalette::ButtonText));
    armour->setPalette(armourPalette);
  }
  cbWZ = built.Get<DropDownList>("cbWZ");
  Fill(*cbWZ, Texts(RuneList()));
  lstCurMan = built.Get<QListWidget>("lstCurMan");
  lstCurMan->setSelectionMode(QAbstractItemView::SingleSelection);
  GetArray(built, "lbManEditor", lbManEditor);
  lbFocum = built.Get<LabelButton>("lbFocum");
  lbItemEditor = built.Get<LabelButton>("lbItemEditor");
}

// Two patterns recur. Commands that return an outcome are wrapped in Show, which renders as well;
// those that return nothing worth showing are followed by a plain Render. The loops capture their
// index by value, since it changes and then ends before a handler runs.
void frmMain::ConnectHandlers() {
  connect(cbSavedFiles, &QComboBox::activated, this,
          [this](int index) { Show(editor_.ChooseSave(index)); });
  connect(cbmyMan, &QComboBox::activated, this,
          [this](int index) { Show(editor_.ChooseCharacter(index)); });
  connect(cbWZ, &QComboBox::activated, this, [this](int index) {
    editor_.ChooseRune(index);
    Render();
  });
  for (int k = 0; k < static_cast<int>(lbWZ.size()); ++k) {
    connect(lbWZ[static_cast<std::size_t>(k)], &LabelButton::clicked, this, [this, k] {
      editor_.ClickRuneSlot(k);
      Render();
    });
  }
  for (int k = 0; k < static_cast<int>(cbZB.size()); ++k) {
    connect(cbZB[static_cast<std::size_t>(k)], &QComboBox::activated, this, [this, k](int index) {
      editor_.ChooseArmour(k, index);
      Render();
    });
  }
  for (int k = 0; k < kText1Count; ++k) {
    connect(Text1[static_cast<std::size_t>(k)], &QLineEdit::textChanged, this,
            [this, k](const QString& text) {
              // Render's setText also sends textChanged. Without this test, filling the boxes from
              // the state would come back to the editor as if the user had typed it. The name and
              // money boxes follow the same rule.
              if (!rendering_) editor_.EditBox(k, Utf8(text));
            });
  }
  connect(txtMyName, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!rendering_) editor_.EditHeroName(Utf8(text));
  });
  connect(txtMoney, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!rendering_) editor_.EditMoney(Utf8(text));
  });
  // The position in this array is the index of the label: label 0 adds, 1 removes, 2 replaces. The
  // assertion below stops the build if the two sizes drift apart.
  constexpr editor::PartyCommand kPartyCommands[] = {
      editor::PartyCommand::Add, editor::PartyCommand::Remove, editor::PartyCommand::Replace};
  static_assert(std::size(kPartyCommands) == std::tuple_size_v<decltype(lbManEditor)>);
  for (int k = 0; k < static_cast<int>(lbManEditor.size()); ++k) {
    LabelButton* label = lbManEditor[static_cast<std::size_t>(k)];
    const editor::PartyCommand command = kPartyCommands[k];
    connect(label, &LabelButton::clicked, this,
            [this, command] { Show(editor_.RunPartyCommand(command)); });
    // pressed and released just change the caption's colour; the command itself runs on clicked.
    connect(label, &LabelButton::pressed, this, [this, k] { PressPartyLabel(k); });
    connect(label, &LabelButton::released, this, [this, k] { ReleasePartyLabel(k); });
  }
  connect(lstCurMan, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* line) { Show(editor_.ChoosePartyLine(lstCurMan->row(line))); });
  // A press on one line and a release on another chooses nothing: the highlight goes back to
  // the chosen line once the list has handled the release.
  lstCurMan->viewport()->installEventFilter(this);
  connect(lbSave, &LabelButton::clicked, this, [this] { Show(editor_.Save()); });
  connect(lbMini, &LabelButton::clicked, this, &QWidget::showMinimized);
  connect(lbClose, &LabelButton::clicked, this, &frmMain::lbClose_Click);
  connect(lbFocum, &LabelButton::clicked, this,
          [] { OpenLink(QString::fromUtf8(settings::kForumUrl)); });
  connect(lbItemEditor, &LabelButton::clicked, this,
          [this] { OpenItemEditor(messages_, run_, shownSave(), *this); });
  for (QWidget* owner : std::initializer_list<QWidget*>{lbMe, cbSavedFiles}) {
    connect(owner, &QWidget::customContextMenuRequested, this, [this, owner](const QPoint& at) {
      // Built anew for each request, so that its enabled entries and recent folders match the
      // present state, and deleted when exec() returns. `at` is in the owner's coordinates, hence
      // the mapping to the screen.
      std::unique_ptr<QMenu> menu(SafetyMenu());
      menu->exec(owner->mapToGlobal(at));
    });
  }
  // The menu exists just while it is open, so the key combination needs a shortcut that belongs to
  // the window.
  auto* openFolder = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  connect(openFolder, &QShortcut::activated, this, &frmMain::OpenSaveFolder);
}

// Returns a new menu that the caller should delete; its parent would otherwise keep it until the
// window goes.
QMenu* frmMain::SafetyMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("safetyMenu"));
  menu->setFont(font());
  const auto add = [menu](QMenu& to, std::string_view caption, const char* name) {
    QAction* action = to.addAction(ToQString(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  QAction* open = add(*menu, text::kOpenFolder, "openFolder");
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(open, &QAction::triggered, this, &frmMain::OpenSaveFolder);
  QMenu* recent = menu->addMenu(ToQString(text::kRecentFolders));
  recent->setObjectName(QStringLiteral("recentFolders"));
  // Done before the folders are listed, so that the submenu is built from the updated list.
  // recent_ may be null, and the submenu then shows the same disabled line as an empty list does.
  if (recent_ != nullptr) Show(recent_->LeaveOutGone());
  if (recent_ == nullptr || recent_->folders().empty()) {
    add(*recent, text::kNoRecentFolders, "noRecentFolder")->setEnabled(false);
  } else {
    for (const std::filesystem::path& folder : recent_->folders()) {
      QAction* action = recent->addAction(ToQString(PathText(folder)));
      // The folder is captured by value: ShowAndRemember may change the remembered list, and a
      // reference into it could be left dangling.
      connect(action, &QAction::triggered, this, [this, folder] { ShowAndRemember(folder); });
    }
  }
  menu->addSeparator();
  // The three commands below work on the shown save, so they are disabled without one; their
  // handlers test for it again.
  const bool saveShown = !shownSave().empty();
  QAction* restore = add(*menu, text::kRestoreBackup, "restoreBackup");
  restore->setEnabled(saveShown);
  connect(restore, &QAction::triggered, this, &frmMain::ShowBackups);
  QAction* folder = add(*menu, text::kOpenBackupFolder, "openBackupFolder");
  folder->setEnabled(saveShown);
  connect(folder, &QAction::triggered, this, &frmMain::OpenBackupFolder);
  QAction* compare = add(*menu, text::kCompareWith, "compareWith");
  compare->setEnabled(saveShown);
  connect(compare, &QAction::triggered, this, &frmMain::CompareWithAnotherSave);
  menu->addSeparator();
  connect(add(*menu, text::kAbout, "about"), &QAction::triggered, this, &frmMain::ShowAbout);
  return menu;
}

// Starts in the present save folder. Cancelling gives an empty string and so an empty path, which
// callers must test for. The path travels as UTF-16 in both directions, which keeps characters
// outside an 8-bit code page intact.
std::filesystem::path frmMain::ChooseFolder() {
  const QString chosen =
      QFileDialog::getExistingDirectory(this, ToQString(text::kChooseFolder),
                                        QString::fromStdU16String(saveDir().u16string()),
                                        QFileDialog::ShowDirsOnly |
                                            QFileDialog::DontUseNativeDialog);
  return chosen.toStdU16String();
}

// Like ChooseFolder, returns an empty path when the user cancels.
std::filesystem::path frmMain::ChooseOtherSave() {
  const QString chosen =
      QFileDialog::getOpenFileName(this, ToQString(text::kChooseSave),
                                   QString::fromStdU16String(saveDir().u16string()),
                                   ToQString(text::kSaveFilesFilter), nullptr,
                                   QFileDialog::DontUseNativeDialog);
  return chosen.toStdU16String();
}

void frmMain::OpenSaveFolder() {
  const std::filesystem::path folder = ChooseFolder();
  if (!folder.empty()) ShowAndRemember(folder);
}

void frmMain::ShowBackups() {
  if (shownSave().empty()) return;
  FrmBackups backups(messages_, run_, shownSave(), this);
  // Shown even when there are backups, since some may have been unreadable; with none to list, the
  // message stands alone and the window is not opened.
  Show(backups.list().outcome);
  if (backups.list().backups.empty()) return;
  // What the save holds now is shown at once, as choosing it again would show it.
  connect(&backups, &FrmBackups::restored, this,
          [this] { Show(editor_.ChooseSave(editor_.state().chosenSave)); });
  backups.exec();
}

void frmMain::OpenBackupFolder() {
  if (shownSave().empty()) return;
  const std::filesystem::path folder = BackupFolderOf(shownSave());
  std::error_code error;
  // The error_code overload does not throw: a missing folder and one that cannot be examined both
  // give false and lead to the message.
  if (!std::filesystem::is_directory(folder, error)) {
    Show(editor::Outcome{{{std::string(text::kNoBackups), editor::Icon::Information}}, {}, false});
    return;
  }
  OpenFolder(folder);
}

void frmMain::CompareWithAnotherSave() {
  if (shownSave().empty()) return;
  const std::filesystem::path other = ChooseOtherSave();
  if (other.empty()) return;
  // Compare is given the two paths and nothing from editor_.
  const editor::Comparison comparison = editor::Compare(shownSave(), other);
  // With no lines to list, the outcome's message takes the place of the window.
  if (comparison.lines.empty()) {
    Show(comparison.outcome);
    return;
  }
  FrmComparison window(comparison, this);
  window.exec();
}

void frmMain::ShowAbout() {
  messages_.Show(ToQString(text::About(text::Title(settings::kAppTitle, settings::kVersionMajor,
                                                   settings::kVersionMinor))),
                 MessageIcon::Information, MessageButtons::Ok);
}

void frmMain::SetUpShell() {
  std::array<OutlineImage, kImgUrlCount> outline;
  for (std::size_t k = 0; k < imgURL.size(); ++k) {
    const editor::PixelRect place =
        editor::ControlNamed(Layout(), editor::ElementName("imgURL", static_cast<int>(k)))
            .place.Pixels();
    outline[k] = {imgURL[k], {place.left, place.top, place.width, place.height}};
  }
  ShapeWindow(*this, outline);
  // Borrows the first picture's cursor, so that these labels point the same way as the links do.
  for (LabelButton* link : {lbFocum, lbSave, lbItemEditor}) link->setCursor(imgURL[0]->cursor());
  lbMe->setText(Text(text::Title(settings::kAppTitle, settings::kVersionMajor,
                                 settings::kVersionMinor)));
}

// The slot is not checked, so it must be a valid index into the sheet's runes. The reference
// points into the editor's state; copy the string if it has to survive a later command.
const std::string& frmMain::runeStoredNumber(int slot) const {
  return editor_.state().sheet.runes[static_cast<std::size_t>(slot)].storedNumber;
}

bool frmMain::ShowSaves(const std::filesystem::path& given) {
  editor::Outcome outcome = editor_.ListSaves(given);
  // Read before the outcome is moved into Show, which leaves nothing dependable to ask.
  const bool listed = !outcome.refused;
  Show(std::move(outcome));
  return listed;
}

bool frmMain::ShowAndRemember(const std::filesystem::path& given) {
  if (!ShowSaves(given)) return false;
  // Remembers the folder the editor settled on rather than `given`, which may be a file when it
  // comes from a drop. A refused listing returned earlier, so it is not remembered.
  if (recent_ != nullptr) Show(recent_->Remember(editor_.state().folder));
  return true;
}

// Questions in the outcome are answered through editor_.Answer. Rendering comes last, so the
// window shows the state after those answers.
void frmMain::Show(editor::Outcome outcome) {
  ShowOutcome(messages_, std::move(outcome), [this](bool ok) { return editor_.Answer(ok); });
  Render();
}

// Copies the editor's state into the controls and can be called at any time after they are built.
// Text boxes are written when their text differs: setText moves the cursor to the end, which would
// disturb someone typing in an unchanged box.
void frmMain::Render() {
  const editor::MainState& state = editor_.state();
  // Puts the former value back on leaving, by exception too, so a nested Render does not clear the
  // flag for the outer one.
  const QScopedValueRollback<bool> rendering(rendering_, true);
  const QStringList saves = Texts(state.saves);
  QStringList listed;
  for (int i = 0; i < cbSavedFiles->count(); ++i) listed << cbSavedFiles->itemText(i);
  // The rows are rebuilt when the names or their order changed, and otherwise left alone; the
  // selection below is set in both cases.
  if (listed != saves) {
    cbSavedFiles->clear();
    cbSavedFiles->addItems(saves);
  }
  cbSavedFiles->setCurrentIndex(state.chosenSave);
  if (txtMyName->text() != Text(state.heroName)) txtMyName->setText(Text(state.heroName));
  if (txtMoney->text() != Text(state.money)) moneyLimit_->SetText(Text(state.money));
  cbmyMan->setCurrentIndex(state.roster);
  for (int box = 0; box < kText1Count; ++box) {
    QLineEdit* shown = Text1[static_cast<std::size_t>(box)];
    const QString value = Text(SheetBoxValue(state.sheet, box));
    if (shown->text() != value) shown->setText(value);
  }
  for (std::size_t k = 0; k < lbWZ.size(); ++k) {
    lbWZ[k]->setText(Text(state.sheet.runes[k].caption));
  }
  for (std::size_t k = 0; k < cbZB.size(); ++k) {
    cbZB[k]->setCurrentIndex(state.sheet.armour[k].selected);
    // Qt shows the placeholder while the current index is -1, so an armour value with no row in
    // the gear list still appears as text in the box.
    cbZB[k]->setPlaceholderText(Text(state.ArmourCaption(static_cast<int>(k))));
  }
  if (state.pickerShown) {
    // One picker serves all the rune slots: with pickerSlot 2 it moves to the place of lbWZ[2].
    // raise() then puts it above the label it covers.
    cbWZ->move(lbWZ[static_cast<std::size_t>(state.pickerSlot)]->pos());
    cbWZ->setCurrentIndex(state.pickerChoice);
    cbWZ->show();
    cbWZ->raise();
  } else {
    cbWZ->hide();
  }
  RenderParty();
}

// Compares the lines with those shown and refills the list when the count or a text differs. The
// selection is set by current row, which does not send itemClicked, so rendering never chooses a
// line on the user's behalf.
void frmMain::RenderParty() {
  const editor::MainState& state = editor_.state();
  bool same = lstCurMan->count() == static_cast<int>(state.party.size());
  for (int i = 0; same && i < lstCurMan->count(); ++i) {
    same = lstCurMan->item(i)->text() == Text(state.party[static_cast<std::size_t>(i)].text);
  }
  if (!same) {
    lstCurMan->clear();
    for (const editor::PartyLine& line : state.party) lstCurMan->addItem(Text(line.text));
  }
  if (state.partyLine < 0) {
    // Qt keeps the current line and the selection apart, so both are cleared to leave no
    // highlight.
    lstCurMan->setCurrentRow(-1);
    lstCurMan->clearSelection();
  } else {
    lstCurMan->setCurrentRow(state.partyLine);
  }
}

void frmMain::PressPartyLabel(int index) {
  SetTextColour(*lbManEditor[static_cast<std::size_t>(index)],
                ToQColor(editor::kPressedCaptionColour));
}

// Takes the colour from the window's palette, undoing what PressPartyLabel set.
void frmMain::ReleasePartyLabel(int index) {
  SetTextColour(*lbManEditor[static_cast<std::size_t>(index)],
                palette().color(QPalette::ButtonText));
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  // The pictures and lbMe get this filter before lstCurMan is assigned in BuildControls, so events
  // can arrive while the pointer is still null.
  if (lstCurMan != nullptr && watched == lstCurMan->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      // A zero timer fires once control is back in the event loop. By then a real click has
      // already gone through ChoosePartyLine, so its new choice is what gets drawn. Passing `this`
      // as context drops the call if the window is destroyed first.
      QTimer::singleShot(0, this, [this] { RenderParty(); });
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  // Presses of other buttons are consumed here as well; the context menu still opens, because Qt
  // delivers its request as a separate event.
  if (watched == lbMe) {
    lbMe_MouseDown(mouse->button(), mouse->buttons());
    return true;
  }
  for (std::size_t k = 0; k < imgURL.size(); ++k) {
    if (watched == imgURL[k]) {
      imgURL_MouseDown(static_cast<int>(k), mouse->button(), mouse->buttons());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmMain::StartDrag() { osv::DragWindow(*this); }

namespace {

// The one local file or folder a drop carries; empty for anything else.
QString DroppedPath(const QMimeData* data) {
  const QList<QUrl> urls = data->urls();
  // Two files give size 2 and a web link is not a local file, so both yield an empty string, which
  // the drag handlers read as nothing to take.
  return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

}  // namespace

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt does not deliver the drop, so dropEvent sees what passed this test.
  if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedPath(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // A file and a folder take the same route; ListSaves receives the path as it was dropped.
  ShowAndRemember(std::filesystem::path(path.toStdU16String()));
}

void frmMain::imgURL_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // Pictures from kBannerCount on have no link property, so a press on them does nothing.
  if (index >= kBannerCount || !IsPlainLeftPress(button, buttons)) return;
  OpenLink(imgURL[static_cast<std::size_t>(index)]->property(kTagProperty).toString());
}

void frmMain::lbMe_MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons) {
  if (IsPlainLeftPress(button, buttons)) StartDrag();
}

void frmMain::lbClose_Click() {
  // Ends the program as it stands: nothing is saved and nothing is asked.
  QCoreApplication::quit();
}

}  // namespace osv
