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
#include "savefile/conversions.h"
#include "savefile/layout.h"
#include "savefile/save_fields.h"
#include "savefile/save_folder.h"
#include "ui/items/frm_item_editor.h"
#include "ui/main/save_path.h"
#include "ui/main/typing_limit.h"
#include "ui/shell/app_settings.h"
#include "ui/shell/drop_down_list.h"
#include "ui/shell/fonts.h"
#include "ui/shell/image_control.h"
#include "ui/shell/label_button.h"
#include "ui/shell/list_box.h"
#include "ui/shell/messages.h"
#include "ui/shell/overwrite_question.h"
#include "ui/shell/palette.h"
#include "ui/shell/recovery_notice.h"
#include "ui/shell/skin_pictures.h"
#include "ui/shell/window_shell.h"


namespace osv {
namespace {

constexpr QSize kWindowSize(frmMain::kWidth, frmMain::kHeight);
const QColor kWindowColour(192, 64, 0);
const QColor kFieldColour(255, 192, 128);
const QColor kPressedColour(255, 0, 0);
const QColor kLinkColour(0, 0, 255);
const QColor kItemEditorColour(0, 0, 192);
const QColor kSaveColour(255, 255, 0);
const QColor kTitleColour(255, 255, 255);
const QColor kBlack(0, 0, 0);

constexpr double kCaptionPoints = 10.5;
constexpr double kPartyLabelPoints = 12;
constexpr double kControlPoints = 9;

constexpr double kNameCaptionSpacing = -1.5;
constexpr int kNameCaption = 11;  // "主角名字", left of txtMyName
constexpr int kTextWidth = 43;
constexpr int kTextHeight = 19;
constexpr int kComboHeight = 20;
constexpr int kMagicTextLength = 2;
constexpr int kNameTextLength = 4;
constexpr int kMoneyTextLength = 6;
constexpr int kUnusedLabel1[] = {23, 24};

struct Place {
  int x;
  int y;
};

struct Caption {
  int index;
  const char* text;
  Place at;
};

// The sheet's captions and the two captions of the bottom strip, by their Label1 index.
constexpr Caption kCaptions[] = {
    {0, "等级", {189, 51}},      {1, "生命", {111, 81}},      {2, "EXP", {273, 51}},
    {3, "力", {111, 108}},       {4, "守", {195, 108}},       {5, "魔", {111, 135}},
    {6, "魔守", {189, 132}},     {7, "速", {279, 108}},       {8, "技", {279, 81}},
    {9, "运", {279, 135}},       {10, "/", {195, 81}},        {11, "主角名字", {129, 270}},
    {12, "金钱", {270, 270}},    {13, "魔法", {111, 156}},    {14, "/", {186, 159}},
    {15, "/", {186, 180}},       {16, "/", {186, 201}},       {17, "/", {186, 222}},
    {18, "武器等级", {366, 51}}, {19, "武器纹章", {366, 75}}, {20, "头部纹章", {366, 96}},
    {21, "右手纹章", {366, 117}}, {22, "左手纹章", {366, 135}}, {25, "头盔", {243, 159}},
    {26, "铠甲", {243, 180}},    {27, "盾", {243, 201}},
};
static_assert(std::size(kCaptions) + std::size(kUnusedLabel1) == frmMain::kLabel1Count);

constexpr std::array<Place, frmMain::kText1Count> kTextPlaces{{
    {225, 48},  {300, 48},  {141, 78},  {225, 78},  {141, 108}, {141, 132}, {225, 105},
    {225, 132}, {300, 78},  {300, 105}, {300, 132}, {141, 156}, {141, 177}, {141, 198},
    {141, 219}, {198, 156}, {198, 177}, {198, 198}, {198, 219}, {429, 48},
}};
// Where the sheet's values stand: Text1 boxes 0..10, then the magic rows' left and right boxes
// and the weapon level box.
constexpr std::array<std::string SheetValues::*, 11> kNumberBoxes{
    &SheetValues::level,   &SheetValues::exp,          &SheetValues::lifeLeft,
    &SheetValues::lifeRight, &SheetValues::power,      &SheetValues::magicPower,
    &SheetValues::defence, &SheetValues::magicDefence, &SheetValues::skill,
    &SheetValues::speed,   &SheetValues::luck};
constexpr std::size_t kMagicLeftBox = kNumberBoxes.size();
constexpr std::size_t kMagicRightBox = kMagicLeftBox + CharacterRecord::kMagicRows;
constexpr std::size_t kWeaponLevelBox = kMagicRightBox + CharacterRecord::kMagicRows;
static_assert(kWeaponLevelBox + 1 == frmMain::kText1Count);

// The sheet value that box Text1(box) shows: the window's one map from its boxes to the sheet.
template <typename Sheet>
auto& BoxValue(Sheet& sheet, std::size_t box) {
  if (box < kMagicLeftBox) return sheet.*kNumberBoxes[box];
  if (box < kMagicRightBox) return sheet.magic[box - kMagicLeftBox].left;
  if (box < kWeaponLevelBox) return sheet.magic[box - kMagicRightBox].right;
  return sheet.weaponLevel;
}

// The boxes above the magic rows in the order the screen shows them, row by row from the top,
// left to right.
constexpr std::size_t kSheetRows[] = {0, 1, kWeaponLevelBox, 2, 3, 8, 4, 6, 9, 5, 7, 10};
static_assert(std::size(kSheetRows) + 2 * CharacterRecord::kMagicRows == frmMain::kText1Count);

constexpr std::array<Place, CharacterRecord::kRuneSlots> kRuneSlotPlaces{{
    {429, 72}, {429, 93}, {429, 114}, {429, 135}}};
constexpr int kRuneSlotWidth = 97;
constexpr int kRuneSlotHeight = 19;
constexpr std::array<Place, CharacterRecord::kArmourSlots> kArmourPlaces{{
    {276, 156}, {276, 177}, {276, 198}}};
constexpr int kArmourWidth = 67;
constexpr Place kPickerStart{-9, 243};
constexpr int kPickerWidth = 97;
constexpr std::array<const char*, 3> kPartyCaptions{"+", "-", "#"};
constexpr std::array<Place, 3> kPartyLabelPlaces{{{513, 177}, {513, 204}, {513, 231}}};

struct SkinImage {
  QRectF twips;  // left, top, width, height
  const SkinPicture* picture;
  bool stretched;
};

// The outline images: five banners, then the panels behind the controls. Created in this order,
// so the sheet panel lies over the banners where they overlap (x 90 to 100); each banner's own
// text stays in its left 78 pixels.
constexpr std::array<SkinImage, frmMain::kImgUrlCount> kSkinImages{{
    {{180, 630, 1320, 465}, &skin::kBanner0, false},
    {{180, 1256, 1320, 465}, &skin::kBanner1, false},
    {{180, 1890, 1320, 480}, &skin::kBanner2, true},
    {{180, 3150, 1320, 465}, &skin::kBanner3, false},
    {{180, 2523, 1320, 465}, &skin::kBanner4, false},
    {{1350, 495, 3930, 3345}, &skin::kPanelSheet, true},      // character sheet
    {{45, 3960, 6450, 390}, &skin::kStripBottom, true},       // save list, name, money
    {{45, 45, 7890, 375}, &skin::kStripTop, true},            // title, minimise, close
    {{5355, 495, 2625, 1950}, &skin::kPanelRunes, true},      // weapon level, runes
    {{5355, 2520, 2625, 1320}, &skin::kMainBackground, false},  // party list
}};
static_assert(std::size(settings::kBannerUrls) == frmMain::kBannerCount);

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Utf8(const QString& text) { return text.toStdString(); }

template <typename Label>
Label* MakeLabel(QWidget* parent, const QString& caption, Place at, const QFont& font) {
  auto* label = new Label(caption, parent);
  label->setFont(font);
  label->adjustSize();
  label->move(at.x, at.y);
  return label;
}

QLineEdit* MakeBox(QWidget* parent, QRect geometry) {
  auto* box = new QLineEdit(parent);
  box->setGeometry(geometry);
  SetFieldColour(*box, kFieldColour);
  return box;
}

QStringList Texts(const std::vector<std::string>& entries) {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(entries.size()));
  for (const std::string& entry : entries) texts.append(Text(entry));
  return texts;
}

DropDownList* MakeList(QWidget* parent, QRect geometry, const QStringList& entries) {
  auto* combo = new DropDownList(parent);
  combo->setGeometry(geometry);
  SetFieldColour(*combo, kFieldColour);
  // One insertion: the model announces the rows once instead of once per entry.
  combo->addItems(entries);
  return combo;
}


}  // namespace

frmMain::frmMain(Messages& messages, SaveRun& run, const std::filesystem::path& saveDir,
                 QWidget* parent)
    : QWidget(parent), messages_(messages), run_(run) {
  const ApplicationFontScope buildFont(SongFont(kControlPoints));
  unlistedArmour_.fill(-1);
  BuildSkin();
  BuildControls();
  SetTabOrder();
  ConnectHandlers();
  setAcceptDrops(true);
  Load(saveDir);
}

const std::string& frmMain::runeStoredNumber(int slot) const {
  return runeNumbers_[static_cast<std::size_t>(slot)];
}

void frmMain::BuildSkin() {
  SetUpSkinnedWindow(*this, kWindowSize, kWindowColour);
  setWindowTitle(AppTitle());
  QIcon icon;
  for (const SkinPicture& image : skin::kWindowIcon) icon.addPixmap(image.pixmap());
  setWindowIcon(icon);
  setFont(SongFont(kControlPoints));

  // Children stack in creation order: the pictures go first, behind every control.
  auto* background = new ImageControl(this);
  background->setPicture(skin::kMainBackground, false);
  background->setGeometry(QRect(QPoint(0, 0), background->pixmap().size()));
  for (std::size_t k = 0; k < imgURL.size(); ++k) {
    auto* image = new ImageControl(this);
    image->setObjectName(QStringLiteral("imgURL(%1)").arg(k));
    image->setPicture(*kSkinImages[k].picture, kSkinImages[k].stretched);
    image->installEventFilter(this);
    imgURL[k] = image;
  }
  const QCursor hand = HandCursor();
  for (std::size_t k = 0; k < kBannerCount; ++k) {
    imgURL[k]->setCursor(hand);
    imgURL[k]->setProperty(kTagProperty, QString::fromUtf8(settings::kBannerUrls[k]));
  }
}

void frmMain::BuildControls() {
  const QPalette palette = this->palette();

  const QFont caption = SongFont(kCaptionPoints);
  for (const Caption& c : kCaptions) {
    Label1[static_cast<std::size_t>(c.index)] = MakeLabel<QLabel>(this, Text(c.text), c.at, caption);
  }
  SetTextColour(*Label1[12], kBlack);
  // Four full-width characters at this size run 5 pixels into txtMyName, which would hide part
  // of the last one; closer letters end the caption where the box begins.
  QFont nameCaption = caption;
  nameCaption.setLetterSpacing(QFont::AbsoluteSpacing, kNameCaptionSpacing);
  Label1[kNameCaption]->setFont(nameCaption);
  Label1[kNameCaption]->adjustSize();

  // Title strip.
  lbMe = new QLabel(this);
  lbMe->setGeometry(12, 9, 469, 19);
  lbMe->setFont(SongFont(kCaptionPoints, true));
  SetTextColour(*lbMe, kTitleColour);
  lbMe->setCursor(Qt::SizeAllCursor);
  lbMe->installEventFilter(this);
  lbMini = new LabelButton(QStringLiteral("_"), this);
  lbMini->setGeometry(489, 6, 13, 19);
  lbMini->setToolTip(QStringLiteral("最小化"));
  lbClose = new LabelButton(QStringLiteral("X"), this);
  lbClose->setGeometry(513, 6, 13, 19);
  lbClose->setToolTip(QStringLiteral("关闭"));
  for (LabelButton* label : {lbMini, lbClose}) {
    label->setFont(SongFont(kPartyLabelPoints, true));
    SetTextColour(*label, kLinkColour);
  }

  // Bottom strip.
  cbSavedFiles = MakeList(this, {9, 267, 109, kComboHeight}, {});
  txtMyName = MakeBox(this, {180, 267, 82, 19});
  txtMyName->setMaxLength(kNameTextLength);
  txtMoney = MakeBox(this, {300, 267, 82, 19});
  moneyLimit_ = new TypingLimit(txtMoney, kMoneyTextLength);
  lbSave = new LabelButton(QStringLiteral("保存"), this);
  lbSave->setGeometry(396, 270, 31, 19);
  lbSave->setFont(SongFont(kCaptionPoints, true));
  SetTextColour(*lbSave, kSaveColour);

  // Character sheet.
  cbmyMan = MakeList(this, {102, 48, 82, kComboHeight}, Texts(Roster()));
  for (std::size_t i = 0; i < Text1.size(); ++i) {
    Text1[i] = MakeBox(this, {kTextPlaces[i].x, kTextPlaces[i].y, kTextWidth, kTextHeight});
  }
  for (std::size_t box = kMagicLeftBox; box < kWeaponLevelBox; ++box) {
    Text1[box]->setMaxLength(kMagicTextLength);
  }
  Text1[kWeaponLevelBox]->setReadOnly(true);
  for (std::size_t k = 0; k < lbWZ.size(); ++k) {
    lbWZ[k] = new LabelButton(QString(), this);
    lbWZ[k]->setGeometry(kRuneSlotPlaces[k].x, kRuneSlotPlaces[k].y, kRuneSlotWidth,
                         kRuneSlotHeight);
    lbWZ[k]->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbWZ[k]->setLineWidth(1);
  }
  const QStringList gear = Texts(GearList());
  for (std::size_t k = 0; k < cbZB.size(); ++k) {
    cbZB[k] = MakeList(this, {kArmourPlaces[k].x, kArmourPlaces[k].y, kArmourWidth, kComboHeight},
                       gear);
    cbZB[k]->setCurrentIndex(-1);
    // An armour byte without a gear entry is the slot's value, not a hint: it reads as one.
    QPalette armourPalette = cbZB[k]->palette();
    armourPalette.setColor(QPalette::PlaceholderText, armourPalette.color(QPalette::ButtonText));
    cbZB[k]->setPalette(armourPalette);
  }
  cbmyMan->setCurrentIndex(-1);
  cbWZ = MakeList(this, {kPickerStart.x, kPickerStart.y, kPickerWidth, kComboHeight},
                  Texts(RuneList()));
  cbWZ->setCurrentIndex(-1);
  cbWZ->hide();

  // Party editor.
  lstCurMan = new ListBox(this);
  lstCurMan->setGeometry(369, 174, 133, 76);
  lstCurMan->setSelectionMode(QAbstractItemView::SingleSelection);
  SetFieldColour(*lstCurMan, kFieldColour);
  const QColor restColour = palette.color(QPalette::ButtonText);
  for (std::size_t k = 0; k < lbManEditor.size(); ++k) {
    lbManEditor[k] = MakeLabel<LabelButton>(this, QString::fromLatin1(kPartyCaptions[k]),
                                            kPartyLabelPlaces[k], SongFont(kPartyLabelPoints));
    SetTextColour(*lbManEditor[k], restColour);
  }

  // Links.
  lbFocum = new LabelButton(QStringLiteral("修改论坛"), this);
  lbFocum->setGeometry(273, 219, 58, 16);
  SetTextColour(*lbFocum, kLinkColour);
  lbItemEditor = new LabelButton(QStringLiteral("物品编辑器"), this);
  lbItemEditor->setGeometry(264, 237, 79, 16);
  SetTextColour(*lbItemEditor, kItemEditorColour);
  for (LabelButton* label : {lbFocum, lbItemEditor}) {
    label->setFont(SongFont(kCaptionPoints, false, true));
  }

  const std::pair<QWidget*, const char*> names[] = {
      {lbMe, "lbMe"},           {lbMini, "lbMini"},       {lbClose, "lbClose"},
      {cbSavedFiles, "cbSavedFiles"}, {txtMyName, "txtMyName"}, {txtMoney, "txtMoney"},
      {lbSave, "lbSave"},       {cbmyMan, "cbmyMan"},     {cbWZ, "cbWZ"},
      {lstCurMan, "lstCurMan"}, {lbFocum, "lbFocum"},     {lbItemEditor, "lbItemEditor"},
  };
  for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));
}

void frmMain::SetTabOrder() {
  // The sheet row by row (the picker stands at the rune slots, right of the first row; the armour
  // lists end the magic rows), then the party list beside the sheet, then the bottom strip.
  std::vector<QWidget*> order{cbmyMan};
  for (const std::size_t box : kSheetRows) {
    order.push_back(Text1[box]);
    if (box == kWeaponLevelBox) order.push_back(cbWZ);
  }
  for (std::size_t row = 0; row < CharacterRecord::kMagicRows; ++row) {
    order.push_back(Text1[kMagicLeftBox + row]);
    order.push_back(Text1[kMagicRightBox + row]);
    if (row < cbZB.size()) order.push_back(cbZB[row]);
  }
  order.insert(order.end(), {lstCurMan, cbSavedFiles, txtMyName, txtMoney});
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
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
  lbMe->setText(Text(settings::kAppTitle) + QStringLiteral(" 版本:") +
                Text(NumberToText(settings::kVersionMajor)) + QStringLiteral(".") +
                Text(NumberToText(settings::kVersionMinor)));
  ListSaveFiles();
}

void frmMain::SetUpShell() {
  std::array<OutlineImage, kImgUrlCount> outline;
  for (std::size_t k = 0; k < imgURL.size(); ++k) {
    outline[k] = {imgURL[k], TwipsToPixels(kSkinImages[k].twips)};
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
  for (std::size_t i = 0; i < Text1.size(); ++i) Text1[i]->setText(Text(BoxValue(sheet, i)));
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
  for (std::size_t i = 0; i < Text1.size(); ++i) BoxValue(sheet, i) = Utf8(Text1[i]->text());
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
      if (lstCurMan->count() >= kPartyLimit) {
        messages_.Show(QStringLiteral("只能使用6个角色哦,^_^"), MessageIcon::Information);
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
  SetTextColour(*lbManEditor[static_cast<std::size_t>(index)], kPressedColour);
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
    messages_.Show(QStringLiteral("请打开存档"), MessageIcon::Information);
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
      messages_.Show(QStringLiteral("你输入的部分数值过大!"), MessageIcon::Information);
    } else {
      messages_.Show(Text(result.failure->description()), MessageIcon::Critical);
    }
    return;
  }
  txtMyName->setText(Text(ShownHeroName(Utf8(txtMyName->text()))));
  messages_.Show(QStringLiteral("保存完成"), MessageIcon::Information);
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
