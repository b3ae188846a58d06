#include "engine/format/StreamsByContent.h"

#include "engine/format/Clx.h"
#include "engine/format/Fib.h"

#include <algorithm>
#include <array>
#include <optional>

namespace format {
namespace {

// The start of a property-set stream (the summaries): a byte-order mark,
// then after the class id the format id of its first property set.
struct PropertySetHeader {
    struct Offset {
        static constexpr std::size_t byteOrder = 0;
        static constexpr std::size_t formatId = 28;
    };
    static constexpr std::uint16_t kByteOrderMark = 0xFFFE;
    static constexpr std::array<std::uint8_t, 16> kSummaryInformation = {
        0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
    static constexpr std::array<std::uint8_t, 16> kDocumentSummaryInformation = {
        0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

    static bool Is(std::span<const std::uint8_t> stream, const std::array<std::uint8_t, 16>& formatId) {
        const ByteReader in(stream);
        const auto id = in.Slice(Offset::formatId, formatId.size());
        return in.U16(Offset::byteOrder) == kByteOrderMark && !id.empty() &&
               std::equal(id.begin(), id.end(), formatId.begin());
    }
};

// The CompObj stream opens with a reserved 1 and the byte-order mark.
struct CompObjHeader {
    struct Offset {
        static constexpr std::size_t reserved = 0;
        static constexpr std::size_t byteOrder = 2;
    };
    static bool Is(std::span<const std::uint8_t> stream) {
        const ByteReader in(stream);
        return in.U16(Offset::reserved) == 1 && in.U16(Offset::byteOrder) == PropertySetHeader::kByteOrderMark;
    }
};

// A picture's header in the Data stream: its whole length, then the
// header's own, always 0x44 bytes.
struct PictureHeader {
    struct Offset {
        static constexpr std::size_t lcb = 0;
        static constexpr std::size_t cbHeader = 4;
    };
    static constexpr std::uint16_t kHeaderBytes = 0x44;
    static bool StartsWithOne(std::span<const std::uint8_t> stream) {
        const ByteReader in(stream);
        const std::uint32_t lcb = in.U32Or(Offset::lcb);
        return in.U16(Offset::cbHeader) == kHeaderBytes && lcb >= kHeaderBytes && lcb <= stream.size();
    }
};

class ContentNames {
public:
    ContentNames(std::vector<UnnamedStream> streams, RecoveredContainer& out)
        : m_streams(std::move(streams)), m_out(out), m_taken(m_streams.size(), false) {}

    void Name() {
        // The document stream: the one at the first sector if it has a FIB
        // (where Word puts it), else the first with one.
        std::optional<std::size_t> document;
        for (std::size_t i = 0; i < m_streams.size(); ++i)
            if (!m_streams[i].small && FibInfo::Word97MarkersAt(ByteReader(m_streams[i].bytes), 0) &&
                (!document || m_streams[i].start == 0)) {
                document = i;
                if (m_streams[i].start == 0)
                    break;
            }
        if (!document)
            return;
        // Named first, taken after: taking a stream moves its bytes out.
        m_taken[*document] = true;
        const std::vector<std::uint8_t>& wd = m_streams[*document].bytes;
        std::vector<std::pair<std::size_t, std::u16string_view>> names{{*document, kWordDocument}};
        const bool table1 = FibInfo::Read(wd, 0).UsesTable1();
        Find(names, table1 ? u"1Table" : u"0Table", [&](const UnnamedStream& s) { return HoldsPieceTableOf(s.bytes, wd); });
        Find(names, u"Data", [](const UnnamedStream& s) { return PictureHeader::StartsWithOne(s.bytes); });
        Find(names, u"\x05SummaryInformation", [](const UnnamedStream& s) {
            return PropertySetHeader::Is(s.bytes, PropertySetHeader::kSummaryInformation);
        });
        Find(names, u"\x05" u"DocumentSummaryInformation", [](const UnnamedStream& s) {
            return PropertySetHeader::Is(s.bytes, PropertySetHeader::kDocumentSummaryInformation);
        });
        Find(names, u"\x01" u"CompObj", [](const UnnamedStream& s) { return CompObjHeader::Is(s.bytes); });
        for (const auto& [i, name] : names)
            Take(i, name);
    }

private:
    // The first stream not yet named that passes `test` gets `name`.
    template <typename Test>
    void Find(std::vector<std::pair<std::size_t, std::u16string_view>>& names, std::u16string_view name, Test test) {
        for (std::size_t i = 0; i < m_streams.size(); ++i)
            if (!m_taken[i] && test(m_streams[i])) {
                m_taken[i] = true;
                names.emplace_back(i, name);
                return;
            }
    }
    void Take(std::size_t i, std::u16string_view name) {
        const auto kept = static_cast<std::uint32_t>(m_streams[i].bytes.size());
        m_out.streams.push_back({std::u16string(name), 0, kept, true});
        m_out.root.children.push_back(CompoundNode::Stream(std::u16string(name), std::move(m_streams[i].bytes)));
    }

    std::vector<UnnamedStream> m_streams;
    RecoveredContainer& m_out;
    std::vector<bool> m_taken;
};

}  // namespace

// The table stream of the document whose FIB opens `wordDocument`: the
// piece table lies where the FIB says, and parses.
bool HoldsPieceTableOf(std::span<const std::uint8_t> table, std::span<const std::uint8_t> wordDocument) {
    const auto place = FibFcLcb::Read(wordDocument, FibFcLcb::Pair::Clx);
    if (!place)
        return false;
    const auto clx = ByteReader(table).Slice(place->fc, place->lcb);
    return !clx.empty() && ParseClx(clx).error.empty();
}

void NameStreamsByContent(std::vector<UnnamedStream> streams, RecoveredContainer& out) {
    ContentNames(std::move(streams), out).Name();
}

}  // namespace format
