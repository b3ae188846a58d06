#include "engine/format/StreamRecovery.h"

#include "engine/format/Fib.h"
#include "engine/format/StreamsByContent.h"

#include <algorithm>
#include <optional>

namespace format {
namespace {

// The document's own streams, taken from anywhere in the directory when
// the root's tree does not reach them (a damaged sibling link).
constexpr std::u16string_view kDocumentStreams[] = {kWordDocument, u"1Table", u"0Table", u"Data"};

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
            const std::vector<const CfbEntry*> siblings = SiblingTree(p.child, m_byId, m_used);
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

    void AddMissingDocumentStreams(CompoundNode& root, bool damaged) {
        for (const std::u16string_view name : kDocumentStreams) {
            const bool have = std::any_of(root.children.begin(), root.children.end(),
                                          [&](const CompoundNode& n) { return SameEntryName(n.name, name); });
            const CfbEntry* e = have ? nullptr : m_file.FindAnywhere(name);
            if (e && e->id < m_used.size() && !m_used[e->id] && e->objectType == DirectoryEntry::kStream) {
                m_used[e->id] = true;
                Add(root, *e, Read(*e));
            } else if (!have && damaged && (name == kWordDocument || name == TableStreamName(root)) && !AddScanned(root, name) &&
                       name != kWordDocument) {
                AddTableByContent(root, name);
            }
        }
    }

    // The document or table stream whose entry lies in a part of the
    // directory the read did not reach (its chain broke off): the entry
    // found by its shape anywhere in the file, taken when its stream opens
    // with a Word FIB, or holds the piece table the document's FIB names.
    bool AddScanned(CompoundNode& root, std::u16string_view name) {
        const bool table = !SameEntryName(name, kWordDocument);
        const std::vector<std::uint8_t> wordDocument = table ? DocumentBytes(root) : std::vector<std::uint8_t>{};
        if (table && wordDocument.empty())
            return false;
        if (!m_scanned)
            m_scanned = m_file.ScannedEntries();
        for (const CfbEntry& e : *m_scanned) {
            if (!SameEntryName(e.Name(), name))
                continue;
            std::vector<std::uint8_t> bytes = Read(e);
            if (table ? HoldsPieceTableOf(bytes, wordDocument) : FibInfo::Word97MarkersAt(ByteReader(bytes), 0)) {
                Add(root, e, std::move(bytes));
                return true;
            }
        }
        return false;
    }

    // A table stream with no entry left anywhere: the chain of the FAT that
    // holds the piece table the document's FIB names.
    void AddTableByContent(CompoundNode& root, std::u16string_view name) {
        const std::vector<std::uint8_t> wordDocument = DocumentBytes(root);
        if (wordDocument.empty())
            return;
        for (UnnamedStream& s : m_file.UnnamedStreams()) {
            if (s.bytes.size() > m_budget || !HoldsPieceTableOf(s.bytes, wordDocument))
                continue;
            m_budget -= s.bytes.size();
            m_out.streams.push_back({std::u16string(name), 0, static_cast<std::uint32_t>(s.bytes.size()), true});
            root.children.push_back(CompoundNode::Stream(std::u16string(name), std::move(s.bytes)));
            return;
        }
    }

    // The table stream the document's FIB names; empty without a document stream.
    static std::u16string_view TableStreamName(const CompoundNode& root) {
        const std::vector<std::uint8_t> wordDocument = DocumentBytes(root);
        if (wordDocument.empty())
            return {};
        return FibInfo::Read(wordDocument, 0).UsesTable1() ? u"1Table" : u"0Table";
    }

    static std::vector<std::uint8_t> DocumentBytes(const CompoundNode& root) {
        for (const CompoundNode& n : root.children)
            if (n.kind == CompoundNode::Kind::Stream && SameEntryName(n.name, kWordDocument))
                return n.bytes;
        return {};
    }

    void MarkUsed(std::uint32_t id) {
        if (id < m_used.size())
            m_used[id] = true;
    }

private:
    void Add(CompoundNode& root, const CfbEntry& e, std::vector<std::uint8_t> bytes) {
        m_out.streams.push_back({std::u16string(e.Name()), e.streamSize, static_cast<std::uint32_t>(bytes.size())});
        root.children.push_back(CompoundNode::Stream(std::u16string(e.Name()), std::move(bytes)));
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
    std::optional<std::vector<CfbEntry>> m_scanned;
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
    // Only a damaged container is searched beyond its directory: what a
    // sound one lacks, the document lacks.
    const bool damaged = file.DamagedBeyondSignature();
    walk.AddMissingDocumentStreams(out.root, damaged);
    const auto hasDocument = [&] {
        return std::any_of(out.root.children.begin(), out.root.children.end(), [](const CompoundNode& n) {
            return n.kind == CompoundNode::Kind::Stream && SameEntryName(n.name, kWordDocument) && !n.bytes.empty();
        });
    };
    if (!hasDocument() && damaged) {
        out = RecoveredContainer{};
        out.root = CompoundNode::Storage(std::u16string(DirectoryEntry::kRootName));
        NameStreamsByContent(file.UnnamedStreams(), out);
    }
    if (!hasDocument())
        return std::nullopt;
    return out;
}

}  // namespace format
