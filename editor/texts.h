// Every text the two windows show the player, in the windows' own words, byte for byte. Each
// frontend (the Qt windows, the page, the Windows program) takes its texts from here; texts
// that name a file or a value are made by the functions below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace osv::text {

// The buttons of every message box.
inline constexpr std::string_view kOk = "确定";
inline constexpr std::string_view kCancel = "取消";

// Main window.
inline constexpr std::string_view kVersionWord = " 版本:";
inline constexpr std::string_view kMinimise = "_";
inline constexpr std::string_view kMinimiseTip = "最小化";
inline constexpr std::string_view kClose = "X";
inline constexpr std::string_view kCloseTip = "关闭";
inline constexpr std::string_view kSave = "保存";
inline constexpr std::string_view kForum = "修改论坛";
inline constexpr std::string_view kItemEditor = "物品编辑器";
inline constexpr std::string_view kPartyAdd = "+";
inline constexpr std::string_view kPartyRemove = "-";
inline constexpr std::string_view kPartyReplace = "#";

inline constexpr std::string_view kPartyFull = "只能使用6个角色哦,^_^";
inline constexpr std::string_view kOpenASave = "请打开存档";
inline constexpr std::string_view kValueTooLarge = "你输入的部分数值过大!";
inline constexpr std::string_view kSaved = "保存完成";

// Item editor (its caption is kItemEditor).
inline constexpr std::string_view kOpenASaveFirst = "先打开存档文件";
inline constexpr std::string_view kItemsSaved = "保存完成\r按[确定]回到主修改界面";

// The safety net: the context menu of the title and the save list, its windows and messages.
inline constexpr std::string_view kOpenFolder = "打开存档文件夹…";
inline constexpr std::string_view kRecentFolders = "最近的文件夹";
inline constexpr std::string_view kNoRecentFolders = "(没有)";
inline constexpr std::string_view kRestoreBackup = "恢复备份…";
inline constexpr std::string_view kOpenBackupFolder = "打开备份文件夹";
inline constexpr std::string_view kCompareWith = "与另一个存档比较…";
inline constexpr std::string_view kAbout = "关于";
inline constexpr std::string_view kChooseFolder = "选择存档文件夹";
inline constexpr std::string_view kChooseSave = "选择要比较的存档";
inline constexpr std::string_view kSaveFilesFilter = "存档 (*.osv *.OSV);;所有文件 (*)";
inline constexpr std::string_view kBackupsTitle = "备份";
inline constexpr std::string_view kComparisonTitle = "比较";
inline constexpr std::string_view kRestore = "恢复";
inline constexpr std::string_view kShut = "关闭";
inline constexpr std::string_view kNoBackups = "这个存档还没有备份";
inline constexpr std::string_view kSame = "两个存档相同";
inline constexpr std::string_view kRestored = "已恢复";
inline constexpr std::string_view kBackupSameAsSave = "这个备份与存档相同, 不用恢复";
// The page, where a file opened on its own cannot be written over from a backup.
inline constexpr std::string_view kDownloadBackup = "下载";
inline constexpr std::string_view kBackupDownloadNote =
    "网页不能把备份写回单独打开的文件; 下载所选的备份, 用它替换存档文件即可恢复。";

// The page, which reaches the player's files through the browser: a file the player did not let
// it write, a save the windows or osvtool may still be writing (its journal `journalName`), a
// backup name the folder holds already, and where it could not write a file back, which file
// holds the edit.
std::string WriteNotAllowed(std::string_view fileName);
std::string SaveLeftToItsWriter(std::string_view fileName, std::string_view journalName);
std::string BackupNameTaken(std::string_view backupName);
std::string DownloadedSaveNote(std::string_view fileName);

// The question before backup `backupTime` is written over `fileName`, with what it would change.
std::string RestoreQuestion(std::string_view fileName, std::string_view backupTime,
                            const std::vector<std::string>& changes);
// The backup list's heading and the comparison's: which save, and with what.
std::string BackupsHeading(std::string_view fileName);
std::string ComparisonHeading(std::string_view fileName, std::string_view otherName);
// The message for remembered folders that are gone, one a line.
std::string GoneFoldersNotice(const std::vector<std::string>& folders);
// The same for folders the browser no longer lets the page open.
std::string FoldersNotAllowedNotice(const std::vector<std::string>& folders);
// The about box: the title and what the program does.
std::string About(std::string_view title);

// The main window's title: the program's name and its version.
std::string Title(std::string_view appTitle, int versionMajor, int versionMinor);

// The question before a save overwrites what another program changed in `fileName`.
std::string OverwriteQuestion(std::string_view fileName);

}  // namespace osv::text
