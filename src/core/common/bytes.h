#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian numbers in the bytes of files from elsewhere (pictures, their records).
namespace kamiba {

// The bytes of a buffer of chars (a file read into memory), as the readers take them.
inline const std::uint8_t* AsBytes(const char* data) {
    return reinterpret_cast<const std::uint8_t*>(data);
}

// The number at p; the caller has made sure that its bytes are there.
constexpr std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::int16_t ReadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(ReadU16(p));
}
constexpr std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(ReadU32(p));
}

// A run of bytes read by offset: a number that does not lie wholly inside reads as 0.
struct LittleEndianBytes {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    // Whether n bytes from offset on lie inside.
    constexpr bool Holds(std::size_t offset, std::size_t n) const {
        return offset <= size && n <= size - offset;
    }
    constexpr std::uint16_t U16(std::size_t offset) const {
        return Holds(offset, 2) ? ReadU16(data + offset) : 0;
    }
    constexpr std::uint32_t U32(std::size_t offset) const {
        return Holds(offset, 4) ? ReadU32(data + offset) : 0;
    }
    constexpr std::int16_t I16(std::size_t offset) const {
        return Holds(offset, 2) ? ReadI16(data + offset) : 0;
    }
};

}  // namespace kamiba
