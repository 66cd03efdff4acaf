/*
 * Gives Qt's own texts, such as those of message box buttons, edit menus and file dialogs, in
 * Chinese. A fixed table pairs a context and a source text with the Chinese one, and
 * ChineseStandardText searches it. A QTranslator subclass passes Qt's lookups on to that function,
 * and InstallChineseStandardTexts registers its one instance with the application.
 */
#include "ui/shell/standard_texts.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstring>

#include "editor/texts.h"

namespace osv {
namespace {

// One row of the table. Context and source together are the key, so "Open" has a row under
// QPlatformTheme and another under QFileDialog.
struct StandardText {
  const char* context;
  // Compared byte for byte, with ampersands and punctuation: "&OK" and "OK" are different keys.
  const char* source;
  // Read up to its null character, as no length is kept; a constant entered through data() must
  // therefore end in one. An ampersand marks the mnemonic here too: 撤销(&U) answers to U.
  const char* chinese;
};

// Contexts and sources as Qt passes them to its translators; platform themes name the buttons
// of a message box (the GNOME one with mnemonics of its own).
constexpr StandardText kStandardTexts[] = {
    {"QPlatformTheme", "OK", text::kOk.data()},
    {"QPlatformTheme", "Save", text::kSave.data()},
    {"QPlatformTheme", "Save All", "全部保存"},
    {"QPlatformTheme", "Open", "打开"},
    {"QPlatformTheme", "&Yes", "是"},
    {"QPlatformTheme", "Yes to &All", "全部是"},
    {"QPlatformTheme", "&No", "否"},
    {"QPlatformTheme", "N&o to All", "全部否"},
    {"QPlatformTheme", "Abort", "中止"},
    {"QPlatformTheme", "Retry", "重试"},
    {"QPlatformTheme", "Ignore", "忽略"},
    {"QPlatformTheme", "Close", text::kShut.data()},
    {"QPlatformTheme", "Cancel", text::kCancel.data()},
    {"QPlatformTheme", "Discard", "放弃"},
    {"QPlatformTheme", "Help", "帮助"},
    {"QPlatformTheme", "Apply", "应用"},
    {"QPlatformTheme", "Reset", "重置"},
    {"QPlatformTheme", "Restore Defaults", "恢复默认值"},
    {"QGnomeTheme", "&OK", text::kOk.data()},
    {"QGnomeTheme", "&Save", text::kSave.data()},
    {"QGnomeTheme", "&Cancel", text::kCancel.data()},
    {"QGnomeTheme", "&Close", text::kShut.data()},
    {"QGnomeTheme", "Close without Saving", "关闭且不保存"},
    {"QMessageBox", "Show Details...", "显示细节..."},
    {"QMessageBox", "Hide Details...", "隐藏细节..."},
    {"QLineEdit", "&Undo", "撤销(&U)"},
    {"QLineEdit", "&Redo", "重做(&R)"},
    {"QLineEdit", "Cu&t", "剪切(&T)"},
    {"QLineEdit", "&Copy", "复制(&C)"},
    {"QLineEdit", "&Paste", "粘贴(&P)"},
    {"QLineEdit", "Delete", "删除"},
    {"QLineEdit", "Select All", "全选"},
    {"QWidgetTextControl", "&Undo", "撤销(&U)"},
    {"QWidgetTextControl", "&Redo", "重做(&R)"},
    {"QWidgetTextControl", "Cu&t", "剪切(&T)"},
    {"QWidgetTextControl", "&Copy", "复制(&C)"},
    {"QWidgetTextControl", "Copy &Link Location", "复制链接地址(&L)"},
    {"QWidgetTextControl", "&Paste", "粘贴(&P)"},
    {"QWidgetTextControl", "Delete", "删除"},
    {"QWidgetTextControl", "Select All", "全选"},
    {"QScrollBar", "Scroll here", "滚动到这里"},
    {"QScrollBar", "Left edge", "左边缘"},
    {"QScrollBar", "Top", "顶部"},
    {"QScrollBar", "Right edge", "右边缘"},
    {"QScrollBar", "Bottom", "底部"},
    {"QScrollBar", "Page left", "向左翻页"},
    {"QScrollBar", "Page up", "向上翻页"},
    {"QScrollBar", "Page right", "向右翻页"},
    {"QScrollBar", "Page down", "向下翻页"},
    {"QScrollBar", "Scroll left", "向左滚动"},
    {"QScrollBar", "Scroll up", "向上滚动"},
    {"QScrollBar", "Scroll right", "向右滚动"},
    {"QScrollBar", "Scroll down", "向下滚动"},
    // The folder and file dialogs (Qt's own, as on every platform the same).
    {"QFileDialog", "Look in:", "查找范围:"},
    {"QFileDialog", "Directory:", "文件夹:"},
    {"QFileDialog", "File &name:", "文件名(&N):"},
    {"QFileDialog", "Files of type:", "文件类型:"},
    {"QFileDialog", "&Choose", "选择(&C)"},
    {"QFileDialog", "&Open", "打开(&O)"},
    {"QFileDialog", "&Save", "保存(&S)"},
    {"QFileDialog", "Open", "打开"},
    {"QFileDialog", "Save As", "另存为"},
    {"QFileDialog", "Find Directory", "选择文件夹"},
    {"QFileDialog", "Directories", "文件夹"},
    {"QFileDialog", "All Files (*)", "所有文件 (*)"},
    {"QFileDialog", "Back", "后退"},
    {"QFileDialog", "Forward", "前进"},
    {"QFileDialog", "Go back", "后退"},
    {"QFileDialog", "Go forward", "前进"},
    {"QFileDialog", "Parent Directory", "上一级文件夹"},
    {"QFileDialog", "Go to the parent directory", "转到上一级文件夹"},
    {"QFileDialog", "Create New Folder", "新建文件夹"},
    {"QFileDialog", "List View", "列表"},
    {"QFileDialog", "Change to list view mode", "以列表显示"},
    {"QFileDialog", "Detail View", "详细信息"},
    {"QFileDialog", "Change to detail view mode", "显示详细信息"},
    {"QFileDialog", "Sidebar", "侧栏"},
    {"QFileDialog", "Files", "文件"},
    {"QFileDialog", "Recent Places", "最近访问的位置"},
    {"QFileDialog", "&New Folder", "新建文件夹(&N)"},
    {"QFileDialog", "New Folder", "新建文件夹"},
    {"QFileDialog", "&Rename", "重命名(&R)"},
    {"QFileDialog", "&Delete", "删除(&D)"},
    {"QFileDialog", "Show &hidden files", "显示隐藏的文件(&H)"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "确实要删除\"%1\"吗?"},
    {"QFileDialog", "Directory not found.", "找不到文件夹。"},
    {"QFileSystemModel", "Name", "名称"},
    {"QFileSystemModel", "Size", "大小"},
    {"QFileSystemModel", "Type", "类型"},
    {"QFileSystemModel", "Kind", "类型"},
    {"QFileSystemModel", "Date Modified", "修改日期"},
    {"QFileSystemModel", "Computer", "计算机"},
    {"QFileSystemModel", "My Computer", "我的电脑"},
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
};

class ChineseStandardTexts : public QTranslator {
 public:
  // The base class counts as empty until a translation file is loaded, and installTranslator does
  // not report success for an empty translator. This one loads no file; its texts are in the
  // table.
  bool isEmpty() const override { return false; }

  // Disambiguation and plural count are ignored, so texts that differ only in these get the same
  // Chinese.
  QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                    int /*n*/) const override {
    return ChineseStandardText(context, sourceText);
  }
};

}  // namespace

// Searches the table from the top and stops at the first match, so a second row with the same key
// would never be reached. Both parts must match: "OK" under QPlatformTheme is found, but "OK"
// under QMessageBox is not.
QString ChineseStandardText(const char* context, const char* sourceText) {
  // strcmp must not be given a null pointer.
  if (context == nullptr || sourceText == nullptr) return {};
  for (const StandardText& text : kStandardTexts) {
    if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0) {
      return QString::fromUtf8(text.chinese);
    }
  }
  // A null string tells Qt that this translator has no such text; Qt then asks the next translator
  // and in the end shows the source text.
  return {};
}

// Needs the application object, which keeps the list of translators. Qt asks the one installed
// last first, so a translator installed after this one takes precedence over the table.
void InstallChineseStandardTexts() {
  // installTranslator keeps the pointer without owning the object, so the translator has to
  // outlive this function.
  static ChineseStandardTexts translator;
  QCoreApplication::installTranslator(&translator);
}

}  // namespace osv
