#include "ui/main/frm_main.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <utility>

#include "catalogue/catalogue.h"
#include "editor/texts.h"
#include "editor/window_layout.h"
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "savefile/sheet_fields.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/save_path.h"
#include "ui/main/typing_limit.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/layout_builder.h"
#include "ui/shell/list_box.h"
#include "ui/shell/messages.h"
#include "ui/shell/overwrite_question.h"
#include "ui/shell/palette.h"
#include "ui/shell/recovery_notice.h"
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
  combo.setCurrentIndex(-1);
}

template <typename Widget, std::size_t N>
void GetArray(const BuiltControls& built, std::string_view array, std::array<Widget*, N>& into) {
  for (std::size_t k = 0; k < N; ++k) {
    into[k] = built.Get<Widget>(editor::ElementName(array, static_cast<int>(k)));
  }
}

}  // namespace

frmMain::frmMain(Messages& messages, SaveRun& run, const std::filesystem::path& saveDir,
                 QWidget* parent)
    : QWidget(parent), messages_(messages), run_(run) {
  const ApplicationFontScope buildFont(SongFont(Layout().font.points));
  unlistedArmour_.fill(-1);
  BuildControls();
  ConnectHandlers();
  setAcceptDrops(true);
  Load(saveDir);
}

const std::string& frmMain::runeStoredNumber(int slot) const {
  return runeNumbers_[static_cast<std::size_t>(slot)];
}

void frmMain::BuildControls() {
  SetUpSkinnedWindow(*this, PixelPlace(Layout().size).size(), ToQColor(Layout().background));
  setWindowTitle(AppTitle());
  QIcon icon;
  for (const SkinPicture& image : skin::kWindowIcon) icon.addPixmap(image.pixmap());
  setWindowIcon(icon);
  setFont(SongFont(Layout().font.points));

  const ControlMaker makers[] = {
      {"lstCurMan", [](QWidget* parent) { return new ListBox(parent); }}};
  const BuiltControls built = BuildLayout(*this, Layout(), makers);
  GetArray(built, "imgURL", imgURL);
  for (std::size_t k = 0; k < imgURL.size(); ++k) imgURL[k]->installEventFilter(this);
  for (std::size_t k = 0; k < kBannerCount; ++k) {
    imgURL[k]->setProperty(kTagProperty, QString::fromUtf8(settings::kBannerUrls[k]));
  }
  for (std::size_t k = 0; k < Label1.size(); ++k) {
    const std::string name = editor::ElementName("Label1", static_cast<int>(k));
    if (std::any_of(Layout().controls.begin(), Layout().controls.end(),
                    [&](const editor::Control& control) { return control.name == name; })) {
      Label1[k] = built.Get<QLabel>(name);
    }
  }
  lbMe = built.Get<QLabel>("lbMe");
  lbMe->installEventFilter(this);
  lbMini = built.Get<LabelButton>("lbMini");
  lbClose = built.Get<LabelButton>("lbClose");
  cbSavedFiles = built.Get<DropDownList>("cbSavedFiles");
  txtMyName = built.Get<QLineEdit>("txtMyName");
  txtMoney = built.Get<QLineEdit>("txtMoney");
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

void frmMain::ConnectHandlers() {
  connect(cbSavedFiles, &QComboBox::activated, this, &frmMain::ChooseSaveFile);
  connect(cbmyMan, &QComboBox::activated, this, [this] { ChooseCharacter(); });
  connect(cbWZ, &QComboBox::activated, this, &frmMain::ChooseRune);
  for (int k = 0; k < static_cast<int>(lbWZ.size()); ++k) {
    connect(lbWZ[static_cast<std::size_t>(k)], &LabelButton::clicked, this,
            [this, k] { ClickRuneSlot(k); });
  }
  for (int k = 0; k < static_cast<int>(cbZB.size()); ++k) {
    connect(cbZB[static_cast<std::size_t>(k)], &QComboBox::activated, this,
            [this, k] { ChooseArmour(k); });
  }
  for (int k = 0; k < static_cast<int>(lbManEditor.size()); ++k) {
    LabelButton* label = lbManEditor[static_cast<std::size_t>(k)];
    connect(label, &LabelButton::clicked, this, [this, k] { RunPartyCommand(k); });
    connect(label, &LabelButton::pressed, this, [this, k] { PressPartyLabel(k); });
    connect(label, &LabelButton::released, this, [this, k] { ReleasePartyLabel(k); });
  }
  connect(lstCurMan, &QListWidget::itemClicked, this, &frmMain::ChoosePartyMember);
  connect(lbSave, &LabelButton::clicked, this, &frmMain::Save);
  connect(lbMini, &LabelButton::clicked, this, &QWidget::showMinimized);
  connect(lbClose, &LabelButton::clicked, this, &frmMain::lbClose_Click);
  connect(lbFocum, &LabelButton::clicked, this,
          [] { OpenLink(QString::fromUtf8(settings::kForumUrl)); });
  connect(lbItemEditor, &LabelButton::clicked, this,
          [this] { OpenItemEditor(messages_, run_, SavePath(), *this); });
}

void frmMain::Load(const std::filesystem::path& saveDir) {
  SetUpShell();
  SaveDir = saveDir / "";
  lbMe->setText(Text(text::Title(settings::kAppTitle, settings::kVersionMajor,
                                 settings::kVersionMinor)));
  ListSaveFiles();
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
  for (DropDownList* combo : {cbZB[0], cbZB[1], cbZB[2], cbmyMan}) SizeCombo(*combo);
  for (LabelButton* link : {lbFocum, lbSave, lbItemEditor}) link->setCursor(imgURL[0]->cursor());
}

void frmMain::ListSaveFiles() {
  cbSavedFiles->clear();
  savedFileNames_ = osv::ListSaveFiles(SaveDir);
  shownFile_ = -1;
  for (const std::filesystem::path& name : savedFileNames_) {
    // The shown save keeps its entry when its folder is listed again.
    if (SaveDir / name == SavePath()) shownFile_ = cbSavedFiles->count();
    cbSavedFiles->addItem(Text(FileDisplayName(name)));
  }
  cbSavedFiles->setCurrentIndex(shownFile_);
}

bool frmMain::ShowSaves(const std::filesystem::path& given) {
  const SaveLocation location = LocateSaves(given);
  if (!location.problem.empty()) {
    messages_.Show(Text(location.problem), MessageIcon::Critical);
    return false;
  }
  SaveDir = location.folder / "";
  ListSaveFiles();
  if (!location.file.empty()) {
    const auto listed = std::find(savedFileNames_.begin(), savedFileNames_.end(), location.file);
    const int index = static_cast<int>(listed - savedFileNames_.begin());
    cbSavedFiles->setCurrentIndex(index);
    ChooseSaveFile(index);
  }
  return true;
}

void frmMain::ChooseSaveFile(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= savedFileNames_.size()) return;
  const std::filesystem::path path = SaveDir / savedFileNames_[static_cast<std::size_t>(index)];
  auto session = std::make_unique<SaveSession>(run_, path);
  SaveFields fields;
  try {
    fields = session->ReadFields();
    ShowRecoveryNotice(messages_, *session);
  } catch (const std::exception& failure) {
    ReportReadFailure(failure);
    cbSavedFiles->setCurrentIndex(shownFile_);
    return;
  }
  // The shown character comes from the new file too, or the choice does not happen at all.
  std::optional<CharacterRecord> record;
  if (RecordPos != 0) {
    record = ReadCharacter(*session, recordIndex_);
    if (!record) {
      cbSavedFiles->setCurrentIndex(shownFile_);
      return;
    }
  }

  SavePath() = path;
  session_ = std::move(session);
  shownFile_ = index;
  txtMyName->setText(Text(fields.heroName));
  moneyLimit_->SetText(Text(NumberToText(fields.money)));
  lstCurMan->clear();
  for (const std::uint8_t number : fields.party) {
    const bool listed = number <= cbmyMan->count();
    AddPartyLine(listed ? cbmyMan->itemText(number - 1) : Text(NumberToText(number)), number);
  }
  if (record) ShowRecord(*record);
}

void frmMain::ChooseCharacter() {
  const int index = cbmyMan->currentIndex();
  if (index < 0) return;
  if (session_) {
    const std::optional<CharacterRecord> record = ReadCharacter(*session_, index);
    if (!record) {
      cbmyMan->setCurrentIndex(shownRoster_);
      return;
    }
    ShowRecord(*record);
  }
  RecordPos = layout::RecordOffset(index);
  recordIndex_ = index;
  shownRoster_ = index;
}

std::optional<CharacterRecord> frmMain::ReadCharacter(SaveSession& session, int index) {
  try {
    CharacterRecord record = session.ReadCharacter(index);
    ShowRecoveryNotice(messages_, session);
    return record;
  } catch (const std::exception& failure) {
    ReportReadFailure(failure);
    return std::nullopt;
  }
}

void frmMain::ShowRecord(const CharacterRecord& record) {
  cbWZ->hide();
  const SheetValues sheet = FillSheet(record);
  for (int box = 0; box < kText1Count; ++box) {
    Text1[static_cast<std::size_t>(box)]->setText(Text(SheetBoxValue(sheet, box)));
  }
  for (std::size_t k = 0; k < lbWZ.size(); ++k) {
    lbWZ[k]->setText(Text(sheet.runes[k].caption));
    runeNumbers_[k] = sheet.runes[k].storedNumber;
  }
  for (std::size_t k = 0; k < cbZB.size(); ++k) {
    const ArmourSlotValue& armour = sheet.armour[k];
    cbZB[k]->setCurrentIndex(armour.selected);
    cbZB[k]->setPlaceholderText(armour.selected < 0 ? Text(UnlistedGearCaption(armour.unlistedByte))
                                                    : QString());
    unlistedArmour_[k] = armour.unlistedByte;
  }
}

SheetValues frmMain::SheetOnScreen() const {
  SheetValues sheet;
  for (int box = 0; box < kText1Count; ++box) {
    SheetBoxValue(sheet, box) = Utf8(Text1[static_cast<std::size_t>(box)]->text());
  }
  for (std::size_t k = 0; k < lbWZ.size(); ++k) {
    sheet.runes[k] = {Utf8(lbWZ[k]->text()), runeNumbers_[k]};
  }
  for (std::size_t k = 0; k < cbZB.size(); ++k) {
    sheet.armour[k] = {cbZB[k]->currentIndex(), unlistedArmour_[k]};
  }
  return sheet;
}

void frmMain::ClickRuneSlot(int index) {
  const std::string& stored = runeStoredNumber(index);
  if (stored.empty()) return;
  cbWZ->show();
  cbWZ->raise();
  RuneSlot = index;
  cbWZ->move(lbWZ[static_cast<std::size_t>(index)]->pos());
  int entry = -1;
  try {
    entry = TextToInt16(stored);
  } catch (const Failure&) {
    // Only the window writes stored numbers, always as digits; select nothing if one is not.
  }
  cbWZ->setCurrentIndex(entry < cbWZ->count() ? entry : -1);
}

void frmMain::ChooseRune(int index) {
  if (index < 0) return;
  const auto slot = static_cast<std::size_t>(RuneSlot);
  lbWZ[slot]->setText(Text(RuneCaption(index)));
  runeNumbers_[slot] = NumberToText(index);
}

void frmMain::ChooseArmour(int index) {
  const auto slot = static_cast<std::size_t>(index);
  unlistedArmour_[slot] = -1;
  cbZB[slot]->setPlaceholderText(QString());
}

void frmMain::RunPartyCommand(int index) {
  QListWidgetItem* selected = lstCurMan->currentItem();
  if (selected != nullptr && !selected->isSelected()) selected = nullptr;
  const int roster = cbmyMan->currentIndex();
  switch (index) {
    case kAdd:
      if (lstCurMan->count() >= layout::kPartySize) {
        messages_.Show(ToQString(text::kPartyFull), MessageIcon::Information);
        return;
      }
      if (roster < 0) return;
      AddPartyLine(cbmyMan->currentText(), roster + 1);
      return;
    case kRemove:
      if (lstCurMan->count() == 1 || selected == nullptr) return;
      delete lstCurMan->takeItem(lstCurMan->row(selected));
      // As after any removal, no line is selected until the user picks one.
      lstCurMan->setCurrentRow(-1);
      return;
    case kReplace:
      if (roster < 0 || selected == nullptr) return;
      selected->setText(cbmyMan->currentText());
      selected->setData(Qt::UserRole, roster + 1);
      return;
    default:
      return;
  }
}

void frmMain::PressPartyLabel(int index) {
  SetTextColour(*lbManEditor[static_cast<std::size_t>(index)], ToQColor(editor::kPressedCaptionColour));
}

void frmMain::ReleasePartyLabel(int index) {
  SetTextColour(*lbManEditor[static_cast<std::size_t>(index)],
                palette().color(QPalette::ButtonText));
}

void frmMain::ChoosePartyMember(QListWidgetItem* line) {
  if (line == nullptr) return;
  // The line's own number, not its text: two roster entries share one name.
  const int number = line->data(Qt::UserRole).toInt();
  const int index = number >= 1 && number <= cbmyMan->count() ? number - 1 : -1;
  cbmyMan->setCurrentIndex(index);
  if (index < 0) {
    shownRoster_ = -1;
    return;
  }
  ChooseCharacter();
}

void frmMain::AddPartyLine(const QString& text, int rosterNumber) {
  auto* line = new QListWidgetItem(text);
  line->setData(Qt::UserRole, rosterNumber);
  lstCurMan->addItem(line);
}

void frmMain::Save() {
  if (!session_) {
    messages_.Show(ToQString(text::kOpenASave), MessageIcon::Information);
    return;
  }
  SavePlan plan;
  if (RecordPos != 0) plan.records.push_back({recordIndex_, SheetOnScreen()});
  plan.heroName = Utf8(txtMyName->text());
  plan.money = Utf8(txtMoney->text());
  plan.party.emplace();
  for (int i = 0; i < lstCurMan->count(); ++i) {
    plan.party->push_back(lstCurMan->item(i)->data(Qt::UserRole).toInt());
  }
  const SaveResult result = SaveAskingToOverwrite(messages_, *session_, plan);
  if (result.outcome == SaveResult::Outcome::Declined) return;
  if (!result.saved()) {
    if (result.failure->number() == Failure::kOverflow) {
      messages_.Show(ToQString(text::kValueTooLarge), MessageIcon::Information);
    } else {
      messages_.Show(Text(result.failure->description()), MessageIcon::Critical);
    }
    return;
  }
  txtMyName->setText(Text(ShownHeroName(Utf8(txtMyName->text()))));
  messages_.Show(ToQString(text::kSaved), MessageIcon::Information);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return QWidget::eventFilter(watched, event);
  const auto* mouse = static_cast<const QMouseEvent*>(event);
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
  return urls.size() == 1 && urls.front().isLocalFile() ? urls.front().toLocalFile() : QString();
}

}  // namespace

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedPath(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void frmMain::dropEvent(QDropEvent* event) {
  const QString path = DroppedPath(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  ShowSaves(std::filesystem::path(path.toStdU16String()));
}

void frmMain::imgURL_MouseDown(int index, Qt::MouseButton button, Qt::MouseButtons buttons) {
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

void frmMain::ReportReadFailure(const std::exception& failure) {
  messages_.Show(Text(failure.what()), MessageIcon::Critical);
}

}  // namespace osv
