// SHA-256 of bytes as lower-case hexadecimal, through OpenSSL's libcrypto.
#pragma once

#include <string>
#include <string_view>

namespace velmarq::bench {

std::string Sha256Hex(std::string_view bytes);

}  // namespace velmarq::bench
