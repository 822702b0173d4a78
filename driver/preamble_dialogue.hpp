// The preamble as the user meets it: the length test with its two refusals, and the comment.
#pragma once

#include <cstdint>

namespace vorrin {

// True when the own executable, `length` bytes long, holds nothing after its first
// `content_end` bytes but the signature its header names (container/certificate_table.hpp).
// Leaves the file's position where it was: just after the stored total size.
bool OnlySignatureFollowsInOwnFile(std::int32_t content_end, std::int32_t length);
// Returns only when the file's length equals the stored total size, or exceeds it by
// exactly the file's signature.
void CheckTotalSize();
// Shows the comment one character at a time; nothing at all when it is empty.
void ShowComment();

} // namespace vorrin
