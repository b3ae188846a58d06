#pragma once
// Bounded little-endian writes into a byte span, the counterpart of
// ByteReader: a write that does not fit is left out (and reported false),
// never touches memory outside the span.
#include <cstddef>
#include <cstdint>
#include <span>

namespace format {

class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Fits(std::size_t offset, std::size_t width) const {
        return offset <= m_bytes.size() && width <= m_bytes.size() - offset;
    }
    bool U8(std::size_t offset, std::uint8_t value) { return Put(offset, value, 1); }
    bool U16(std::size_t offset, std::uint16_t value) { return Put(offset, value, 2); }
    bool U32(std::size_t offset, std::uint32_t value) { return Put(offset, value, 4); }
    bool Bytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
        if (!Fits(offset, bytes.size()))
            return false;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            m_bytes[offset + i] = bytes[i];
        return true;
    }

private:
    bool Put(std::size_t offset, std::uint32_t value, std::size_t width) {
        if (!Fits(offset, width))
            return false;
        for (std::size_t i = 0; i < width; ++i)
            m_bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return true;
    }

    std::span<std::uint8_t> m_bytes;
};

}  // namespace format
