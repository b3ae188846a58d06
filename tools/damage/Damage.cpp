/*
 * Makes damaged copies of a compound-file document, each kind of damage chosen by a Kind that also
 * has a text name. Apply never changes its input: it copies the bytes, then derives a splitmix
 * generator from the seed and the kind, so the same seed, kind and input always give the same
 * output. Some kinds read the compound header to find the FAT or directory sectors and overwrite
 * them with random bytes, one zeroes the sector where a FIB starts, and the rest cut the file or
 * zero or flip bytes at random positions.
 */
#include "Damage.h"

#include "engine/format/CompoundHeader.h"
#include "engine/format/Fib.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace damage {
namespace {

using format::CompoundHeader;
using format::FibInfo;

constexpr std::size_t kSector = format::kSmallSectorSize;
constexpr std::uint32_t kEndOfChain = format::kEndOfChain;

struct NamedKind {
    Kind kind;
    std::string_view name;
};

// Pairs each kind with its command-line name; KindName and KindFromName both search this table in
// a loop.
constexpr std::array<NamedKind, 8> kKinds = {{
    {Kind::LostSignature, "lost-signature"},
    {Kind::HeaderOverwritten, "header-overwritten"},
    {Kind::FatDestroyed, "fat-destroyed"},
    {Kind::DirectoryDestroyed, "directory-destroyed"},
    {Kind::FibZeroed, "fib-zeroed"},
    {Kind::Truncated, "truncated"},
    {Kind::ZeroedBytes, "zeroed-bytes"},
    {Kind::FlippedBytes, "flipped-bytes"},
}};

// The same eight kinds, in the order returned by AllKinds.
constexpr std::array<Kind, 8> kAllKinds = {Kind::LostSignature, Kind::HeaderOverwritten, Kind::FatDestroyed,
                                           Kind::DirectoryDestroyed, Kind::FibZeroed, Kind::Truncated,
                                           Kind::ZeroedBytes, Kind::FlippedBytes};

// splitmix64: small, and the same sequence on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, bound) for damage positions; bound > 0.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
    // Each byte takes the low 8 bits of a fresh 64-bit value.
    void Fill(std::span<std::uint8_t> bytes) {
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(Next());
    }

private:
    std::uint64_t m_state;
};

// Reads a little-endian 32-bit value. A read that would run past the end gives kEndOfChain, so any
// chain walk stops at the end of the file.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    if (at + 4 > d.size())
        return kEndOfChain;
    // The top byte is widened to uint32_t before the 24-bit shift, because a promoted int shifted
    // that far could overflow.
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// The bytes of sector `sector` inside the file, possibly short or empty.
std::span<std::uint8_t> SectorBytes(std::vector<std::uint8_t>& d, std::uint32_t sector) {
    // Sector values from 0xFFFFFFF0 up and sectors starting past the end give an empty span. The
    // last sector of a truncated file comes back shorter than kSector.
    const std::uint64_t at = format::SectorOffset(sector, kSector);
    if (sector >= 0xFFFFFFF0u || at >= d.size())
        return {};
    return std::span(d).subspan(static_cast<std::size_t>(at), std::min<std::size_t>(kSector, d.size() - at));
}

// The FAT sectors the header itself names.
std::vector<std::uint32_t> FatSectors(const CompoundHeader& header) {
    // Only FAT sectors listed in the header's DIFAT array are returned, capped at kDifatEntries
    // even when the count is larger.
    const std::size_t count = std::min<std::size_t>(header.fatSectorCount, CompoundHeader::kDifatEntries);
    return {header.difat.begin(), header.difat.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Finds the FAT entry for a sector. With a kSector of 512, perSector is 128, so sector 300 is
// entry 44 of fat[2]. A sector beyond the listed FAT sectors ends the chain.
std::uint32_t NextInFat(std::span<const std::uint8_t> d, const std::vector<std::uint32_t>& fat, std::uint32_t sector) {
    const std::size_t perSector = kSector / 4;
    const std::size_t which = sector / perSector;
    if (which >= fat.size())
        return kEndOfChain;
    const std::uint64_t at = format::SectorOffset(fat[which], kSector) + 4 * (sector % perSector);
    // The offset is clamped so that the at + 4 check inside U32 cannot wrap around.
    return U32(d, static_cast<std::size_t>(std::min<std::uint64_t>(at, SIZE_MAX - 8)));
}

// Follows the directory chain from sectDirStart and overwrites each sector with random bytes. The
// seen set stops the walk on a loop, and an empty span stops it at the end of the file.
void DestroyDirectory(std::vector<std::uint8_t>& d, Random& random) {
    const CompoundHeader header = CompoundHeader::Read(d);
    const std::vector<std::uint32_t> fat = FatSectors(header);
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t sector = header.sectDirStart; sector < 0xFFFFFFF0u && seen.insert(sector).second;
         sector = NextInFat(d, fat, sector)) {
        const auto bytes = SectorBytes(d, sector);
        if (bytes.empty())
            break;
        random.Fill(bytes);
    }
}

// The identifier and the first "bj" value of a FIB written by Word.
bool StartsWithFib(std::span<const std::uint8_t> d, std::size_t at) {
    // The size check covers the furthest field read, so the two U16 reads stay inside the data.
    const format::ByteReader in(d);
    return at + FibInfo::Offset::wMagicRevised + 2 <= d.size() && in.U16(at) == FibInfo::kIdent &&
           in.U16(at + FibInfo::Offset::wMagicCreated) == FibInfo::kMagicBj;
}

// Scans only sector-aligned offsets from the second sector on, so the header sector is never
// tested. Only the first sector that starts with a FIB is zeroed, clipped at the end of the file.
void ZeroFibSector(std::vector<std::uint8_t>& d) {
    for (std::size_t at = kSector; at < d.size(); at += kSector) {
        if (StartsWithFib(d, at)) {
            std::fill_n(d.begin() + static_cast<std::ptrdiff_t>(at), std::min(kSector, d.size() - at), 0);
            return;
        }
    }
}

}  // namespace

std::span<const Kind> AllKinds() { return kAllKinds; }

std::string_view KindName(Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return k.name;
    // An unknown kind gives an empty name.
    return {};
}

std::optional<Kind> KindFromName(std::string_view name) {
    for (const auto& k : kKinds)
        if (k.name == name)
            return k.kind;
    // Names are compared exactly; any other spelling gives nullopt.
    return std::nullopt;
}

std::vector<std::uint8_t> Apply(Kind kind, std::uint64_t seed, std::span<const std::uint8_t> document) {
    std::vector<std::uint8_t> d(document.begin(), document.end());
    // The kind is mixed into the seed, so two kinds given the same seed still draw different
    // random streams.
    Random random(seed * 0x100000001B3ull + static_cast<std::uint64_t>(kind) + 1);
    switch (kind) {
    case Kind::LostSignature:
        // Zeroes the first 8 bytes, or the whole file if it is shorter.
        std::fill_n(d.begin(), std::min<std::size_t>(8, d.size()), 0);
        break;
    case Kind::HeaderOverwritten:
        // Randomises the first sector, or the whole file if it is shorter.
        random.Fill(std::span(d).first(std::min(kSector, d.size())));
        break;
    case Kind::FatDestroyed:
        for (const std::uint32_t sector : FatSectors(CompoundHeader::Read(d)))
            random.Fill(SectorBytes(d, sector));
        break;
    case Kind::DirectoryDestroyed:
        DestroyDirectory(d, random);
        break;
    case Kind::FibZeroed:
        ZeroFibSector(d);
        break;
    case Kind::Truncated:
        // The new size lies in [size/10, size/10 + size*8/10]. For 1000 bytes that is 100 +
        // Below(801), so 100 to 900 bytes. An empty file stays empty, because Below(0) would
        // divide by zero.
        if (!d.empty())
            d.resize(static_cast<std::size_t>(d.size() / 10 + random.Below(d.size() * 8 / 10 + 1)));
        break;
    case Kind::ZeroedBytes:
        if (!d.empty()) {
            // Zeroes 1 to 8 runs, each 1 to 64 bytes long and clipped at the end of the file; runs
            // may overlap.
            const int runs = 1 + static_cast<int>(random.Below(8));
            for (int i = 0; i < runs; ++i) {
                const std::size_t at = static_cast<std::size_t>(random.Below(d.size()));
                const std::size_t length = std::min<std::size_t>(1 + random.Below(64), d.size() - at);
                std::fill_n(d.begin() + static_cast<std::ptrdiff_t>(at), length, 0);
            }
        }
        break;
    case Kind::FlippedBytes:
        if (!d.empty()) {
            // Flips one bit per thousand bytes, at least one. For 2500 bytes that is 2 flips, and
            // a position hit twice may flip the same bit back.
            const std::size_t flips = std::max<std::size_t>(1, d.size() / 1000);
            for (std::size_t i = 0; i < flips; ++i)
                d[static_cast<std::size_t>(random.Below(d.size()))] ^= static_cast<std::uint8_t>(1u << random.Below(8));
        }
        break;
    }
    return d;
}

}  // namespace damage
