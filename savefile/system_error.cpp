/*
 * Maps error numbers to short texts for the user. ErrnoText is the shared table: the int overload
 * of DescribeSystemError reaches it through the Windows codes it translates or, on other systems,
 * directly, and the std::error_code overload picks the numbering by category. A number without
 * words ends in UnknownError, so neither overload returns an empty text.
 */
#include "savefile/system_error.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#endif

namespace osv {
namespace {

// The user's words for an errno value, or "" for one without. POSIX calls report these; so does
// the C runtime (std::filesystem among it) on Windows, where the system's own codes differ.
// Some values are POSIX only.
std::string ErrnoText(int error) {
  switch (error) {
    case ENOENT: return "文件不存在";
    case ENOTDIR: return "路径中有一项不是文件夹";
    case EACCES:
    case EPERM: return "没有访问权限";
    case EISDIR: return "这是一个文件夹";
    case EROFS: return "文件所在的磁盘是只读的";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "磁盘空间不足";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    // EAGAIN is what a non-blocking lock request can report while another holder has the file,
    // hence the words for a busy file.
    case EAGAIN: return "文件正被其他程序使用";
    case EIO: return "磁盘读写错误";
    case ENAMETOOLONG: return "文件路径太长";
    case EEXIST: return "文件已经存在";
#ifdef ELOOP
    case ELOOP: return "路径中的符号链接太多或形成了循环";
#endif
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EFBIG: return "文件太大";
    case EINVAL: return "参数无效";
    case ENXIO:
    case ENODEV: return "设备不存在";
    case EINTR: return "操作被中断";
    case ENOMEM: return "内存不足";
    case EBADF: return "文件句柄无效";
    case EFAULT: return "地址无效";
    case ENOLCK: return "无法锁定文件";
    case EDEADLK: return "锁定文件会造成死锁";
#ifdef EOVERFLOW
    case EOVERFLOW: return "文件太大, 无法处理";
#endif
    case ESPIPE: return "文件不能按位置读写";
    case EXDEV: return "不能跨磁盘移动文件";
    case EMLINK: return "链接太多";
    case ENOTEMPTY: return "文件夹不是空的";
#ifdef ESTALE
    case ESTALE: return "网络上的文件已失效";
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT: return "操作超时";
#endif
    case ENOSYS:
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOSYS
    // Where both names have one value, this second label would be a duplicate case and would not
    // compile.
    case EOPNOTSUPP:
#endif
      return "文件系统不支持这个操作";
#ifdef ENOTCONN
    case ENOTCONN:
#endif
#ifdef ECONNRESET
    case ECONNRESET:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
      return "网络上的文件无法访问";
#ifdef ECANCELED
    case ECANCELED: return "操作被取消";
#endif
    // Empty means that the table has no words for the number; callers that pass on an arbitrary
    // error test for it and fall back to UnknownError.
    default: return {};
  }
}

std::string UnknownError(int error) {
  // The number stays in the text because it is all that tells two unknown errors apart.
  return "未知的系统错误 (编号 " + std::to_string(error) + ")";
}

}  // namespace

std::string DescribeFileFault(FileFault fault) {
  switch (fault) {
    case FileFault::kNotAPlainFile: return "这不是一个普通文件";
    case FileFault::kShortTransfer: return "文件比存档应有的长度短";
    case FileFault::kReadOnly: return "文件是只读的";
    case FileFault::kOutsideFile: return "文件在打开后被截短了";
    case FileFault::kAnotherFileOpen: return "另一个存档文件仍在使用中";
    case FileFault::kGone: return "文件在打开后被删除或替换了";
    case FileFault::kAnotherWriter:
      return "另一个程序正在保存这个存档, 等待之后仍未结束; 请稍后再试";
    case FileFault::kSizeChanged: return "文件在打开后被其他程序改变了长度";
    case FileFault::kFolder: return ErrnoText(EISDIR);
  }
  // The switch has no default, so a compiler can warn when a new FileFault lacks its case; only a
  // value outside the enumerators gets here.
  return {};
}

std::string DescribeSystemError(int error) {
  switch (error) {
#ifdef _WIN32
    // The same words as the errno values of the same causes.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ErrnoText(ENOENT);
    case ERROR_ACCESS_DENIED: return ErrnoText(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ErrnoText(EBUSY);
    case ERROR_WRITE_PROTECT: return ErrnoText(EROFS);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrnoText(ENOSPC);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return ErrnoText(EEXIST);
    case ERROR_FILENAME_EXCED_RANGE: return ErrnoText(ENAMETOOLONG);
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE: return ErrnoText(EIO);
    case ERROR_TOO_MANY_OPEN_FILES: return ErrnoText(EMFILE);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ErrnoText(ENOMEM);
    case ERROR_INVALID_HANDLE: return ErrnoText(EBADF);
    case ERROR_NOT_SUPPORTED: return ErrnoText(ENOSYS);
    // These causes have no counterpart in ErrnoText, so their words are spelled out here.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "文件名无效";
    case ERROR_NOT_READY: return "设备未就绪";
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NETPATH: return "网络上的文件无法访问";
#endif
    default: break;
  }
#ifndef _WIN32
  // Not for Windows, whose system codes overlap errno values with other meanings: 5 is access
  // denied there, but EIO as an errno value.
  if (std::string text = ErrnoText(error); !text.empty()) return text;
#endif
  return UnknownError(error);
}

std::string DescribeSystemError(const std::error_code& error) {
  // The generic category carries errno values even on Windows, so its numbers go to ErrnoText
  // below; a value of another category is read as a system code.
  if (error.category() != std::generic_category()) return DescribeSystemError(error.value());
  const std::string text = ErrnoText(error.value());
  return text.empty() ? UnknownError(error.value()) : text;
}

}  // namespace osv
