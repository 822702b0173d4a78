// The extraction loop: every member record, from the first byte after the preamble to the
// archive's last byte. A folder entry makes its folders; a file member is asked about when
// its name exists, announced, given its folders and its file, and decoded, or decoded and
// skipped.
#pragma once

#include "expander/run.hpp"

namespace vorrin {

// Expands every member record up to the archive's last byte, then closes the archive.
void ExtractMembers(RunState& run);

} // namespace vorrin
