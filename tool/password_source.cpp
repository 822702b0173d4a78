/*
 * Gets a password from a file's first line or from the terminal. It refuses an empty password, or
 * one that holds a carriage return, with a ToolError that names where the password came from.
 */
#include "tool/password_source.hpp"

#include "platform/tool_support.hpp"
#include "tool/named_input.hpp"
#include "tool/printable.hpp"
#include "tool/tool_error.hpp"
#include "tool/utf8_path.hpp"

namespace vorrin {
namespace {

std::string Checked(std::string password, const std::string& origin) {
  if (password.empty()) throw ToolError(origin + ": the password is empty");
  if (password.find('\r') != std::string::npos)
    throw ToolError(origin + ": the password holds a carriage return");
  return password;
}

} // namespace

std::string PasswordFromFile(const std::string& path) {
  std::string line = ReadFirstLine(path, "password file");
  // Only one carriage return at the end is removed, so a file with Windows line ends still works;
  // Checked refuses any other carriage return.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return Checked(std::move(line), path);
}

std::string AskNewPassword() {
  if (!platform::IsTerminal(platform::ToolStream::Input))
    throw ToolError("--password asks on a terminal; use --password-file without one");
  const auto first = platform::ReadSecretLine("Password: ");
  const auto second = platform::ReadSecretLine("Password again: ");
  // Both prompts are shown before either answer is checked.
  if (!first || !second) throw ToolError("no password was read");
  if (*first != *second) throw ToolError("the two passwords differ");
  return Checked(*first, "--password");
}

std::optional<std::string> AskPassword(const std::string& archive) {
  // No terminal, or nothing read, gives no password rather than an error; an empty answer is still
  // refused.
  if (!platform::IsTerminal(platform::ToolStream::Input)) return std::nullopt;
  auto line = platform::ReadSecretLine("Password for " + Printable(archive) + ": ");
  if (!line) return std::nullopt;
  return Checked(std::move(*line), "the password");
}

} // namespace vorrin
