#include "platform/tool_support.hpp"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int ListFolder(const char* path, std::vector<FolderEntry>& out) {
  out.clear();
  DIR* folder = opendir(path);
  if (folder == nullptr) return errno;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(folder);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    FolderEntry found;
    found.name = entry->d_name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) { // a file system that does not tell it in the listing
      struct stat status;
      if (fstatat(dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
    }
    found.link = type == DT_LNK;
    found.folder = type == DT_DIR;
    out.push_back(std::move(found));
  }
  closedir(folder);
  return error;
}

PathKind LookAt(const char* path) {
  struct stat status;
  if (lstat(path, &status) != 0) return PathKind::Missing;
  if (S_ISLNK(status.st_mode)) return PathKind::Link;
  if (S_ISDIR(status.st_mode)) return PathKind::Folder;
  return S_ISREG(status.st_mode) ? PathKind::File : PathKind::Other;
}

int MakeFolder(const char* path) { return mkdir(path, 0777) == 0 ? 0 : errno; }

} // namespace platform
