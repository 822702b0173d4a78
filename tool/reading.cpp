#include "tool/reading.hpp"

#include "tool/messages.hpp"
#include "tool/password_source.hpp"
#include "tool/stub.hpp"
#include "tool/tool_error.hpp"

namespace vorrin {

NameEncoding ReadingNameEncoding(const ReadOptions& options) {
  NameEncoding encoding(options.name_encoding.empty() ? DefaultCodePage(SystemOfFile(options.archive))
                                                      : options.name_encoding);
  encoding.OnDoubt([&options](const std::string& line) { PrintWarning(options, options.archive + ": " + line); });
  return encoding;
}

void SettlePassword(ArchiveReader& reader, const ReadOptions& options) {
  if (!reader.IsProtected()) return;
  if (options.password_file) {
    reader.UsePassword(PasswordFromFile(*options.password_file));
    return;
  }
  auto typed = AskPassword(reader.path());
  if (!typed) throw ToolError(reader.path() + ": the archive is protected: give --password-file");
  reader.UsePassword(std::move(*typed));
}

} // namespace vorrin
