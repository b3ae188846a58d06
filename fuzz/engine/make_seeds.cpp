// tessaly-fuzz-seeds ENGINE_CORPUS CORE_CORPUS: writes the fuzz targets'
// seeds, small documents made with the test documents' builder, each
// showing one road through the engine. The full pass gets the documents of
// the engine's fixed places; the core gets compound files with piece tables
// and their damaged forms as well.
#include "docbuilder/DocBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace testdoc;
namespace fs = std::filesystem;

namespace {

// Text at the FIB's offset + 1024, the header/footer text after it, the
// directory at `dirSector` and the picture stream right after it.
Bytes Doc(const std::string& text, std::size_t fibAt = kFibAt, std::uint16_t flags = 0, const std::string& hdd = {},
          std::uint32_t dirSector = 10, const std::string& pictures = {}) {
    DocBuilder b;
    b.Header(dirSector);
    // The header/footer text follows the body text directly, and fcMac counts 1024 plus both, so a
    // 10-byte text and a 12-byte hdd give fcMac 1046, ccpText 10 and ccpHdd 12.
    b.Put(fibAt + 1024, text).Put(fibAt + 1024 + text.size(), hdd);
    b.FibAt(fibAt, {.flags = flags,
                    .fcMac = static_cast<std::uint32_t>(1024 + text.size() + hdd.size()),
                    .ccpText = static_cast<std::uint32_t>(text.size()),
                    .ccpHdd = static_cast<std::uint32_t>(hdd.size())});
    // The root entry opens the directory sector, and the Data entry follows one
    // DirectoryEntry::kBytes later, starting at the next sector with the pictures' length as its
    // size.
    b.EntryAt(SectorAt(dirSector), DirectoryEntry::kRootName);
    b.EntryAt(SectorAt(dirSector) + DirectoryEntry::kBytes, u"Data", dirSector + 1,
              static_cast<std::uint32_t>(pictures.size()));
    b.Put(SectorAt(dirSector + 1), pictures);
    return b.bytes();
}

// Like Doc, but the text is written as UTF-16 with no header/footer text and no Data entry;
// ccpText and the part of fcMac after 1024 count UTF-16 units.
Bytes SixteenBit(const std::u16string& text) {
    DocBuilder b;
    b.Header(10);
    b.Utf16At(kFibAt + 1024, text);
    b.FibAt(kFibAt, {.fcMac = static_cast<std::uint32_t>(1024 + text.size()),
                     .ccpText = static_cast<std::uint32_t>(text.size())});
    b.EntryAt(SectorAt(10), DirectoryEntry::kRootName);
    return b.bytes();
}

// Writes the bytes to dir/seed-<name>.doc and replaces any seed of that name.
void Write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    std::ofstream(dir / ("seed-" + name + ".doc"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessaly-fuzz-seeds ENGINE_CORPUS CORE_CORPUS\n");
        return 2;
    }
    const fs::path engine = argv[1], core = argv[2];
    // Each corpus folder is made with its parents when missing; an existing one is kept as it is.
    fs::create_directories(engine);
    fs::create_directories(core);

    // The image bytes are built with explicit lengths so their embedded NUL bytes are kept; all
    // three are joined into the picture stream of the pictures seed.
    const std::string gif = std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19) +
                            std::string("\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 18) +
                            std::string("\x02\x02\x44\x01\x00\x3b", 6);
    const std::string jpeg = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
                             "\xff\xd9";
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(12, '\0') + "IEND\xae\x42\x60\x82";
    // Seeds that suit both targets go to both corpora; the others go only to the one named.
    const auto both = [&](const std::string& name, const Bytes& bytes) {
        Write(engine, name, bytes);
        Write(core, name, bytes);
    };
    both("plain", Doc("Hello world.\rSecond paragraph\x0bwith a break.\r"));
    Write(engine, "hyperlink", Doc("See \x13 HYPERLINK \"http://example.org/\" \x01\x14the site\x15 now.\r"));
    Write(engine, "table", Doc("Before\ra\x07" "b\x07\x07" "c\x07" "d\x07\x07" "After\r"));
    Write(engine, "header-footer", Doc("Body text\r", kFibAt, 0, "Head\r\rFoot\r\r"));
    Write(engine, "pictures",
          Doc("A\x01 picture \x01 and \x01 more\r", kFibAt, FibInfo::kHasPic, {}, 10, gif + jpeg + png));
    Write(engine, "encrypted", Doc("Secret\r", kFibAt, FibInfo::kEncrypted));
    both("sixteen-bit", SixteenBit(u"Unicode caf\u00e9 text\r"));
    // The FIB is built at 2048, and the 512 bytes at kFibAt are then filled with 0xFF, so no FIB
    // is left at the standard place.
    Bytes moved = Doc("Moved text\r", 2048);
    std::fill_n(moved.begin() + kFibAt, 512, std::uint8_t{0xFF});
    both("fib-elsewhere", moved);
    Bytes walked = Doc("Walked text\r", 1024);
    // The real FIB sits at 1024, and a second, minimal FIB with fcMac 1025 and ccpText 1 is
    // written at kFibAt.
    PutFib(walked, kFibAt, {.fcMac = 1025, .ccpText = 1});
    Write(engine, "fib-walk", walked);
    Bytes unsigned_ = Doc("No signature\r");
    // Only the compound signature at the start of the file is zeroed; everything else stays as
    // built.
    std::fill_n(unsigned_.begin(), format::kCompoundSignature.size(), std::uint8_t{0});
    both("lost-signature", unsigned_);

    // Compound files with a piece table, whole and damaged.
    const BuiltDoc pieces = WordDocument({{u"Eight-bit text, ", true}, {u"sixteen-bit caf\u00e9 text\r", false}});
    both("piece-table", pieces.file);
    both("piece-table-0table", WordDocument({{u"In the other table stream.\r", true}}, 0).file);
    Bytes noHeader = pieces.file;
    // The whole compound header is zeroed, so the container has to be read without it.
    std::fill_n(noHeader.begin(), CompoundHeader::kBytes, std::uint8_t{0});
    both("header-destroyed", noHeader);
    Bytes noFat = pieces.file;
    // One small sector's worth right after the header is filled with 0xFF; this seed goes to the
    // core corpus only.
    std::fill_n(noFat.begin() + CompoundHeader::kBytes, format::kSmallSectorSize, std::uint8_t{0xFF});
    Write(core, "fat-destroyed", noFat);
    Bytes noFib = pieces.file;
    // The FIB at pieces.fibOffset is zeroed for its stored length, while the piece table and
    // streams stay in place.
    std::fill_n(noFib.begin() + static_cast<std::ptrdiff_t>(pieces.fibOffset), FibInfo::kStoredBytes, std::uint8_t{0});
    both("fib-zeroed", noFib);
    // 1000 leading spaces shift every offset, so the compound file no longer begins at byte 0.
    Bytes leading(1000, 0x20);
    leading.insert(leading.end(), pieces.file.begin(), pieces.file.end());
    Write(core, "leading-bytes", leading);
    // The GIF bytes alone, with no container around them, as a raw input to the image search.
    Write(core, "pictures-stream", Bytes(gif.begin(), gif.end()));
    return 0;
}
