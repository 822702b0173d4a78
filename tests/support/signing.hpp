// Authenticode signing as a Windows developer does it, for the tests: osslsigncode with a
// self-signed test certificate that openssl makes once per test program. The signature is
// appended as a certificate table named by the security entry of the program's PE header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vorrin::test {

// Signs `unsigned_file` into `signed_file`. Throws std::runtime_error, with the tools' own
// output, when openssl or osslsigncode is missing or fails.
void SignFile(const std::filesystem::path& unsigned_file, const std::filesystem::path& signed_file);

// The bytes of a Windows program, signed.
std::vector<std::uint8_t> Signed(const std::vector<std::uint8_t>& program);

} // namespace vorrin::test
