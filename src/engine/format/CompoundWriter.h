#pragma once
// Writes a compound file afresh from a tree of storages and streams: a
// version 3 file of 512-byte sectors, laid out as header, FAT, DIFAT,
// directory, mini-FAT, mini stream, then each regular stream in one run of
// sectors. The structures are written through the same types and named
// offsets the reader reads them with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace format {

struct CompoundNode {
    enum class Kind { Storage, Stream };
    std::u16string name;
    Kind kind = Kind::Stream;
    std::array<std::uint8_t, 16> classId{};
    std::vector<std::uint8_t> bytes;     // a stream's contents
    std::vector<CompoundNode> children;  // a storage's streams and storages

    static CompoundNode Stream(std::u16string name, std::vector<std::uint8_t> bytes) {
        CompoundNode n;
        n.name = std::move(name);
        n.bytes = std::move(bytes);
        return n;
    }
    static CompoundNode Storage(std::u16string name) {
        CompoundNode n;
        n.name = std::move(name);
        n.kind = Kind::Storage;
        return n;
    }
};

// Where the writer put things: for tests and for the inspection output.
struct CompoundLayout {
    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    std::uint32_t directoryStart = 0;
    std::uint32_t miniFatStart = 0;
    std::uint32_t entries = 0;  // directory entries written, the root's included
};

// The compound file holding `root`'s children under a root entry with
// `root`'s class id (its name is always "Root Entry"). Names longer than 31
// units are cut; of siblings with the same name only the first is kept.
// nullopt when the tree does not fit one version 3 file (a stream of 4 GB
// or more, more sectors than the format numbers).
std::optional<std::vector<std::uint8_t>> WriteCompoundFile(const CompoundNode& root, CompoundLayout* layout = nullptr);

}  // namespace format
