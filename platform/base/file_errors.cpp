/*
 * Maps errno values to fixed phrases through one switch, related codes sharing a phrase.
 */
#include "platform/base/file_errors.h"

#include <cerrno>

namespace velnor::platform {

std::string WriteFailureReason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间已满，请删除一些文件后再试";
    case EROFS: return "磁盘是只读的";
    case EACCES:
    case EPERM: return "没有写入权限";
    case ENOENT: return "文件夹已不存在";
    case EIO: return "磁盘读写出错";
    case ENAMETOOLONG: return "名称太长";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    // Zero carries no error code, so the default's number would tell the user nothing.
    case 0: return "原因不明";
    default: return "系统错误 " + std::to_string(error);
  }
}

}  // namespace velnor::platform
