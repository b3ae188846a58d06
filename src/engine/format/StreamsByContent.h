#pragma once
// Naming the streams of a file whose directory is lost by what they hold:
// the document stream by its FIB, the table stream by the piece table where
// that FIB says, the Data stream by the picture header it opens with, the
// summaries and the CompObj stream by their headers.
#include "engine/format/CompoundFile.h"
#include "engine/format/StreamRecovery.h"

#include <span>
#include <string_view>
#include <vector>

namespace format {

inline constexpr std::u16string_view kWordDocument = u"WordDocument";

// The table stream of the document whose FIB opens `wordDocument`: the
// piece table lies where the FIB says, and parses.
bool HoldsPieceTableOf(std::span<const std::uint8_t> table, std::span<const std::uint8_t> wordDocument);

// Adds the streams among `streams` it can name to `out`'s root and its list
// of recovered streams; the others are left out. Nothing when none of them
// opens with a Word FIB. Linear in the streams' lengths.
void NameStreamsByContent(std::vector<UnnamedStream> streams, RecoveredContainer& out);

}  // namespace format
