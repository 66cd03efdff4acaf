// Helpers for the osvtool tests: a synthetic save per test whose random seed is shown with every
// failure, in-process runs of osvtool, and byte comparisons that name the first difference.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "cli/commands.h"
#include "savefile/layout.h"
#include "savefile/save_file.h"
#include "testsupport/gtest_support.h"

namespace osv::cli::test {

using osv::test::Bytes;
using osv::test::Hex;
using osv::test::Put;
using osv::test::ReadFileBytes;
using osv::test::UnderStrace;
using osv::test::WriteFileBytes;

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// One run of osvtool, as a program of its own unless `run` makes it a later command of that run,
// with `input` on its standard input.
inline RunResult Osvtool(const std::vector<std::string>& args, const Hooks& hooks = {},
                         SaveRun* run = nullptr, const std::string& input = {}) {
  StringIn in(input);
  StringOut out;
  StringOut err;
  SaveRun own;
  const int status = RunOsvtool(args, in, out, err, run ? *run : own, hooks);
  return {status, out.str(), err.str()};
}

#ifdef OSVTOOL_PATH
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
// A file for the child's output, inheritable so that it can be its standard handle.
inline HANDLE OutputFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create " << path << ": " << GetLastError();
  return file;
}

// Runs the built program with `args` (UTF-8) on the wide command line, as a Windows shell passes
// Chinese words to a program, with its output kept in files in `dir`. No argument may hold a
// double quote.
inline RunResult RunBuiltOsvtool(const std::filesystem::path& dir,
                                 const std::vector<std::string>& args) {
  const auto out = dir / "stdout.txt";
  const auto err = dir / "stderr.txt";
  std::filesystem::path command = PathFromUtf8("\"" OSVTOOL_PATH "\"");
  for (const auto& arg : args) command += PathFromUtf8(" \"" + arg + "\"");
  std::wstring line = command.native();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = OutputFile(out);
  startup.hStdError = OutputFile(err);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  int status = -1;
  if (started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) status = static_cast<int>(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  return {status, FileText(out), FileText(err)};
}
#else
// Runs the built program through a POSIX shell with `args`, behind `prefix` (a command such as
// strace with its options, "" for none), with its output kept in files in `dir`. No argument
// may hold a single quote.
inline RunResult RunBuiltOsvtool(const std::filesystem::path& dir,
                                 const std::vector<std::string>& args,
                                 const std::string& prefix = "") {
  std::string command = prefix + " '" OSVTOOL_PATH "'";
  for (const auto& arg : args) command += " '" + arg + "'";
  const auto out = dir / "stdout.txt";
  const auto err = dir / "stderr.txt";
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return {status, FileText(out), FileText(err)};
}
#endif
#endif

inline std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// Empty when the two agree, else where and how they first differ.
inline std::string FirstDifference(const Bytes& expected, const Bytes& actual) {
  return osv::test::ByteDifferences(actual, expected);
}

// Puts `bytes` at `within` of roster character `index`'s record.
inline void PutInRecord(Bytes& save, int index, int within, std::span<const std::uint8_t> bytes) {
  Put(save, layout::RecordOffset(index) + within, bytes);
}

// A temporary folder and a seed for the random bytes of its saves: OSV_TEST_SEED replays one.
class CliTest : public osv::test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* fixed = std::getenv("OSV_TEST_SEED");
    seed_ = fixed ? static_cast<std::uint32_t>(std::stoul(fixed))
                  : static_cast<std::uint32_t>(std::random_device()());
    trace_.emplace(__FILE__, __LINE__, "OSV_TEST_SEED=" + std::to_string(seed_));
    RecordProperty("seed", std::to_string(seed_));
  }

  void TearDown() override {
    trace_.reset();
    TempDirTest::TearDown();
  }

  // Random bytes; a little longer than the layout, so that the tail beyond it is checked too.
  // Each `variant` gives other bytes, all of them named by the test's seed.
  Bytes RandomSave(std::size_t extra = 100, std::uint32_t variant = 0) const {
    return osv::test::SyntheticSave(static_cast<std::size_t>(layout::kMinimumFileSize) + extra,
                                    seed_ + variant);
  }

  std::string SavePath(const Bytes& bytes, const std::string& name = "test.osv") {
    return PathText(WriteSave(bytes, name));
  }

  Bytes OnDisk(const std::string& path) const { return ReadFileBytes(PathFromUtf8(path)); }

  std::filesystem::path BackupFolder() const { return dir() / "backup"; }

  std::size_t BackupCount() const {
    if (!std::filesystem::is_directory(BackupFolder())) return 0;
    const auto entries = std::filesystem::directory_iterator(BackupFolder());
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
  }

 private:
  std::uint32_t seed_ = 0;
  std::optional<::testing::ScopedTrace> trace_;
};

}  // namespace osv::cli::test
