// Reads arbitrary bytes as a damaged compound file, writes a fresh
// container around the streams the reader recovers, and reads that back:
// it must read without defect and hold exactly the recovered storages and
// streams (of siblings with one name, the first, as the writer keeps them).
#include "engine/format/CompoundFile.h"
#include "engine/format/CompoundWriter.h"
#include "engine/format/StreamRecovery.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

using format::CompoundNode;

// Every stream under `node` by its path (names joined by NUL), names folded as the directory
// compares them; siblings with a name met before are left out.
void Streams(const CompoundNode& node, const std::u16string& path, std::map<std::u16string, const CompoundNode*>& out) {
    std::vector<std::u16string> seen;
    for (const CompoundNode& child : node.children) {
        std::u16string name = child.name.substr(0, format::DirectoryEntry::kNameUnits - 1);
        bool repeated = false;
        for (const auto& s : seen)
            repeated = repeated || format::SameEntryName(s, name);
        if (repeated)
            continue;
        seen.push_back(name);
        for (char16_t& c : name)
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - u'a' + u'A');
        if (child.kind == CompoundNode::Kind::Stream)
            out[path + name] = &child;
        else
            Streams(child, path + name + u'\0', out);  // no name holds a NUL
    }
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_engine_container: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto damaged = format::CompoundFile::Parse(std::span<const std::uint8_t>(data, size));
    const auto recovered = format::RecoverStreams(damaged);
    if (!recovered)
        return 0;
    const auto written = format::WriteCompoundFile(recovered->root);
    if (!written)
        Fail("recovered streams of a small file did not fit a new container");
    const auto again = format::CompoundFile::Parse(*written);
    if (!again.DefectsFound().Empty())
        Fail(("the new container reads with a defect: " + again.DefectsFound().List().front().text).c_str());
    const auto reread = format::RecoverStreams(again);
    if (!reread)
        Fail("the new container holds no document stream");
    std::map<std::u16string, const CompoundNode*> before, after;
    Streams(recovered->root, {}, before);
    Streams(reread->root, {}, after);
    if (before.size() != after.size())
        Fail("the new container holds other streams");
    for (const auto& [path, node] : before) {
        const auto it = after.find(path);
        if (it == after.end() || it->second->bytes != node->bytes)
            Fail("a stream of the new container differs");
    }
    return 0;
}
