// What the expander says and asks at the console, for the archive and its members: the
// banner, the refusal of a file of the wrong length, the comment, the password prompt, the
// overwrite question and each member's line. The fatal stops write their own messages
// (run.cpp), and so does each failure where it is found.
#pragma once

#include <cstdint>
#include <string_view>

#include "expander/console.hpp"

namespace vorrin {

void ShowBanner(Console& console);

// "This file is smaller ..." or "This file is larger ...", then a wait for Enter.
void ShowLengthRefusal(Console& console, bool smaller);

// One character at a time, so a double-byte character is never split, or escaped where
// the console escapes archive text; nothing at all when the comment is empty.
void ShowComment(Console& console, const ByteString& comment);

// "Password : " up to three times. True with `password` set to the first line whose
// CRC-16/UMTS is `check_word`; false once three lines have failed, `password` then holding
// the last.
bool AskPassword(Console& console, std::uint16_t check_word, ByteString& password);

// Asked only when something `exists` under `name`. True when the member is to be skipped: the user answered
// N, or input ended before an answer came.
bool AskOverwrite(Console& console, const ByteString& name, bool exists);

// "skipping : name" as a line, or "expanding : name ... " left open for the "end." that
// FinishOutputFile writes, or for the message of a failure.
void AnnounceMember(Console& console, std::string_view name, bool skip);

} // namespace vorrin
