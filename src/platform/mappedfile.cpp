/*
 * Holds one private, read-only mapping of a whole file as a pointer and a length. Map replaces any
 * earlier view, Unmap and the destructor release it, and a move hands the mapping over and empties
 * the source, so only one object ever unmaps it.
 */
#include "platform/mappedfile.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace platform {

MappedFile::~MappedFile() { Unmap(); }

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    // Self-assignment is skipped, since unmapping first would release the very view about to be
    // taken over.
    if (this != &other) {
        Unmap();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool MappedFile::Map(const LowLevelFile& file) {
    Unmap();
    const auto length = file.Length();
    if (!file || !length || *length > std::numeric_limits<std::size_t>::max())
        return false;
    // mmap refuses a zero length, so an empty file succeeds with no view, and Bytes() is then an
    // empty span.
    if (*length == 0)
        return true;
    // Private and read-only: nothing done through the view can reach the file.
    void* data = ::mmap(nullptr, static_cast<std::size_t>(*length), PROT_READ, MAP_PRIVATE, file.NativeHandle(), 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<const std::uint8_t*>(data);
    m_size = static_cast<std::size_t>(*length);
    return true;
}

void MappedFile::Unmap() {
    if (m_data)
        ::munmap(const_cast<std::uint8_t*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
}

}  // namespace platform
