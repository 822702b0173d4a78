// The expander's only door to the operating system. Two backends implement it:
// platform/win32 (the real Win32 API) and platform/posix (our own layer over POSIX).
// Nothing outside platform/ includes a system header.
//
// Every call that can fail returns an error code: 0 for success, otherwise the system's
// own error number (GetLastError or errno), for the caller to check where it makes the call.
#pragma once

#include <cstdint>

namespace platform {

// An open file or standard stream, as the system knows it. kNoHandle is "not open".
using Handle = std::uintptr_t;
inline constexpr Handle kNoHandle = ~Handle{0};

using ErrorCode = std::int32_t;

// Windows file time: 100-nanosecond intervals since 1601-01-01 UTC. 0 means "leave as is".
using FileTime = std::uint64_t;

// Process start-up: console faults reported as text, safe DLL search (Win32), and so on.
// `before_exit` is called (from the fault path too) so pending console output is written.
void StartUp(void (*before_exit)());

// --- Standard streams -------------------------------------------------------------------
enum class StdStream { Input, Output };
// GetStdHandle. kNoHandle when the process has no such stream.
Handle StandardStream(StdStream stream);

enum class HandleKind { CharacterDevice, Other, Unknown };
// GetFileType: CharacterDevice for a console or terminal, Unknown when the system cannot tell.
HandleKind KindOf(Handle handle);

// For a password: stops a console's or a terminal's echo of what is typed on `input`. True
// when it echoed and now does not; then EchoTyping gives the echo back, and so does an
// interrupt, a hang-up or a termination request that ends the process meanwhile (POSIX; a
// Windows console's own shell sets its modes again when it reads). False for other input.
bool HideTyping(Handle input);
void EchoTyping(Handle input);

// --- Files -------------------------------------------------------------------------------
// Paths are byte strings in the system's ANSI code page with '\' separators; the POSIX
// backend maps '\' to '/'. Other processes may read and write every file we open.
ErrorCode OpenForReading(const char* path, Handle& out);   // OPEN_EXISTING, read only
// CreateNew (below, at a Place): CREATE_NEW, read and write: made only when nothing stands
// there, so two processes can never both take one name. IsNameTaken tells that failure
// from the others. The new file is removed if a signal ends the process, until
// KeepOnInterrupt (below).
bool IsNameTaken(ErrorCode error);
ErrorCode SeekTo(Handle handle, std::int32_t position);     // from the start of the file
ErrorCode CurrentPosition(Handle handle, std::int64_t& position);
// Reads up to `count` bytes; `done` is what arrived (0 at the end of the file).
ErrorCode Read(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done);
// Writes up to `count` bytes; `done` is what was written.
ErrorCode Write(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done);
ErrorCode FileLength(Handle handle, std::int64_t& length);
ErrorCode Close(Handle handle);
// Sets creation, last-access and last-write times; a 0 leaves that time unchanged.
// The POSIX backend cannot set a creation time and ignores it.
ErrorCode SetFileTimes(Handle handle, FileTime creation, FileTime last_access, FileTime last_write);
// ReplaceFile (below, between Places) moves `from` over `to`, replacing an existing file
// `to` in one step. An existing `to` that may not be written is refused; under POSIX
// `from` takes over its permissions.

// --- Names and folders -------------------------------------------------------------------
// Opens the running program's own executable for reading, as OpenForReading does. Its path
// is asked of the system in full and used as given, never cut or converted to another code
// page (which could name another file: a look-alike beside it, or a shorter sibling); a
// path the system cannot give whole is a failure.
ErrorCode OpenOwnExecutable(Handle& out);
// Gives the file at `path`, complete and closed, the download mark (Windows' Zone.Identifier
// stream) that the own executable carried when it was opened, so that the system's
// warnings for downloaded files apply to it as they did to the archive. Nothing where the
// own file had none, where the volume keeps no such streams, and on POSIX.
void MarkAsDownloaded(const char* path);

// Link: a symbolic link, a junction or another reparse point that stands for another
// place (what it leads to is not looked at); a dangling link included where the system
// shows one.
enum class EntryKind { Missing, File, Folder, Link };
// LookUp and MakeFolder (CreateDirectoryA with no security attributes): below, at a Place.

// --- Names in a folder held open ---------------------------------------------------------
// A member's folders are opened one at a time, each in the one above it, and held open
// while the member is written, so that no folder swapped for a link meanwhile can lead a
// write elsewhere: a swap makes the operation fail instead.
//
// A Place names an entry twice: by `folder`, the open handle of the folder it stands in
// (kCurrentFolder for the current folder, which may itself be a link), with `leaf`, the
// entry's own name in it (no separator); and by `path`, its whole path from the current
// folder, which ends with `leaf`. The POSIX backend works on `folder` and `leaf` (openat,
// mkdirat, fstatat, renameat, unlinkat); the Win32 backend on `path`, which the held
// folders keep meaning the same place, as none of them can be renamed, removed or replaced
// while it is held.
inline constexpr Handle kCurrentFolder = kNoHandle - 1;
struct Place {
#if defined(_WIN32)
  Place(Handle, const char* whole_path, const char*) : path(whole_path) {}
  const char* path;
#else
  Place(Handle folder_handle, const char* whole_path, const char* leaf_name)
      : folder(folder_handle), path(whole_path), leaf(leaf_name) {}
  Handle folder;
  const char* path;
  const char* leaf;
#endif
};

// Opens the folder at `place` to be held (closed with Close), never through a link: Folder
// with `out` set, or else what stands there instead, the entry itself; Missing when it
// cannot be opened at all, for whatever reason.
EntryKind OpenFolder(const Place& place, Handle& out);
// What, if anything, stands at `place`: the entry itself, never what a link leads to.
EntryKind LookUp(const Place& place);
// One new folder.
ErrorCode MakeFolder(const Place& place);
// CreateNew (above) at `place`, never through a link standing there.
ErrorCode CreateNew(const Place& place, Handle& out);
ErrorCode Delete(const Place& place);
// ReplaceFile (above) between places.
ErrorCode ReplaceFile(const Place& from, const Place& to);

// The same by a path from the current folder, for a caller that holds no folder.
inline Place InCurrentFolder(const char* path) { return Place{kCurrentFolder, path, path}; }
inline ErrorCode CreateNew(const char* path, Handle& out) { return CreateNew(InCurrentFolder(path), out); }
inline ErrorCode Delete(const char* path) { return Delete(InCurrentFolder(path)); }
inline ErrorCode ReplaceFile(const char* from, const char* to) {
  return ReplaceFile(InCurrentFolder(from), InCurrentFolder(to));
}
inline EntryKind LookUp(const char* path) { return LookUp(InCurrentFolder(path)); }
inline ErrorCode MakeFolder(const char* path) { return MakeFolder(InCurrentFolder(path)); }

// CharNextA: the start of the character after the one at `text` (stays on the terminating 0).
const char* NextChar(const char* text);

// The longest path, in bytes, the system can open whole. Longer names must fail, never be cut.
std::uint32_t LongestPath();

// --- Interruption ------------------------------------------------------------------------
// The file CreateNew made last is removed when an interrupt, a hang-up or a termination
// request ends the process, which then ends as the signal would have ended it (POSIX;
// signals ignored at start stay ignored). These signals are held off from before the file
// is made until it is kept so, and the file is removed only while it is still the one made
// (another run may have put its own file under the name since). KeepOnInterrupt: the file
// stays, whole or removed already. A Windows console keeps its own handling there, so the
// Win32 backend keeps nothing.
void KeepOnInterrupt();

// --- A second thread (POSIX only: the Windows programs run on one) ---------------------
// Runs `work(argument)` on a new thread, which never takes the signals above: their
// handler runs on the thread that keeps the file, so it reads that thread's writes in
// order. False when no thread can be started.
bool StartSecondThread(void (*work)(void*), void* argument);

// --- Console conventions -----------------------------------------------------------------
// A POSIX terminal sends LF for Enter, so there a line of input ends at LF (or CR LF); a
// Windows console line ends at CR. On a terminal or a console (standard output a character
// device), text taken from an archive is shown with its control characters escaped, so
// that an archive cannot steer what shows it; a file or a pipe gets its bytes as they are.
#if defined(_WIN32)
inline constexpr bool kLineFeedEndsLine = false;
#else
inline constexpr bool kLineFeedEndsLine = true;
#endif

// --- Size before speed ---------------------------------------------------------------------
// The 32-bit Windows expander is the shipped program and keeps to its size: it leaves out
// the code that only saves calls (reading the archive ahead, remembering the folders that
// stand). The other builds take it. Either way the run does and shows the same.
#if defined(_WIN32) && !defined(_WIN64)
inline constexpr bool kSaveCallsOverSize = false;
#else
inline constexpr bool kSaveCallsOverSize = true;
#endif

// --- Launch and exit ---------------------------------------------------------------------
// ShellExecute(NULL, NULL, path, NULL, NULL, SW_SHOWNORMAL) with the full path of `file`
// in the current folder: the value it returns, success when greater than 32. A shell that
// cannot be loaded is a failure too. Never waits for what it started. The caller holds
// the folders of the file's path open; a link standing at the file's own name is not
// started (POSIX).
//
// On POSIX a file gets its owner's run bit and, as a shell script without a "#!" line, is
// run under /bin/sh only when `origin` is Written: this run wrote it. A Kept file (one that
// stood under the name and that the user chose to keep) is started only as it is: when it
// belongs to the user running the expander and may be run already. The Win32 backend
// opens either alike.
enum class LaunchOrigin { Written, Kept };
std::int32_t ShellOpen(const Place& file, LaunchOrigin origin);
// POSIX: a launch name that names no file member of the archive is never started (what
// stands under it was not written by the run, nor kept by the user's answer). Windows
// hands any name to its shell.
#if defined(_WIN32)
inline constexpr bool kLaunchOnlyMembers = false;
#else
inline constexpr bool kLaunchOnlyMembers = true;
#endif

// ExitProcess. Calls the `before_exit` given to StartUp first.
[[noreturn]] void EndProcess(int exit_code);

} // namespace platform
