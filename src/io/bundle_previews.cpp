#include "io/bundle_previews.h"

#include "compose/composite.h"

namespace lf::io {

namespace {

format::PreviewImage preview(const doc::Document& document, std::uint32_t side) {
    auto image = compose::rgba_f32_to_rgba8(compose::render_thumbnail(document, side));
    return format::PreviewImage{std::move(image.bytes), image.width, image.height};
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
