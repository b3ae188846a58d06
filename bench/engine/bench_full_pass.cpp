// bench_engine_full_pass [CORPUS_DIR] [--large]: the full pass over every
// .doc of the corpus in MB/s, antiword and catdoc on the same files in the
// same run, and the worst-case time of one pass on 20 MB of random bytes, on
// a 20 MB file full of FIB candidates and on a 20 MB directory whose every
// entry claims the whole file. With --large, the time and peak
// resident memory of one pass (in a child process) on sources of 256 MiB and
// 1 GiB: a document followed by random bytes, a document with its header
// destroyed followed by text, text throughout, and a sparse 5 GiB file.
#include "engine/DocRecover.h"
#include "engine/PassOnFile.h"
#include "platform/messagebox.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Wall time elapsed since `since`, in seconds, as a double.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Wraps the path in single quotes for the shell, turning each embedded quote into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const fs::path& p) {
    std::string q = "'";
    for (char c : p.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Probes for the tool with `command -v` and skips it if absent; otherwise runs it once per file
// with output discarded and exit status ignored, so the time includes process start-up and the
// MB/s divides the same corpus megabytes as the in-process figure.
void Peer(const char* name, const std::vector<fs::path>& docs, double megabytes) {
    if (std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) != 0) {
        std::printf("%-10s not installed\n", name);
        return;
    }
    const auto start = Clock::now();
    for (const auto& d : docs)
        std::system((std::string(name) + " " + Quote(d) + " >/dev/null 2>&1").c_str());
    const double s = Seconds(start);
    std::printf("%-10s %8.3f s  %8.2f MB/s (one process per file)\n", name, s, megabytes / s);
}

// Reports the slowest of `repeats` passes, not their mean, so one slow run is enough to show up.
double WorstCase(const fs::path& file, int repeats) {
    double worst = 0;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        RunFullPassOnFile(file);
        worst = std::max(worst, Seconds(start));
    }
    return worst;
}

// One full pass in a child process: its wall time and peak resident memory.
void MeasureInChild(const char* label, const fs::path& file) {
    const auto start = Clock::now();
    // Forking gives the pass its own address space, so the peak resident size that wait4 reports
    // belongs to this one pass and not to everything the parent has already done.
    const pid_t child = ::fork();
    if (child == 0) {
        platform::RecordingMessageSink sink;
        // Exit code 3 marks a pass that did not open the file, printed below as "(refused)"; _exit
        // skips the child's destructors and exit handlers.
        const PassOnFileResult r = RunFullPassOnFile(file);
        ::_exit(r.opened ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    std::printf("%-44s %8.2f s  %8.1f MB resident  %s\n", label, Seconds(start),
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 3 ? "(refused)" : "");
}

// Reads one corpus document as the prefix for the large files; if it cannot be read the vector is
// empty and the "document" cases write no prefix. The generator seed is fixed, so the content is
// the same on every run.
void LargeSources(const fs::path& corpus, const fs::path& work) {
    std::ifstream in(corpus / "apache-poi/Bug47742.doc", std::ios::binary);
    const std::vector<char> doc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::mt19937_64 random(7);
    const std::string words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ";
    // Shifting right by 20 converts the byte limit to MiB.
    std::printf("limit: %llu MiB\n", static_cast<unsigned long long>(CDocRecover::kMaxSourceBytes >> 20));
    for (const std::size_t mib : {std::size_t{256}, std::size_t{1024}}) {
        // For example 256 << 20 = 268,435,456 bytes.
        const std::size_t size = mib << 20;
        const fs::path path = work / "large.doc";
        // Every case reuses the same path, truncated, and the document prefix counts toward
        // `size`; a prefix already at least `size` long leaves the fill loop with nothing to add.
        auto write = [&](const char* kind, bool withDoc, bool headerGone, bool text) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            std::size_t written = 0;
            if (withDoc) {
                std::vector<char> d = doc;
                // Zeroing the first 512 bytes wipes the header while the rest of the document
                // stays in place.
                if (headerGone)
                    std::fill_n(d.begin(), 512, '\0');
                out.write(d.data(), static_cast<std::streamsize>(d.size()));
                written = d.size();
            }
            // The 1 MiB block is refilled on every iteration, so the filler never repeats a block.
            std::vector<char> block(1 << 20);
            while (written < size) {
                for (auto& c : block)
                    c = text ? words[random() % words.size()] : static_cast<char>(random());
                // The last block is cut short so the file comes out at exactly `size` bytes.
                const std::size_t n = std::min(block.size(), size - written);
                out.write(block.data(), static_cast<std::streamsize>(n));
                written += n;
            }
            out.close();
            MeasureInChild((std::to_string(mib) + " MiB, " + kind).c_str(), path);
        };
        write("document + random bytes", true, false, false);
        write("header destroyed + text", true, true, true);
        write("text throughout", false, false, true);
        fs::remove(path);
    }
    const fs::path sparse = work / "sparse.doc";
    // A single byte is written, then the file is resized to 5 << 30 = 5,368,709,120 bytes; on
    // filesystems with sparse files the rest is holes and takes almost no disk space.
    std::ofstream(sparse, std::ios::binary) << 'x';
    fs::resize_file(sparse, std::uint64_t{5} << 30);
    MeasureInChild("5 GiB sparse", sparse);
    fs::remove(sparse);
}

}  // namespace

int main(int argc, char** argv) {
    platform::RecordingMessageSink sink;
    bool large = false;
    // --large is recognised only as the last argument; lowering argc hides it, so argv[1], if
    // present, is still the corpus directory.
    if (argc > 1 && std::string(argv[argc - 1]) == "--large") {
        large = true;
        --argc;
    }
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(TESSALY_CORPUS_DIR);
    std::vector<fs::path> docs;
    std::uintmax_t bytes = 0;
    // A missing directory yields no documents; the corpus timing is skipped, but the synthetic
    // cases below still run.
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().extension() == ".doc") {
                docs.push_back(e.path());
                bytes += e.file_size();
            }
    // Decimal megabytes (1e6), unlike the MiB used by the large sources.
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("corpus: %zu files, %.1f MB\n", docs.size(), mb);
    if (!docs.empty()) {
        const auto start = Clock::now();
        for (const auto& d : docs)
            RunFullPassOnFile(d);
        const double s = Seconds(start);
        std::printf("%-10s %8.3f s  %8.2f MB/s (in process)\n", "tessaly", s, mb / s);
        Peer("antiword", docs, mb);
        Peer("catdoc", docs, mb);
    }

    const fs::path work = fs::temp_directory_path() / "tessaly-bench-engine";
    fs::create_directories(work);
    // 20,000,000 bytes in decimal, the "20 MB" of the printed labels.
    constexpr std::size_t kSize = 20 * 1000 * 1000;
    std::vector<char> data(kSize);
    // Fixed seed, so random.doc is the same bytes on every run.
    std::mt19937_64 random(42);
    for (auto& c : data)
        c = static_cast<char>(random());
    std::ofstream(work / "random.doc", std::ios::binary).write(data.data(), kSize);
    // A FIB candidate every 40 bytes: markers EC A5 and "bjbj", ccpText 0
    // (invalid, so the scan goes on), and at every 512-byte boundary a FIB
    // whose text is one paragraph mark.
    using F = format::FibInfo;
    // Little-endian: 0x1234 becomes 0x34 at `at` and 0x12 at `at + 1`.
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        data[at] = static_cast<char>(v & 0xFF);
        data[at + 1] = static_cast<char>(v >> 8);
    };
    // Reuses the buffer that random.doc was just written from.
    std::fill(data.begin(), data.end(), 0);
    // The bound `at + 512 <= kSize` keeps each candidate's fields inside the buffer; with a stride
    // of 40, one candidate's bytes can overlap the next one's.
    for (std::size_t at = 0; at + 512 <= kSize; at += 40) {
        put16(at + F::Offset::wIdent, F::kIdent);
        put16(at + F::Offset::wMagicCreated, F::kMagicBj);
        put16(at + F::Offset::wMagicRevised, F::kMagicBj);
    }
    for (std::size_t at = 512; at + 512 <= kSize; at += 512) {
        put16(at + F::Offset::wIdent, F::kIdent);
        data[at + F::Offset::ccpText] = 1;
    }
    std::ofstream(work / "candidates.doc", std::ios::binary).write(data.data(), kSize);
    // A header naming no FAT and the directory at sector 0, and a directory
    // filling the file: the root, then stream entries each claiming the
    // whole file from sector 0.
    using H = format::CompoundHeader;
    using E = format::DirectoryEntry;
    // Two little-endian halves, low half first.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, static_cast<std::uint16_t>(v));
        put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    };
    std::fill(data.begin(), data.end(), 0);
    std::copy(format::kCompoundSignature.begin(), format::kCompoundSignature.end(), data.begin());
    put16(H::Offset::byteOrder, H::kByteOrderMark);
    // A shift of 9 gives 1 << 9 = 512-byte sectors.
    put16(H::Offset::sectorShift, 9);
    put16(H::Offset::miniSectorShift, H::kMiniSectorShift);
    put32(H::Offset::miniStreamCutoff, H::kMiniStreamCutoff);
    put32(H::Offset::miniFatStart, format::kEndOfChain);
    put32(H::Offset::difatStart, format::kEndOfChain);
    // Every DIFAT slot is free, so the header points to no FAT sector.
    for (std::size_t i = 0; i < H::kDifatEntries; ++i)
        put32(H::Offset::difat + 4 * i, format::kFreeSector);
    // Entries start right after the header, and `id` numbers them; id 0 is the root.
    for (std::size_t at = H::kBytes, id = 0; at + E::kBytes <= kSize; at += E::kBytes, ++id) {
        const bool root = id == 0;
        // Stream names cycle through "Sa" to "Sz" by id % 26, so names repeat every 26 entries.
        const std::u16string name = root ? std::u16string(E::kRootName) : u"S" + std::u16string(1, static_cast<char16_t>(u'a' + id % 26));
        for (std::size_t k = 0; k < name.size(); ++k)
            put16(at + E::Offset::name + 2 * k, name[k]);
        // The length is in bytes and includes the terminating null: "Sa" gives 2 * 2 + 2 = 6.
        put16(at + E::Offset::nameLength, static_cast<std::uint16_t>(2 * name.size() + 2));
        data[at + E::Offset::objectType] = static_cast<char>(root ? E::kRoot : E::kStream);
        data[at + E::Offset::colourFlag] = 1;
        put32(at + E::Offset::leftSibling, format::kFreeSector);
        // Each stream's right sibling is the next id, and the root's child is 1, so all entries
        // form one long chain; the last entry's sibling id lies past the final entry.
        put32(at + E::Offset::rightSibling, root ? format::kFreeSector : static_cast<std::uint32_t>(id + 1));
        put32(at + E::Offset::child, root ? 1 : format::kFreeSector);
        put32(at + E::Offset::startSector, root ? format::kEndOfChain : 0);
        // Sizes of 0xFFFFFFF0 minus id are all distinct and each is near 4 GiB, far beyond the 20
        // MB file.
        put32(at + E::Offset::streamSize, root ? 0 : 0xFFFFFFF0u - static_cast<std::uint32_t>(id));
    }
    std::ofstream(work / "directory.doc", std::ios::binary).write(data.data(), kSize);
    // Three repeats per synthetic file; the worst one is printed.
    std::printf("worst case, 20 MB random bytes:      %.3f s\n", WorstCase(work / "random.doc", 3));
    std::printf("worst case, 20 MB of FIB candidates: %.3f s\n", WorstCase(work / "candidates.doc", 3));
    std::printf("worst case, 20 MB directory claiming the whole file: %.3f s\n", WorstCase(work / "directory.doc", 3));
    if (large)
        LargeSources(dir, work);
    // Removes the generated files together with the working directory.
    fs::remove_all(work);
    return 0;
}
