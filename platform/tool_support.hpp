// What the archive tool needs from the system beyond the standard library: its arguments
// and standard streams, terminals, the locale's character set and conversions between
// character sets, file times, password input without echo, and clean-up when a signal or
// Ctrl+C ends the tool. A POSIX side (platform/tool/) and a Win32 side
// (platform/tool_win32/); text and paths are UTF-8 on Windows, wide only at the system's
// calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The running tool's own executable; empty when it cannot be told.
std::string ToolExecutablePath();

// The command line, the program's name first: `argv` as it is on POSIX; on Windows the
// system's wide command line in UTF-8 (never through the ANSI code page).
std::vector<std::string> ToolArguments(int argc, char** argv);
// Makes the standard streams ready before anything is printed: on Windows binary, with
// UTF-8 shown at a console as its Unicode text and given to pipes and files as it is.
void PrepareToolStreams();

// --- Terminals -----------------------------------------------------------------------------
enum class ToolStream { Input, Output, Error };
bool IsTerminal(ToolStream stream);
// Columns of the terminal on that stream; 0 when it cannot be told.
int TerminalColumns(ToolStream stream = ToolStream::Error);
// Makes the user's terminal (the process's controlling terminal) standard input, once
// standard input is used up (an archive read from it): questions are then asked there.
// False, standard input as it was, when there is none.
bool ReadInputFromTerminal();

// Reads one line from the terminal with echo off, after writing `prompt` to standard
// error. The line end is not part of the result. Nothing when no terminal can be read.
std::optional<std::string> ReadSecretLine(const std::string& prompt);

// --- Character sets ------------------------------------------------------------------------
// The character set of the user's locale, as the C library names it ("UTF-8",
// "ANSI_X3.4-1968", "ISO-8859-1" ...). Takes the locale from the environment once.
std::string LocaleCodeset();

enum class ConvertResult { Done, Unrepresentable, UnknownCharset };
// Converts `text` from one character set to another, refusing whatever the target cannot
// hold and whatever is not valid in the source; no transliteration.
ConvertResult ConvertCharset(std::string_view text, const std::string& from, const std::string& to,
                             std::string& out);

// The same conversion kept ready for many texts: opening one is the costly part. One
// thread at a time.
class CharsetConverter {
public:
  CharsetConverter(const std::string& from, const std::string& to);
  ~CharsetConverter();
  CharsetConverter(const CharsetConverter&) = delete;
  CharsetConverter& operator=(const CharsetConverter&) = delete;

  ConvertResult Convert(std::string_view text, std::string& out);

private:
  void* handle_; // none when either character set is unknown
};

// --- File times ----------------------------------------------------------------------------
// Windows file times: 100-nanosecond intervals since 1601-01-01 UTC.
struct FileStamps {
  std::uint64_t creation = 0; // the birth time, or the last-write time where none is kept
  std::uint64_t last_access = 0;
  std::uint64_t last_write = 0;
};

// 0 on success, else the system's error number (errno's numbers on either side). Symbolic
// links are followed. Paths are UTF-8 on Windows.
int ReadFileStamps(const char* path, FileStamps& out);

// What one look at a path tells, links followed.
enum class FileKind { Regular, Folder, Other };
struct FileFacts {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0; // regular files
  FileStamps stamps;
};
// 0 on success, else the system's error number (ENOENT for nothing there, a link to
// nothing included).
int ReadFileFacts(const char* path, FileFacts& out);

// A folder's entries (without "." and ".."), each as the listing tells it, links not
// followed: the tool's walk needs no look at a folder that is no link. 0, or the error
// number.
struct FolderEntry {
  std::string name;
  bool link = false;   // a symbolic link, or on Windows any reparse point (a junction too)
  bool folder = false; // a folder itself, not through a link; unknown kinds count as files
};
int ListFolder(const char* path, std::vector<FolderEntry>& out);

// What stands at a path, a link not followed: a link itself is told as one.
enum class PathKind { Missing, Link, Folder, File, Other };
PathKind LookAt(const char* path);

// Makes one folder: 0, or the error number (EEXIST when anything stands there).
int MakeFolder(const char* path);

// A path in the system's verbatim form (on Windows \\?\C:\x, \\?\UNC\host\share\x) as the same
// path in its plain form (C:\x, \\host\share\x), which std::filesystem takes apart and names
// are stored from as they would be from the plain form; any other path as it is. The wide
// calls take either: a long path gets its verbatim form back at the call.
std::string PlainPath(const std::string& path);

// Orders two names of files (UTF-8) as the system tells them apart: two names that compare
// equal name one file there. On Windows without regard to case, by the system's own
// upper-casing of each character; on POSIX byte for byte. Below, at or above 0.
int CompareFileNames(std::string_view a, std::string_view b);

// A file opened for reading its contents.
class InputFile {
public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // 0, or the system's error number.
  int Open(const char* path);
  // Reads until `count` bytes are in or the file ends: the count read, in `got`. 0, or the
  // system's error number.
  int Read(void* into, std::size_t count, std::size_t& got);
  // What the open file is now, with no look at its path: 0, or the error number.
  int Facts(FileFacts& out) const;

private:
  int descriptor_ = -1;
};
// Sets last-access and last-write; a 0 leaves that time as it is. The system keeps the
// creation time itself, so it is not set here.
int WriteFileStamps(const char* path, std::uint64_t last_access, std::uint64_t last_write);

// --- Folders walked by handle --------------------------------------------------------------
// A folder held open, and the folders below it reached through it: each one opened, or
// made, by its name in the folder above it held open, a link (or a junction, any reparse
// point) never followed. A folder swapped for a link while the tool works below it is then
// refused, never written through: what the walk holds is the folder it found or made. The
// folder at the top is opened by its path, links followed (it may be one). On Windows each
// folder held is open without sharing its removal, so none on the way can be renamed or
// replaced while files are made below it. One thread at a time.
class FolderWalk {
public:
  FolderWalk() = default;
  ~FolderWalk();
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // The folder at the top, by its path: 0, or the error number (ENOTDIR for no folder).
  int OpenTop(const std::string& path);
  // Goes down to the folder `parts` below the top, on from the folder reached before when
  // it leads there, and making each missing one when `make`. 0; else the error number with the
  // part it concerns in `failed`: ELOOP for a link (or reparse point) there, ENOTDIR for
  // anything there that is no folder, ENOENT for nothing there when not made.
  int Reach(const std::vector<std::string>& parts, bool make, std::size_t& failed);
  // What stands at `name` in the folder reached, a link not followed.
  PathKind LookAt(const std::string& name) const;
  // As IsReadOnlyFile, for `name` in the folder reached.
  bool IsReadOnlyFile(const std::string& name) const;

private:
  friend class NewFile;
  void CloseFrom(std::size_t kept); // keeps the first `kept` held (the top first), closes the rest
  // The top first, then the folder reached (POSIX) or one per part reached (Windows, where
  // each is held so that none on the way changes): descriptors, or HANDLEs.
  std::vector<std::intptr_t> held_;
  std::vector<std::string> names_; // the parts reached
  std::string top_path_;           // on Windows the top's own full path, which the names extend
};

// --- Files the tool writes -----------------------------------------------------------------
// A file made new for writing, to be moved over its target when complete or else removed.
// Create refuses a path where anything stands already, a link included, so two writers
// never share one file: each takes a name of its own. From the moment the file exists
// until it is moved or removed, an interrupt, a hang-up or a termination request removes
// it (RemoveOnInterrupt); no such signal can come between, so none leaves the file behind
// nor removes a file of the same name that another process made afterwards.
// Permission bits a new file is made with, before the umask takes its share (POSIX; on
// Windows a file keeps none): readable and writable by anyone the umask lets in, or by its
// owner alone, for a file that holds what others are not to read until it is in place.
inline constexpr unsigned kModeForAnyone = 0666;
inline constexpr unsigned kModeForOwnerOnly = 0600;

// The permission bits the user's umask takes from every file made (POSIX; 0 on Windows).
// Read while no other thread makes files: reading it may set it for a moment.
unsigned FileCreationMask();

class NewFile {
public:
  NewFile() = default;
  ~NewFile(); // removes a file that was not moved
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // 0, or the system's error number: EEXIST when something stands at `path`. An absolute
  // path, so the clean-up on a signal finds it. `mode`: its permission bits from the
  // moment it exists, less the umask.
  int Create(const std::string& path, unsigned mode = kModeForAnyone);
  // Gives the open file exactly these permission bits (POSIX; nothing on Windows): 0, or
  // the error number.
  int SetMode(unsigned mode);
  // All of `data`, or the system's error number (EFBIG past the file-size limit, ENOSPC).
  int Write(const void* data, std::size_t count);
  int WriteAt(std::uint64_t offset, const void* data, std::size_t count);
  // Sets the times through the open file, as WriteFileStamps does, and the creation time
  // where the system lets it be set (Windows); a 0 leaves that time as it is.
  int WriteStamps(const FileStamps& stamps);
  int Close();
  // Renames the closed file to `target`, replacing what is there: 0 or the error number.
  int MoveTo(const std::string& target);
  // As Create, the file made as `name` in the folder `folder` has reached, never through a
  // link (one standing at the name is refused, EEXIST), and kept there by that folder: it
  // is moved (MoveToName) and removed in that folder, whatever stands at its path by then.
  int CreateIn(const FolderWalk& folder, const std::string& name);
  // Renames the closed file made by CreateIn to `name` in its folder, replacing what is there.
  int MoveToName(const std::string& name);
  // Leaves the closed file where it was made, complete: no longer removed.
  void Keep();
  // Closes and removes the file, unless it was moved or kept; while it is open, only if
  // the file at its name is still this one.
  void Discard();

private:
  std::string path_; // empty once moved or removed
  int descriptor_ = -1;
  int interrupt_token_ = -1;
  std::intptr_t folder_ = -1; // made by CreateIn on POSIX: its folder's own descriptor, path_ a name in it
};

// What stands at `path` itself, a link not followed: nothing (or nothing that can be looked
// at), a regular file, a folder, a symbolic link, or anything else (a device, a pipe, a
// socket).
enum class PathEntry { Nothing, Regular, Folder, Link, Special };
PathEntry LookAtPath(const std::string& path);

// True for an existing file that is not to be replaced: one marked read-only (no write
// permission for anyone, as Windows marks a file read-only), or one this user may not write.
bool IsReadOnlyFile(const std::string& path);

// A write past the file-size limit (ulimit -f) fails with EFBIG instead of ending the
// process, so the tool removes what it was writing and reports it.
void IgnoreFileSizeSignal();

// --- Interruption --------------------------------------------------------------------------
// Installs the handlers that RemoveOnInterrupt relies on; the tool calls it as it starts, so
// that no signal finds a file made before them. Signals that are ignored when the tool
// starts stay ignored.
void PrepareForInterrupts();
// Keeps `path` (absolute), the file open as `descriptor`, to be removed when an interrupt, a
// hang-up, a termination request or a write to a closed pipe ends the tool; the signal then
// ends the tool as it would have. Only that file is removed: when something else stands at
// the path by then, it stays. Returns a token for ForgetOnInterrupt, or -1 when the path is
// too long or too many are kept already (then it is not removed).
int RemoveOnInterrupt(const std::string& path, int descriptor);
void ForgetOnInterrupt(int token);
// For a thread that makes and removes no files: the signals above go to the tool's other
// threads, so the clean-up never runs beside a thread that is making a file.
void LeaveInterruptsToOtherThreads();

} // namespace platform
