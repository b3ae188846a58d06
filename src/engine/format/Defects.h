#pragma once
// What a reader found wrong with the bytes it was given, kept as a list
// instead of giving up at the first fault. Each defect has a level saying
// how much it matters (the levels olefile uses) and a text for people.
#include <cstddef>
#include <string>
#include <vector>

namespace format {

enum class DefectLevel {
    Unsure = 10,     // looks odd, may be fine
    Potential = 20,  // may be damage
    Incorrect = 30,  // wrong by the format; reading went on
    Fatal = 40,      // this structure cannot be read at all
};

const char* DefectLevelName(DefectLevel level);

struct Defect {
    DefectLevel level = DefectLevel::Unsure;
    std::string text;
    bool operator==(const Defect&) const = default;
};

class Defects {
public:
    // Adds a defect unless one with the same text is listed. The list is
    // bounded: past kMaxListed defects only a closing note is added.
    void Add(DefectLevel level, std::string text);
    void Append(const Defects& other);
    void Clear() { m_list.clear(); }
    const std::vector<Defect>& List() const { return m_list; }
    bool Empty() const { return m_list.empty(); }

    static constexpr std::size_t kMaxListed = 64;

private:
    std::vector<Defect> m_list;
};

}  // namespace format
