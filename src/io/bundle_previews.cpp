#include "io/bundle_previews.h"

#include "compose/composite.h"

namespace lf::io {

namespace {

format::PreviewImage preview(const doc::Document& document, std::uint32_t side) {
    return compose::rgba_f32_to_rgba8(compose::render_thumbnail(document, side));
}

}  // namespace

format::SaveOptions bundle_previews(const doc::Document& document) {
    format::SaveOptions options;
    if (document.size.width <= 0 || document.size.height <= 0) return options;
    options.thumbnail = preview(document, kThumbnailSide);
    options.composite = preview(document, kCompositePreviewSide);
    return options;
}

}  // namespace lf::io
