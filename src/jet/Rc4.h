// RC4 keystream: it masks part of the header page and encrypts the pages of encrypted databases.
#pragma once

#include <cstdint>
#include <span>

namespace vantrel::jet {

// XORs data with the RC4 keystream of key, in place. Applying it twice restores the data.
void rc4Apply(std::span<const std::uint8_t> key, std::span<std::uint8_t> data);

}  // namespace vantrel::jet
