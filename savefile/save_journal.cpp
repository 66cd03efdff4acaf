#include "savefile/save_journal.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "savefile/durable_file.h"
#include "savefile/failure.h"
#include "savefile/guarded_save.h"
#include "savefile/safety.h"
#include "savefile/save_file.h"

namespace osv {
namespace {

// The journal's bytes: magic, identity, size, digest of every byte outside the pieces, piece
// count, the pieces (offset, length, bytes), and a checksum of all that; numbers little-endian.
constexpr std::string_view kMagic = "OSVJRNL1";

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes,
                    std::uint64_t hash = 14695981039346656037u) {
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211u;
  return hash;
}

class Writer {
 public:
  void Bytes(std::span<const std::uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  void Number(std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> Finish() {
    Number(Fnv1a(out_), 8);
    return std::move(out_);
  }

 private:
  std::vector<std::uint8_t> out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  std::uint64_t Number(int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
      value |= std::uint64_t{bytes_[at_ + static_cast<std::size_t>(i)]} << (8 * i);
    at_ += static_cast<std::size_t>(width);
    return value;
  }
  std::size_t at() const { return at_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

struct Contents {
  FileIdentity identity;
  std::int64_t size = 0;
  std::uint64_t outsideDigest = 0;
  std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> pieces;
};

// A digest of every byte of the file outside `pieces`: another program's save meanwhile (the
// game's, say) changes it, and then the old bytes must not go back.
std::uint64_t OutsideDigest(SaveFile& file, std::int64_t size,
                            std::span<const std::pair<std::int64_t, std::int64_t>> pieces) {
  std::vector<std::uint8_t> whole = ReadUntracked(file, 0, static_cast<std::size_t>(size));
  for (const auto& [offset, length] : pieces) {
    for (std::int64_t i = offset; i < offset + length && i < size; ++i)
      whole[static_cast<std::size_t>(i)] = 0;
  }
  return Fnv1a(whole);
}

std::vector<std::uint8_t> Encode(const Contents& contents) {
  Writer out;
  out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(kMagic.data()), kMagic.size()));
  out.Number(contents.identity.volume, 8);
  out.Number(contents.identity.file, 8);
  out.Number(static_cast<std::uint64_t>(contents.size), 8);
  out.Number(contents.outsideDigest, 8);
  out.Number(contents.pieces.size(), 4);
  for (const auto& [offset, bytes] : contents.pieces) {
    out.Number(static_cast<std::uint64_t>(offset), 8);
    out.Number(bytes.size(), 4);
    out.Bytes(bytes);
  }
  return out.Finish();
}

std::optional<Contents> Decode(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kChecksum = 8;
  if (bytes.size() < kMagic.size() + kChecksum) return {};
  const auto body = bytes.first(bytes.size() - kChecksum);
  if (Reader(bytes.last(kChecksum)).Number(8) != Fnv1a(body)) return {};
  Reader in(body);
  const auto magic = in.Bytes(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return {};
  if (!in.Has(36)) return {};
  Contents contents;
  contents.identity.volume = in.Number(8);
  contents.identity.file = in.Number(8);
  contents.size = static_cast<std::int64_t>(in.Number(8));
  contents.outsideDigest = in.Number(8);
  const std::uint64_t count = in.Number(4);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!in.Has(12)) return {};
    const auto offset = static_cast<std::int64_t>(in.Number(8));
    const auto length = static_cast<std::size_t>(in.Number(4));  // four bytes: fits every size_t
    if (!in.Has(length) || offset < 0 || offset + static_cast<std::int64_t>(length) > contents.size)
      return {};
    const auto piece = in.Bytes(length);
    contents.pieces.emplace_back(offset, std::vector<std::uint8_t>(piece.begin(), piece.end()));
  }
  if (in.Has(1)) return {};
  return contents;
}

std::vector<std::pair<std::int64_t, std::int64_t>> Spans(const Contents& contents) {
  std::vector<std::pair<std::int64_t, std::int64_t>> spans;
  for (const auto& [offset, bytes] : contents.pieces)
    spans.emplace_back(offset, static_cast<std::int64_t>(bytes.size()));
  return spans;
}

}  // namespace

std::filesystem::path SaveJournal::PathFor(const std::filesystem::path& save) {
  return BesideInBackup(save, ".journal");
}

SaveJournal::SaveJournal(SaveFile& file, std::span<const layout::Region> regions)
    : path_(PathFor(file.path())) {
  Contents contents;
  contents.identity = file.Identity();
  contents.size = file.CurrentSize();
  for (const layout::Region& region : regions) {
    contents.pieces.emplace_back(
        region.offset, ReadUntracked(file, region.offset, static_cast<std::size_t>(region.length)));
  }
  contents.outsideDigest = OutsideDigest(file, contents.size, Spans(contents));
  std::string cause = MakeBackupFolder(file.path());
  if (cause.empty()) {
    const int error = WriteDurably(BesideInBackup(file.path(), ".journal.part"), path_,
                                   Encode(contents), Replace::kExisting);
    if (error != 0) cause = DescribeSystemError(error);
  }
  if (!cause.empty()) {
    throw Failure(Failure::kFileError,
                  "无法写入保存日志\"" + PathText(path_) + "\", 存档没有被修改: " + cause);
  }
  for (auto& [offset, bytes] : contents.pieces) pieces_.push_back({offset, std::move(bytes)});
}

void SaveJournal::PutBack(SaveFile& file) const {
  for (const Piece& piece : pieces_) file.WriteAt(piece.offset, piece.bytes);
  file.Flush();
}

int SaveJournal::Remove() const { return RemoveDurably(path_); }

std::string RecoverInterruptedSave(SaveFile& file) {
  const std::filesystem::path path = SaveJournal::PathFor(file.path());
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return {};
  // A writer that holds the lock is saving now, and the journal is its own.
  if (!file.Lock(GuardedSave::kWriterWait)) return {};
  struct Unlock {
    SaveFile& file;
    ~Unlock() { file.Unlock(); }
  } unlock{file};

  std::ifstream in(path, std::ios::binary);
  if (!in) return {};  // the writer finished while we waited
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  in.close();
  const std::string save =
      "存档\"" + file.DisplayName() + "\"上次的保存没有完成 (程序被中断或断电)";
  const std::string kept = "; 日志保留在\"" + PathText(path) + "\", 备份在\"" +
                           PathText(BackupFolderOf(file.path())) + "\"";
  const std::optional<Contents> contents = Decode(bytes);
  const auto discard = [&](const std::string& why) {
    RemoveDurably(path);
    return save + ", " + why + ", 没有恢复, 日志已删除。需要时请用\"" +
           PathText(BackupFolderOf(file.path())) + "\"里的备份。";
  };
  if (!contents) return discard("它的日志已损坏");
  if (contents->identity != file.Identity() || contents->size != file.CurrentSize() ||
      contents->outsideDigest != OutsideDigest(file, contents->size, Spans(*contents))) {
    return discard("而文件在那之后被其他程序替换或修改过");
  }
  if (!file.writable()) return save + ", 但文件是只读的, 无法恢复" + kept + "。";
  try {
    for (const auto& [offset, old] : contents->pieces) file.WriteAt(offset, old);
    file.Flush();
  } catch (const Failure& failure) {
    return save + ", 恢复失败: " + failure.description() + kept + "。";
  }
  RemoveDurably(path);
  return save + "。已把它恢复为那次保存之前的内容。";
}

}  // namespace osv
