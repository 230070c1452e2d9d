#pragma once
// The engine's clipboard image and the hook through which the system
// clipboard is reached. The image outlives documents: a copy in one document
// can be pasted into another or become a new document.

#include <memory>
#include <optional>

#include "geom/rect.h"
#include "raster/surface.h"

namespace lf::engine {

// The copied pixels at the document coordinates they came from (tiles are
// not moved to the origin), in the source's mode and sample type with alpha,
// default pixel transparent; `bounds` is their bounding rectangle, never empty.
struct ClipboardImage {
    geom::Rect bounds;
    raster::Surface surface;
};

// The system clipboard as the interface offers it. The default connects to
// nothing: no image is ever offered and published images go nowhere.
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;
    // Whether an image the engine has not taken yet waits on the system clipboard.
    virtual bool has_new_image() const { return false; }
    // That image (RGB 8-bit with alpha at the origin, bounds (0, 0, w, h)),
    // taken once; none when there is no new one.
    virtual std::optional<ClipboardImage> take_new_image() { return std::nullopt; }
    // Called after every successful copy or cut with the engine's new image.
    virtual void publish(const ClipboardImage&) {}
};

}  // namespace lf::engine
