/*
 * Signs Windows programs by running openssl and osslsigncode through the shell. One key and
 * certificate are made on first use and kept in a folder until the process exits. Signed copies
 * the program into a temporary folder, signs it there, and reads the result back.
 */
#include "tests/support/signing.hpp"

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "tests/support/files.hpp"
#include "tests/support/process_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace vorrin::test {
namespace {

void RunLogged(const std::string& command, const std::filesystem::path& log, const std::string& what) {
  // Runs the command in a subshell with input from /dev/null, so a prompt cannot wait. Both output
  // streams go to the log, which becomes the exception's text on any nonzero status.
  const std::string full = "( " + command + " ) </dev/null >" + ShellQuote(log) + " 2>&1";
  if (std::system(full.c_str()) != 0) throw std::runtime_error(what + " failed:\n" + ReadFileBytes(log));
}

// The key and the self-signed certificate, made on first use.
const TempDir& Certificate() {
  // Function-local static initialization runs once, even across threads. If it throws, the next
  // call tries again.
  static const std::unique_ptr<TempDir> folder = [] {
    auto made = std::make_unique<TempDir>("vorrin-certificate");
    RunLogged("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Vorrin test signer' -keyout " +
                  ShellQuote(made->path() / "key.pem") + " -out " + ShellQuote(made->path() / "cert.pem"),
              made->path() / "openssl.log", "making the test certificate with openssl");
    return made;
  }();
  return *folder;
}

} // namespace

void SignFile(const std::filesystem::path& unsigned_file, const std::filesystem::path& signed_file) {
  const auto& certificate = Certificate().path();
  // std::filesystem::remove returns without error when nothing is there.
  std::filesystem::remove(signed_file);
  RunLogged("osslsigncode sign -certs " + ShellQuote(certificate / "cert.pem") + " -key " +
                ShellQuote(certificate / "key.pem") + " -n 'Vorrin test' -in " + ShellQuote(unsigned_file) +
                " -out " + ShellQuote(signed_file),
            signed_file.string() + ".log", "signing with osslsigncode");
  // Reached only on success, since RunLogged throws first; after a failure the log is left beside
  // the output.
  std::filesystem::remove(signed_file.string() + ".log");
}

std::vector<std::uint8_t> Signed(const std::vector<std::uint8_t>& program) {
  // The folder and every file in it are removed when Signed returns or throws.
  TempDir work("vorrin-signing");
  WriteFileBytes(work.path() / "unsigned.exe", program);
  SignFile(work.path() / "unsigned.exe", work.path() / "signed.exe");
  const std::string bytes = ReadFileBytes(work.path() / "signed.exe");
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace vorrin::test
