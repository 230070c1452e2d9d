// Every value record lists all of its fields for the descriptive text (which
// keys the compositor's caches): the number of fields the record can be
// brace-initialised with must equal the number LF_REFLECT names.

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <utility>

#include "core/describe.h"
#include "doc/document.h"

namespace lf::doc {
namespace {

// Converts to any member type; only ever named in unevaluated requirements.
struct AnyField {
    template <class T>
    operator T&() const&& {
        throw std::logic_error("AnyField is never converted at run time");
    }
};

template <class T, std::size_t... I>
constexpr bool brace_initialisable(std::index_sequence<I...>) {
    return requires { T{(void(I), AnyField{})...}; };
}

// The number of aggregate members of T.
template <class T, std::size_t N = 0>
constexpr std::size_t member_count() {
    if constexpr (N > 64) return N;
    else if constexpr (!brace_initialisable<T>(std::make_index_sequence<N + 1>{})) return N;
    else return member_count<T, N + 1>();
}

template <class... T>
constexpr bool all_fields_reflected() {
    return ((member_count<T>() == core::field_count<T>()) && ...);
}

static_assert(all_fields_reflected<ColorStop, OpacityStop, Gradient, SolidFill, GradientFill, PatternFill>());
static_assert(all_fields_reflected<Knot, Subpath, PathBounds, Path, VectorMask, LiveRect, LiveEllipse, LivePolygon,
                                   LiveLine, ShapeStroke>());
static_assert(all_fields_reflected<LevelsChannel, CurvePoint, HueRange, BrightnessContrast, Levels, Curves, Exposure,
                                   Vibrance, HueSaturation, ColorBalance, BlackWhite, PhotoFilter, ChannelMixer,
                                   ColorLookup, Invert, Posterize, Threshold, GradientMapStop, InkStop, GradientMap,
                                   SelectiveColor, Unsupported>());
static_assert(all_fields_reflected<FxCommon, LinearContour, CustomContour, PatternPaint, Shadow, Glow, StrokeFx, Satin,
                                   BevelContour, BevelTexture, Bevel, DropShadow, InnerShadow, OuterGlow, InnerGlow,
                                   Stroke, ColorOverlay, GradientOverlay, PatternOverlay, BevelEmboss, Effects>());
static_assert(all_fields_reflected<BackgroundWhite, BackgroundCustom, Artboard, DuotoneInk, Duotone, BlendRange,
                                   BlendIfEntry, BlendIf, MeasurementScale, CountGroup, Ruler, Measurement>());
static_assert(all_fields_reflected<FontFeature, FontVariation, CharStyle, ParagraphStyle, TextRun, ParagraphRun,
                                   BoxText, TextWarp, TextPath, ParagraphStyleDef, CharacterStyleDef, TextStyles>());
static_assert(all_fields_reflected<Locks, PsdBlock, SmartFilter, Guides, PsdResource, PsdGlobalBlock,
                                   DocumentMetadata, GlobalLight, NamedPath, ClippingPath, ColorTable, Timeline, Note,
                                   VarPixelReplacement, VariableDef, VisibilityValue, TextValue, PixelsValue,
                                   DataValue, DataSet, Variables, CompAppearance, CompState, LayerComp,
                                   SliceBackground, Slice, ResolvedSlice, Slices>());

TEST(Reflect, TheCounterSeesAMissingField) {
    struct Three {
        int a = 0;
        float b = 0;
        std::vector<int> c;
    };
    static_assert(member_count<Three>() == 3);
    static_assert(member_count<CharStyle>() == 26);
    // The descriptive text of a record names its type and every field.
    const std::string text = core::describe(Timeline{});
    EXPECT_EQ(text, "Timeline { fps: 30, duration: 30, current: 0, work_start: 0, work_end: 30 }");
}

}  // namespace
}  // namespace lf::doc
