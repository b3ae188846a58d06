// The read-only view of a whole file.
#include "platform/mappedfile.h"
#include "tempdir/TempDir.h"

#include <gtest/gtest.h>

#include <string_view>

using testing_support::TempDir;

TEST(MappedFile, ShowsTheFileAsItIsAndNothingBeyond) {
    TempDir dir;
    const std::string_view text = "bytes of a document";
    dir.Write("doc.doc", text);
    dir.Write("empty.doc", std::string_view());
    struct Case {
        const char* name;
        const char* file;
        std::string_view bytes;
    } cases[] = {{"whole file", "doc.doc", text}, {"empty file", "empty.doc", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LowLevelFile file;
        ASSERT_TRUE(file.OpenReadOnly(dir.program(c.file)));
        platform::MappedFile view;
        // The empty file must map too and show zero bytes, not fail.
        ASSERT_TRUE(view.Map(file));
        const auto bytes = view.Bytes();
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), c.bytes);
        // The view outlives the handle it was made from.
        file.Close();
        // After the move the old view reports size 0, so only one object holds the mapping.
        platform::MappedFile moved = std::move(view);
        EXPECT_EQ(moved.Size(), c.bytes.size());
        EXPECT_EQ(view.Size(), 0u);
    }
}

// A LowLevelFile that was never opened gives no mapping and an empty byte span.
TEST(MappedFile, AClosedFileGivesNoView) {
    platform::LowLevelFile closed;
    platform::MappedFile view;
    EXPECT_FALSE(view.Map(closed));
    EXPECT_TRUE(view.Bytes().empty());
}
