#pragma once
// A read-only view of a whole file through a private memory mapping: the
// pages are read from the file when they are first touched, so only what a
// reader looks at becomes resident. The file itself is never written.
#include "platform/fileio.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the whole of an open file. False (and empty) when the file is
    // closed or cannot be mapped; an empty file maps to no bytes and true.
    bool Map(const LowLevelFile& file);
    void Unmap();

    std::span<const std::uint8_t> Bytes() const { return {m_data, m_size}; }
    std::size_t Size() const { return m_size; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace platform
