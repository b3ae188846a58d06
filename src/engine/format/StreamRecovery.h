#pragma once
// The storages and streams of a damaged compound file as the
// damage-tolerant reader recovers them, ready for the writer: the tree
// under the root entry, each stream as far as it can be read. A stream
// whose chain runs into damage is kept as the reader continues it (the
// sectors that follow, as an unfragmented stream lies) and cut where the
// file ends; the bytes are never changed.
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace format {

struct RecoveredStream {
    std::u16string path;        // storage names and the stream's, joined by '/'
    std::uint32_t declared = 0;  // the length its directory entry gives
    std::uint32_t kept = 0;      // the bytes recovered
    // Found by what it holds, the directory being lost: no declared length,
    // and whole sectors kept.
    bool byContent = false;
};

struct RecoveredContainer {
    CompoundNode root;
    std::vector<RecoveredStream> streams;  // in the order the tree gives them
};

// Storages nested deeper than this are left out (Word nests two deep).
inline constexpr std::size_t kMaxStorageDepth = 32;

// What the reader recovers of the file's tree. When the directory gives no
// document stream, the streams the FAT still chains are named by what they
// hold: the document stream by its FIB, the table stream by the piece table
// where the FIB says, the Data stream by the picture header it starts
// with, the summaries and the CompObj stream by their headers. nullopt
// when no WordDocument stream with bytes in it is found: such a container
// is no document. Linear in the directory and the streams' lengths.
std::optional<RecoveredContainer> RecoverStreams(const CompoundFile& file);

}  // namespace format
