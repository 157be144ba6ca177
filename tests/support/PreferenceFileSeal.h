#pragma once
// Recomputes the trailing CRC-32 of a preference file after its bytes were edited, so an edit reaches
// the checks behind the checksum. Written apart from the store's own, so the two check each other.
#include <cstddef>
#include <cstdint>
#include <string>

namespace test_support {

inline std::string Reseal(std::string bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 < bytes.size(); ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFFu);
    return bytes;
}

} // namespace test_support
