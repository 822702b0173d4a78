// The few C library functions the program and the C++ library reach, in place of msvcrt:
// the heap of the process for memory, and the string instructions for copying and
// filling. This file is compiled without the compiler's own builtins, so that none of
// these loops is turned back into a call to the function it implements.
#include <cstddef>

#include "platform/code_size.hpp"
#include "platform/win32/windows_api.hpp"

extern "C" {

void* malloc(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

void* memcpy(void* to, const void* from, std::size_t count) {
  void* result = to;
  __asm__ volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return result;
}

// Words of 8 bytes, read and written at any alignment.
using Word = unsigned long long __attribute__((may_alias, aligned(1)));

// Most moves are short: the decoder's sort shifts a few table entries at a time, hundreds of
// thousands of times in a large member. The string instructions take long to start for a
// few bytes, and copying backwards (the direction flag set) they step one byte at a time.
// So where speed is worth the code, short moves and every backward one go a word at a time,
// each word read whole before it is written, in the direction that reads every byte before
// it is overwritten. (The compact build's decoder makes no such moves.)
void* memmove(void* to, const void* from, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  // Overlapping with the destination behind the source's start: copy from the back.
  const bool backward = d > s && d < s + count;
  if constexpr (!platform::kCompactCode) {
    if (backward) {
      for (; count >= 8; count -= 8)
        *reinterpret_cast<Word*>(d + count - 8) = *reinterpret_cast<const Word*>(s + count - 8);
      for (; count > 0; --count) d[count - 1] = s[count - 1];
      return to;
    }
    if (count < 256) {
      for (; count >= 8; count -= 8, d += 8, s += 8)
        *reinterpret_cast<Word*>(d) = *reinterpret_cast<const Word*>(s);
      for (; count > 0; --count) *d++ = *s++;
      return to;
    }
  }
  if (backward) {
    d += count - 1;
    s += count - 1;
    __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    return to;
  }
  return memcpy(to, from, count);
}

void* memset(void* to, int byte, std::size_t count) {
  void* result = to;
  __asm__ volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(byte) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, std::size_t count) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (; count > 0; --count, ++x, ++y)
    if (*x != *y) return *x - *y;
  return 0;
}

void* memchr(const void* text, int byte, std::size_t count) {
  const auto* at = static_cast<const unsigned char*>(text);
  for (; count > 0; --count, ++at)
    if (*at == static_cast<unsigned char>(byte)) return const_cast<unsigned char*>(at);
  return nullptr;
}

std::size_t strlen(const char* text) {
  const char* at = text;
  while (*at != '\0') ++at;
  return static_cast<std::size_t>(at - text);
}

} // extern "C"
