// Embedded pictures: the stream of directory entry 1 is read in one piece
// and every GIF, JFIF JPEG and PNG image in it is cut out; each image turns
// the next picture slot of the element sequence into a picture element.
#include "engine/DocRecover.h"
#include "engine/format/Images.h"

#include <algorithm>
#include <string_view>

namespace {

const char* FileNameFor(format::ImageKind kind) {
    switch (kind) {
    case format::ImageKind::Gif: return "temp.gif";
    case format::ImageKind::Jpeg: return "temp.jpg";
    case format::ImageKind::Png: return "temp.png";
    }
    return "temp.gif";
}

}  // namespace

void CDocRecover::ReadPictureStream() {
    if (!m_nSourceFile)
        return;
    const DirectoryEntry& entry = m_aDirEntries[1];
    // The stream is taken as contiguous, in 512-byte sectors. What lies past
    // the end of the file would read as zeros, which hold no image, so the
    // copy stops there.
    const std::uint64_t offset = format::SectorOffset(entry.startSector, format::kSmallSectorSize);
    const auto bytes = format::ByteReader(DocumentBytes()).Upto(static_cast<std::size_t>(offset), entry.streamSize);
    m_pPictureStream = std::string(bytes.begin(), bytes.end());
}

void CDocRecover::ExtractPictures() {
    if (!m_pPictureStream || m_pPictureStream->empty())
        return;
    const std::string_view d(*m_pPictureStream);
    std::size_t nextSlot = 0;  // picture slots are only ever turned into pictures, in order

    auto takeImage = [&](std::size_t pos, std::size_t size, const char* name) {
        auto node = std::make_unique<PictureNode>();
        node->size = static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX));
        node->name = name;
        node->data.assign(d.substr(pos, size));
        AppendNode(m_pPictureHead, m_pPictureTail, std::move(node));
        const std::size_t end = std::min<std::size_t>(m_nElementCount + 1, kMaxElements);
        while (nextSlot < end && m_aElementKinds[nextSlot] != ELEM_PICTURE_SLOT)
            ++nextSlot;
        if (nextSlot < end)
            m_aElementKinds[nextSlot++] = ELEM_PICTURE;
    };

    for (const format::ImageSpan& image : format::FindImages(d))
        takeImage(image.offset, image.size, FileNameFor(image.kind));
}
