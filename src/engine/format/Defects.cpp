/*
 * Keeps a bounded, repeat-free list of defects and names their levels.
 */
#include "engine/format/Defects.h"

#include <algorithm>

namespace format {

const char* DefectLevelName(DefectLevel level) {
    switch (level) {
    case DefectLevel::Unsure: return "unsure";
    case DefectLevel::Potential: return "potential";
    case DefectLevel::Incorrect: return "incorrect";
    case DefectLevel::Fatal: return "fatal";
    }
    // Reached only for a value outside the four named levels.
    return "unsure";
}

void Defects::Add(DefectLevel level, std::string text) {
    // Repeats are matched by text alone, so a second report with another level is dropped.
    if (std::any_of(m_list.begin(), m_list.end(), [&](const Defect& d) { return d.text == text; }))
        return;
    // At 64 entries the closing note becomes entry 65, and the next check drops every later
    // defect.
    if (m_list.size() == kMaxListed) {
        m_list.push_back({DefectLevel::Unsure, "further defects not listed"});
        return;
    }
    if (m_list.size() > kMaxListed)
        return;
    m_list.push_back({level, std::move(text)});
}

void Defects::Append(const Defects& other) {
    // Goes through Add, so merged lists keep the same bound and repeat check.
    for (const Defect& d : other.List())
        Add(d.level, d.text);
}

}  // namespace format
