// The model of what a power cut leaves, on small hand-written strace logs: if it kept too much,
// the power-cut tests could not fail.
#include "cut_states.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

namespace osv::test {
namespace {

const std::string kRoot = "/r";

// `text` as strace -xx prints it.
std::string X(const std::string& text) {
  std::string hex;
  for (const char c : text) {
    constexpr char kDigits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(c);
    hex += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 15];
  }
  return hex;
}
std::string Quoted(const std::string& text) { return "\"" + X(text) + "\""; }
std::string Fd(int fd, const std::string& path) { return std::to_string(fd) + "<" + X(path) + ">"; }
std::string Cwd() { return "AT_FDCWD<" + X("/") + ">"; }

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Each state as "path=bytes path/ …", one string per state, under `rules`; `atEnd` keeps only
// those a cut after the last call leaves.
std::set<std::string> States(const FolderTree& before, const std::string& log, CutRules rules,
                             bool atEnd = false) {
  std::set<std::string> shown;
  for (const CutState& state : EnumerateCuts(before, ParseSystemCalls(log), kRoot, rules).states) {
    if (atEnd && !state.afterRun) continue;
    std::string text;
    for (const auto& [path, bytes] : state.tree) {
      text += (text.empty() ? "" : " ") + path +
              (bytes ? "=" + std::string(bytes->begin(), bytes->end()) : "/");
    }
    shown.insert(text);
  }
  return shown;
}

TEST(CutStates, AWriteLastsOnceItsFileIsFlushedAndNotBefore) {
  const std::string s = kRoot + "/s";
  const std::string log = "7 openat(" + Cwd() + ", " + Quoted(s) + ", O_RDWR|O_CLOEXEC) = 3<" +
                          X(s) + ">\n" + "7 pwrite64(" + Fd(3, s) + ", " + Quoted("b") +
                          ", 1, 0) = 1\n" + "7 fdatasync(" + Fd(3, s) + ") = 0\n" + "7 pwrite64(" +
                          Fd(3, s) + ", " + Quoted("c") + ", 1, 1) = 1\n";
  for (const CutRules rules : {CutRules::kStrict, CutRules::kOrdered}) {
    SCOPED_TRACE(NameOf(rules));
    // Never "acaa": the second write comes after the flush that keeps the first.
    EXPECT_EQ(States({{"s", B("aaaa")}}, log, rules),
              (std::set<std::string>{"s=aaaa", "s=baaa", "s=bcaa"}));
    EXPECT_EQ(States({{"s", B("aaaa")}}, log, rules, true),
              (std::set<std::string>{"s=baaa", "s=bcaa"}));
  }
}

// A journal written into a new folder and flushed with that folder: under strict rules the
// folder itself is lost until its parent is flushed; a journalling file system commits it with
// the first fsync.
TEST(CutStates, ANewFolderLastsOnceItsParentIsFlushed) {
  const std::string folder = kRoot + "/b";
  const std::string journal = folder + "/j";
  const std::string log = "7 mkdir(" + Quoted(folder) + ", 0777) = 0\n" + "7 openat(" + Cwd() +
                          ", " + Quoted(journal) + ", O_WRONLY|O_CREAT|O_TRUNC, 0644) = 3<" +
                          X(journal) + ">\n" + "7 pwrite64(" + Fd(3, journal) + ", " + Quoted("x") +
                          ", 1, 0) = 1\n" + "7 fsync(" + Fd(3, journal) + ") = 0\n" + "7 openat(" +
                          Cwd() + ", " + Quoted(folder) + ", O_RDONLY|O_DIRECTORY) = 4<" +
                          X(folder) + ">\n" + "7 fsync(" + Fd(4, folder) + ") = 0\n";
  const FolderTree before{{"s", B("a")}};
  EXPECT_EQ(States(before, log, CutRules::kStrict, true),
            (std::set<std::string>{"s=a", "b/ b/j=x s=a"}));
  EXPECT_EQ(States(before, log, CutRules::kOrdered, true), (std::set<std::string>{"b/ b/j=x s=a"}));
  const std::string flushed = log + "7 openat(" + Cwd() + ", " + Quoted(kRoot) +
                              ", O_RDONLY|O_DIRECTORY) = 5<" + X(kRoot) + ">\n" + "7 fsync(" +
                              Fd(5, kRoot) + ") = 0\n";
  EXPECT_EQ(States(before, flushed, CutRules::kStrict, true),
            (std::set<std::string>{"b/ b/j=x s=a"}));
  // Before the journal's own flush its bytes may be missing under either rules.
  EXPECT_TRUE(States(before, log, CutRules::kStrict).contains("b/ b/j= s=a"));
}

// A rename is whole (never both names, never neither); under ordered rules two renames last in
// their order, under strict rules in any.
TEST(CutStates, RenamesAreWholeAndOrderedOnlyUnderOrderedRules) {
  const std::string log = "7 rename(" + Quoted(kRoot + "/a") + ", " + Quoted(kRoot + "/b") +
                          ") = 0\n" + "7 <... rename resumed>) = 0\n" +  // stray, ignored
                          "7 rename(" + Quoted(kRoot + "/c") + ", " + Quoted(kRoot + "/d") +
                          " <unfinished ...>\n" + "8 unlink(" + Quoted(kRoot + "/e") +
                          ") = -1 ENOENT (No such file or directory)\n" +
                          "7 <... rename resumed>) = 0\n";
  const FolderTree before{{"a", B("1")}, {"c", B("2")}};
  EXPECT_EQ(States(before, log, CutRules::kStrict, true),
            (std::set<std::string>{"a=1 c=2", "b=1 c=2", "a=1 d=2", "b=1 d=2"}));
  EXPECT_EQ(States(before, log, CutRules::kOrdered, true),
            (std::set<std::string>{"a=1 c=2", "b=1 c=2", "b=1 d=2"}));
}

TEST(CutStates, ACallTheModelDoesNotKnowInTheFolderIsRefused) {
  const std::string s = kRoot + "/s";
  const std::string unknown[] = {
      "7 write(" + Fd(3, s) + ", " + Quoted("b") + ", 1) = 1\n",
      "7 symlinkat(" + Quoted("/elsewhere") + ", " + Cwd() + ", " + Quoted(kRoot + "/l") +
          ") = 0\n",
      "7 pwrite64(" + Fd(3, s) + ", " + Quoted("bc") + "..., 4, 0) = 4\n",  // cut-off buffer
  };
  for (const std::string& log : unknown) {
    SCOPED_TRACE(log);
    EXPECT_THROW(EnumerateCuts({{"s", B("aaaa")}}, ParseSystemCalls(log), kRoot, CutRules::kStrict),
                 std::runtime_error);
  }
  // Outside the folder they do not count.
  const std::string elsewhere =
      "7 write(" + Fd(1, "/dev/pts/0") + ", " + Quoted("ok") + ", 2) = 2\n";
  EXPECT_EQ(States({{"s", B("a")}}, elsewhere, CutRules::kStrict), (std::set<std::string>{"s=a"}));
}

}  // namespace
}  // namespace osv::test
