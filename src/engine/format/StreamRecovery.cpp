#include "engine/format/StreamRecovery.h"

#include "engine/format/Clx.h"
#include "engine/format/Fib.h"

#include <algorithm>
#include <array>

namespace format {
namespace {

constexpr std::u16string_view kWordDocument = u"WordDocument";

// The document's own streams, taken from anywhere in the directory when
// the root's tree does not reach them (a damaged sibling link).
constexpr std::u16string_view kDocumentStreams[] = {kWordDocument, u"1Table", u"0Table", u"Data"};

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

// The table stream of the document whose FIB opens `wordDocument`: the
// piece table lies where the FIB says, and parses.
bool HoldsPieceTableOf(std::span<const std::uint8_t> table, std::span<const std::uint8_t> wordDocument) {
    const auto place = FibFcLcb::Read(wordDocument, FibFcLcb::Pair::Clx);
    if (!place)
        return false;
    const auto clx = ByteReader(table).Slice(place->fc, place->lcb);
    return !clx.empty() && ParseClx(clx).error.empty();
}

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

class TreeWalk {
public:
    TreeWalk(const CompoundFile& file, RecoveredContainer& out)
        : m_file(file), m_out(out), m_byId(file.EntriesById()), m_used(m_byId.size(), false) {}

    // Fills `top` with the entries of the sibling tree under `child`, and
    // each storage among them likewise; the streams are read afterwards
    // (ReadStreams). Every entry is taken once, so loops in the links end
    // and the walk is linear.
    void Fill(CompoundNode& top, std::uint32_t child, const std::u16string& topPath) {
        struct Pending {
            CompoundNode* storage;
            std::uint32_t child;
            std::u16string path;
            std::size_t depth;
        };
        std::vector<Pending> pending{{&top, child, topPath, 0}};
        while (!pending.empty()) {
            Pending p = std::move(pending.back());
            pending.pop_back();
            const std::vector<const CfbEntry*> siblings = Siblings(p.child);
            // Room for all at once: `pending` points into this list, which
            // never grows again (each storage is filled once).
            p.storage->children.reserve(p.storage->children.size() + siblings.size());
            for (const CfbEntry* e : siblings) {
                const std::u16string path = p.path + std::u16string(e->Name());
                if (e->objectType == DirectoryEntry::kStream) {
                    p.storage->children.push_back(CompoundNode::Stream(std::u16string(e->Name()), {}));
                    m_toRead.push_back({&p.storage->children.back(), e, m_out.streams.size(), p.depth == 0});
                    m_out.streams.push_back({path, e->streamSize, 0});
                } else if (e->objectType == DirectoryEntry::kStorage && p.depth + 1 < kMaxStorageDepth) {
                    CompoundNode storage = CompoundNode::Storage(std::u16string(e->Name()));
                    storage.classId = e->classId;
                    p.storage->children.push_back(std::move(storage));
                    pending.push_back({&p.storage->children.back(), e->child, path + u"/", p.depth + 1});
                }
            }
        }
    }

    // Reads the streams Fill found: the document's own first, so that
    // whatever else the directory names cannot use up their room.
    void ReadStreams() {
        for (const bool documentStreams : {true, false})
            for (const ToRead& r : m_toRead)
                if (IsDocumentStream(r) == documentStreams) {
                    r.node->bytes = Read(*r.entry);
                    m_out.streams[r.report].kept = static_cast<std::uint32_t>(r.node->bytes.size());
                }
        m_toRead.clear();
    }

    void AddMissingDocumentStreams(CompoundNode& root) {
        for (const std::u16string_view name : kDocumentStreams) {
            const bool have = std::any_of(root.children.begin(), root.children.end(),
                                          [&](const CompoundNode& n) { return SameEntryName(n.name, name); });
            const CfbEntry* e = have ? nullptr : m_file.FindAnywhere(name);
            if (e && e->id < m_used.size() && !m_used[e->id] && e->objectType == DirectoryEntry::kStream) {
                m_used[e->id] = true;
                std::vector<std::uint8_t> bytes = Read(*e);
                m_out.streams.push_back({std::u16string(e->Name()), e->streamSize, static_cast<std::uint32_t>(bytes.size())});
                root.children.push_back(CompoundNode::Stream(std::u16string(e->Name()), std::move(bytes)));
            }
        }
    }

    void MarkUsed(std::uint32_t id) {
        if (id < m_used.size())
            m_used[id] = true;
    }

private:
    // The entries of one sibling tree, in order.
    std::vector<const CfbEntry*> Siblings(std::uint32_t top) {
        std::vector<const CfbEntry*> found;
        std::vector<std::uint32_t> stack{top};
        while (!stack.empty()) {
            const std::uint32_t id = stack.back();
            stack.pop_back();
            if (id >= m_byId.size() || m_used[id] || !m_byId[id])
                continue;
            m_used[id] = true;
            const CfbEntry* e = m_byId[id];
            found.push_back(e);
            stack.push_back(e->rightSibling);
            stack.push_back(e->leftSibling);
        }
        return found;
    }

    std::vector<std::uint8_t> Read(const CfbEntry& e) {
        // A damaged directory can name the same sectors for many streams:
        // past twice the file's size (a sound file's streams hold less than
        // it) the streams are kept empty, so the copies stay linear in it.
        // A read costs at most what the entry says or the file holds.
        std::vector<std::uint8_t> bytes;
        if (std::min<std::size_t>(e.streamSize, m_file.DocumentSize()) <= m_budget)
            bytes = m_file.ReadStream(e).value_or(std::vector<std::uint8_t>{});
        m_budget -= std::min(bytes.size(), m_budget);
        return bytes;
    }

    // A stream Fill placed, to be read.
    struct ToRead {
        CompoundNode* node;
        const CfbEntry* entry;
        std::size_t report;  // its line in the list of recovered streams
        bool atRoot;
    };
    static bool IsDocumentStream(const ToRead& r) {
        return r.atRoot && std::any_of(std::begin(kDocumentStreams), std::end(kDocumentStreams),
                                       [&](std::u16string_view name) { return SameEntryName(r.entry->Name(), name); });
    }

    const CompoundFile& m_file;
    RecoveredContainer& m_out;
    std::vector<const CfbEntry*> m_byId;
    std::vector<bool> m_used;
    std::size_t m_budget = 2 * m_file.DocumentSize() + CompoundHeader::kMiniStreamCutoff;
    std::vector<ToRead> m_toRead;
};

}  // namespace

std::optional<RecoveredContainer> RecoverStreams(const CompoundFile& file) {
    RecoveredContainer out;
    out.root = CompoundNode::Storage(std::u16string(DirectoryEntry::kRootName));
    TreeWalk walk(file, out);
    const auto root = std::find_if(file.Entries().begin(), file.Entries().end(),
                                   [](const CfbEntry& e) { return e.objectType == DirectoryEntry::kRoot; });
    if (root != file.Entries().end()) {
        out.root.classId = root->classId;
        walk.MarkUsed(root->id);
        walk.Fill(out.root, root->child, {});
        walk.ReadStreams();
    }
    walk.AddMissingDocumentStreams(out.root);
    const auto hasDocument = [&] {
        return std::any_of(out.root.children.begin(), out.root.children.end(), [](const CompoundNode& n) {
            return n.kind == CompoundNode::Kind::Stream && SameEntryName(n.name, kWordDocument) && !n.bytes.empty();
        });
    };
    if (!hasDocument()) {
        out = RecoveredContainer{};
        out.root = CompoundNode::Storage(std::u16string(DirectoryEntry::kRootName));
        ContentNames(file.UnnamedStreams(), out).Name();
    }
    if (!hasDocument())
        return std::nullopt;
    return out;
}

}  // namespace format
