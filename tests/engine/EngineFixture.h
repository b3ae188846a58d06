#pragma once
// The engine object on a document built for a test: TempDoc writes the
// bytes to a private temporary file, EngineOn opens an engine on it, and
// EngineWithText makes an engine that holds only a text, for the passes
// that work on the text.
#include "app/RecoveryApp.h"
#include "docbuilder/DocBuilder.h"
#include "engine/DocRecover.h"
#include "platform/paths.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testdoc {

class TempDoc {
public:
    explicit TempDoc(const Bytes& bytes) {
        static int counter = 0;
        m_dir = std::filesystem::temp_directory_path() /
                ("tessaly-engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / "doc.doc";
        std::ofstream out(m_path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempDoc() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempDoc(const TempDoc&) = delete;
    TempDoc& operator=(const TempDoc&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

// An engine with the file open as its source; the file lives as long as it.
struct OpenDoc {
    std::unique_ptr<TempDoc> file;
    std::unique_ptr<CDocRecover> engine;
    CDocRecover* operator->() const { return engine.get(); }
};

inline OpenDoc EngineOnFile(const std::filesystem::path& path) {
    OpenDoc d;
    TheApp().m_strSourcePath = platform::ToProgramPath(std::filesystem::absolute(path));
    d.engine = std::make_unique<CDocRecover>();
    if (!d.engine->OpenSource())
        d.engine.reset();
    return d;
}

inline OpenDoc EngineOn(const Bytes& bytes) {
    auto file = std::make_unique<TempDoc>(bytes);
    OpenDoc d = EngineOnFile(file->path());
    d.file = std::move(file);
    return d;
}

inline std::unique_ptr<CDocRecover> EngineWithText(std::string_view text) {
    auto engine = std::make_unique<CDocRecover>();
    engine->m_pszText = std::string(text);
    engine->m_fib.ccpText = static_cast<std::uint32_t>(text.size());
    return engine;
}

}  // namespace testdoc
