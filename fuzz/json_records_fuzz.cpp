// JSON from outside: the record parser and every typed record read from the
// value (brush settings, character and paragraph styles); what reads is
// written again.

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/text_style.h"
#include "paint/brush_settings_json.h"
#include "records/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = lf::records::parse_json(text);
    if (!value) return 0;
    if (auto brush = lf::paint::brush_settings_from_value(*value)) {
        (void)lf::paint::brush_settings_to_json(*brush).dump();
    }
    if (auto style = lf::doc::CharStyle::deserialize(*value)) (void)style->serialize();
    if (auto style = lf::doc::ParagraphStyle::deserialize(*value)) (void)style->serialize();
    return 0;
}
