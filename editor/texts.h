// Every text the two windows show the player, in the windows' own words, byte for byte. Each
// frontend (the Qt windows, the page, the Windows program) takes its texts from here; texts
// that name a file or a value are made by the functions below.
#pragma once

#include <string>
#include <string_view>

namespace osv::text {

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

// The main window's title: the program's name and its version.
std::string Title(std::string_view appTitle, int versionMajor, int versionMinor);

// The question before a save overwrites what another program changed in `fileName`.
std::string OverwriteQuestion(std::string_view fileName);

}  // namespace osv::text
