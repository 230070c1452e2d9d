#pragma once
// JSON form of a video layer's source: "Blank", or {"File": {"path": ...}}.
// The path is stored text; reading opens nothing.
//
// Include this wherever a VideoSource is read or written.

#include "core/reflect.h"
#include "doc/layer.h"
#include "records/record.h"

namespace lf::doc {

LF_REFLECT(VideoBlank)
LF_REFLECT(VideoFile, path)
LF_JSON_ENUM(VideoSource, unit<VideoBlank>("Blank"), fields<VideoFile>("File"))

}  // namespace lf::doc
