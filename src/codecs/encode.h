#pragma once
// The encode dispatcher: refuses what no writer takes, picks the writer's
// layout and hands the image over.

#include "codecs/encode_options.h"
#include "codecs/image_buf.h"

namespace lf::codecs {

CodecResult<Bytes> encode_image(const ImageBuf& image, ImageFormat format, const EncodeOptions& options = {});

}  // namespace lf::codecs
