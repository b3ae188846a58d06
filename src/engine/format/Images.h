#pragma once
// The images embedded in a Word document's picture stream: GIF89a, JFIF
// JPEG and PNG files, each found by its signature and cut at its end (a
// GIF by walking its blocks to the trailer, the others at their end marker).
#include <cstddef>
#include <string_view>
#include <vector>

namespace format {

enum class ImageKind { Gif, Jpeg, Png };

struct ImageSpan {
    std::size_t offset = 0;  // where the image file starts in the stream
    std::size_t size = 0;    // its bytes, through its end
    ImageKind kind = ImageKind::Gif;
};

// The images in stream order. A GIF whose blocks do not lead to a trailer
// is passed over; a JPEG or PNG without its end marker in the rest of the
// stream ends the search (the images before it stay). Linear in the size.
std::vector<ImageSpan> FindImages(std::string_view stream);

}  // namespace format
