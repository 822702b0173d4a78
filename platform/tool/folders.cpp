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

std::string PlainPath(const std::string& path) { return path; }

int CompareFileNames(std::string_view a, std::string_view b) { return a.compare(b); }

namespace {

int OpenFolderIn(int parent, const char* name) {
  int descriptor;
  do descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  while (descriptor == -1 && errno == EINTR);
  return descriptor;
}

} // namespace

FolderWalk::~FolderWalk() { CloseFrom(0); }

// Here held_ is the top and, once a part is reached, the folder reached alone: each folder
// is opened in the one above it, so none above needs holding, and a tree of any depth
// takes two descriptors.
void FolderWalk::CloseFrom(std::size_t kept) {
  while (held_.size() > kept) {
    close(static_cast<int>(held_.back()));
    held_.pop_back();
  }
  if (held_.size() <= 1) names_.clear();
}

int FolderWalk::OpenTop(const std::string& path) {
  CloseFrom(0);
  int descriptor;
  do descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (descriptor == -1 && errno == EINTR);
  if (descriptor == -1) return errno;
  held_.push_back(descriptor);
  return 0;
}

int FolderWalk::Reach(const std::vector<std::string>& parts, bool make, std::size_t& failed) {
  if (held_.empty()) return EBADF;
  std::size_t same = 0;
  while (same < names_.size() && same < parts.size() && names_[same] == parts[same]) ++same;
  if (same < names_.size()) { // elsewhere than below the folder reached: from the top again
    CloseFrom(1);
    same = 0;
  }
  for (std::size_t i = same; i < parts.size(); ++i) {
    const int parent = static_cast<int>(held_.back());
    const char* name = parts[i].c_str();
    failed = i;
    int descriptor = OpenFolderIn(parent, name);
    // Made where nothing stands; made by someone else meanwhile is as good, if a folder.
    if (descriptor == -1 && errno == ENOENT && make && (mkdirat(parent, name, 0777) == 0 || errno == EEXIST))
      descriptor = OpenFolderIn(parent, name);
    if (descriptor == -1) {
      const int error = errno;
      // What stands there, as it is now: a link is told as one, whatever the open said.
      struct stat status;
      if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return error;
      if (S_ISLNK(status.st_mode)) return ELOOP;
      if (!S_ISDIR(status.st_mode)) return ENOTDIR;
      return error == ELOOP || error == ENOTDIR ? ELOOP : error; // a folder now, but not when opened
    }
    if (held_.size() > 1) {
      close(static_cast<int>(held_.back()));
      held_.back() = descriptor;
    } else {
      held_.push_back(descriptor);
    }
    names_.push_back(parts[i]);
  }
  return 0;
}

PathKind FolderWalk::LookAt(const std::string& name) const {
  struct stat status;
  if (held_.empty() || fstatat(static_cast<int>(held_.back()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return PathKind::Missing;
  if (S_ISLNK(status.st_mode)) return PathKind::Link;
  if (S_ISDIR(status.st_mode)) return PathKind::Folder;
  return S_ISREG(status.st_mode) ? PathKind::File : PathKind::Other;
}

bool FolderWalk::IsReadOnlyFile(const std::string& name) const {
  if (held_.empty()) return false;
  const int folder = static_cast<int>(held_.back());
  struct stat status;
  if (fstatat(folder, name.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode)) return false;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  return faccessat(folder, name.c_str(), W_OK, 0) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

} // namespace platform
