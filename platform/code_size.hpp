// Whether this build weighs the size of its code above speed. The 32-bit Windows program,
// the one users get, must fit a small file, so there the decoder leaves out its fast loop
// (which holds 64 bits of the stream at once: much code on a 32-bit machine) and takes
// every symbol by the careful path; the 64-bit one has room for it. Both ways are compiled
// and tested natively; this only picks the one the build uses. (VORRIN_COMPACT_CODE gives
// a native build the compact way, to time it.)
#pragma once

namespace platform {

#if (defined(_WIN32) && !defined(_WIN64)) || defined(VORRIN_COMPACT_CODE)
inline constexpr bool kCompactCode = true;
#else
inline constexpr bool kCompactCode = false;
#endif

// Whether this build has no file size to keep to: the native one, and the archive tool for
// Windows (VORRIN_WINDOWS_TOOL), which is no expander. Only there go the paths
// that save time on many small members at a cost in code (a file made in place where
// nothing stands, the archive decoded ahead on a second thread); the Windows programs do
// the same work the plain way.
#if defined(_WIN32) && !defined(VORRIN_WINDOWS_TOOL)
inline constexpr bool kNoSizeLimit = false;
#else
inline constexpr bool kNoSizeLimit = true;
#endif

} // namespace platform

// Marks the few functions where decoding spends its time. The 64-bit Windows program is
// compiled for size, yet has room for these compiled for speed; everywhere else the mark
// is empty, as the native build is compiled for speed throughout and the 32-bit Windows
// program keeps to its size.
#if defined(_WIN64) && defined(__GNUC__) && !defined(VORRIN_WINDOWS_TOOL)
#define VORRIN_COMPILED_FOR_SPEED __attribute__((optimize("O2")))
#else
#define VORRIN_COMPILED_FOR_SPEED
#endif
