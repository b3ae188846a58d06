// Every document of the shared corpus whose container our reader finds
// sound, read by the reader and written by the writer: the new file holds
// the same storages and streams, byte for byte, and reads without defect.
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"
#include "engine/format/StreamRecovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;
using format::CompoundNode;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Every stream under `node`, by its path.
void Streams(const CompoundNode& node, const std::u16string& path, std::map<std::u16string, const Bytes*>& out) {
    // Storages add their name and "/" to the path, so the map is keyed by full path and does not
    // depend on the order of children. The stored pointers point into the node tree, so the tree
    // must outlive the map.
    for (const CompoundNode& child : node.children) {
        const std::u16string name = path + child.name;
        if (child.kind == CompoundNode::Kind::Stream)
            out[name] = &child.bytes;
        else
            Streams(child, name + u"/", out);
    }
}

}  // namespace

TEST(CorpusRoundTrip, SoundContainersWrittenAgainHoldTheSameStreams) {
    // The corpus path comes from the build. When it is absent the test is skipped rather than
    // failed.
    const fs::path corpus = TESSALY_CORPUS_DIR;
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    int written = 0, damaged = 0, noDocument = 0;
    // Only files ending in .doc are read, in every subdirectory.
    for (const auto& item : fs::recursive_directory_iterator(corpus)) {
        if (item.path().extension() != ".doc")
            continue;
        SCOPED_TRACE(item.path().string());
        std::ifstream in(item.path(), std::ios::binary);
        // Reads the whole file into memory in binary mode.
        const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto cf = format::CompoundFile::Parse(file);
        // Files for which recovery gives no container (no usable document stream) are counted and
        // skipped.
        const auto recovered = format::RecoverStreams(cf);
        if (!recovered) {
            ++noDocument;
            continue;
        }
        // Only sound containers are written again; the damaged ones are counted, not compared.
        if (cf.DamagedBeyondSignature()) {
            ++damaged;  // the corpus keeps damaged and fuzzed files too
            continue;
        }
        for (const auto& s : recovered->streams)
            EXPECT_EQ(s.kept, s.declared) << "a sound container gives every stream whole";
        const auto rewritten = format::WriteCompoundFile(recovered->root);
        ASSERT_TRUE(rewritten);
        const auto again = format::CompoundFile::Parse(*rewritten);
        // The writer's own output must parse with an empty defect list.
        EXPECT_TRUE(again.DefectsFound().Empty()) << again.DefectsFound().List().front().text;
        const auto reread = format::RecoverStreams(again);
        ASSERT_TRUE(reread);
        std::map<std::u16string, const Bytes*> before, after;
        // The root's class id must survive the round trip.
        EXPECT_EQ(reread->root.classId, recovered->root.classId);
        Streams(recovered->root, {}, before);
        Streams(reread->root, {}, after);
        // Equal counts, plus every old path found with equal bytes, means no stream was lost,
        // added or changed.
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [path, bytes] : before) {
            const auto it = after.find(path);
            ASSERT_NE(it, after.end());
            EXPECT_TRUE(*it->second == *bytes);
        }
        ++written;
    }
    // The three counts show how much of the corpus this test actually exercised.
    std::printf("%d documents written again; %d read as damaged, %d without a document stream\n", written, damaged,
                noDocument);
}
