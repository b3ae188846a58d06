// Feeds arbitrary bytes to every reader of the parsing core: the
// document-start search, the compound-file reader, every text strategy
// (with the FIB taken at 512 and from the directory), and the single
// structures read from the start of the bytes (FIB and its pairs, Clx and
// the text it assembles, images).
#include "engine/format/Clx.h"
#include "engine/format/CompoundFile.h"
#include "engine/format/Fib.h"
#include "engine/format/Images.h"
#include "engine/text/DocumentStart.h"
#include "engine/text/PieceText.h"
#include "engine/text/TextStrategies.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto start = doctext::FindDocumentStart(file);
    const auto document = file.subspan(std::min(start.offset, size));
    doctext::TextFinder finder(document, {});
    (void)finder.FromPieceTable(512);
    (void)finder.FromStreamStart(512);
    (void)finder.FromPieceTable(std::nullopt);
    (void)finder.ByCarving();
    (void)finder.FibOutsideDocumentStream(512);

    const format::FibInfo fib = format::FibInfo::Read(file, 0);
    (void)format::FibFcLcb::Read(file, format::FibFcLcb::Pair::Clx);
    const format::ClxResult clx = format::ParseClx(file);
    if (clx.error.empty())
        (void)doctext::AssembleText(file, clx.pieces, std::max(fib.ccpText, clx.pieces.back().cpEnd));
    (void)format::FindImages(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
