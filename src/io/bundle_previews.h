#pragma once
// The two previews a saved bundle carries, both rendered by one call: the
// thumbnail (longer side at most 256) and the composite preview (at most 1024).

#include "doc/document.h"
#include "format/bundle/save_options.h"

namespace lf::io {

inline constexpr std::uint32_t kThumbnailSide = 256;
inline constexpr std::uint32_t kCompositePreviewSide = 1024;

format::SaveOptions bundle_previews(const doc::Document& document);

}  // namespace lf::io
