#pragma once
// The preferences record: every user setting of the editor, one section record
// per page of the preferences dialog, plus the shortcut overrides, menu and
// toolbar customisation, remembered lists and the interface's stored values.
// Choices are enumerations written by name; `renderingMode` is empty until
// the user picks one. The JSON form is declared in engine/preferences_json.h.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/reflect.h"
#include "engine/defaults.h"
#include "records/record.h"

namespace lf::engine {

enum class ColorPicker : std::uint8_t { Adobe, System };
LF_JSON_ENUM_NAMES(ColorPicker, "adobe", "system")
enum class ImageInterpolation : std::uint8_t { BicubicAutomatic, NearestNeighbor, Bilinear, Bicubic, BicubicSmoother, BicubicSharper, PreserveDetails };
LF_JSON_ENUM_NAMES(ImageInterpolation, "bicubicAutomatic", "nearestNeighbor", "bilinear", "bicubic", "bicubicSmoother", "bicubicSharper", "preserveDetails")
enum class Theme : std::uint8_t { Kivalo, Midnight, Anthracite, Slate, Pearl, Aubergine, Ocean };
LF_JSON_ENUM_NAMES(Theme, "kivalo", "midnight", "anthracite", "slate", "pearl", "aubergine", "ocean")
enum class CanvasColor : std::uint8_t { Default, Black, DarkGray, MediumGray, LightGray, Custom };
LF_JSON_ENUM_NAMES(CanvasColor, "default", "black", "darkGray", "mediumGray", "lightGray", "custom")
enum class CanvasBorder : std::uint8_t { DropShadow, Line, None };
LF_JSON_ENUM_NAMES(CanvasBorder, "dropShadow", "line", "none")
enum class UiScale : std::uint8_t { Auto, V75, V100, V125, V150, V175, V200, V250, V300 };
LF_JSON_ENUM_NAMES(UiScale, "auto", "75", "100", "125", "150", "175", "200", "250", "300")
enum class UiFontSize : std::uint8_t { Tiny, Small, Medium, Large, ExtraLarge };
LF_JSON_ENUM_NAMES(UiFontSize, "tiny", "small", "medium", "large", "extraLarge")
enum class RightClickWithPaintingTools : std::uint8_t { BrushPicker, Erase };
LF_JSON_ENUM_NAMES(RightClickWithPaintingTools, "brushPicker", "erase")
enum class HistoryLogDestination : std::uint8_t { Metadata, TextFile, Both };
LF_JSON_ENUM_NAMES(HistoryLogDestination, "metadata", "textFile", "both")
enum class HistoryLogDetail : std::uint8_t { SessionsOnly, Concise, Detailed };
LF_JSON_ENUM_NAMES(HistoryLogDetail, "sessionsOnly", "concise", "detailed")
enum class AskChoice : std::uint8_t { Always, Never, Ask };
LF_JSON_ENUM_NAMES(AskChoice, "always", "never", "ask")
enum class QuickExportFormat : std::uint8_t { Png, Jpg, Gif, Webp };
LF_JSON_ENUM_NAMES(QuickExportFormat, "png", "jpg", "gif", "webp")
enum class QuickExportLocation : std::uint8_t { Ask, SameFolder };
LF_JSON_ENUM_NAMES(QuickExportLocation, "ask", "sameFolder")
enum class ExportMetadata : std::uint8_t { None, Copyright, All };
LF_JSON_ENUM_NAMES(ExportMetadata, "none", "copyright", "all")
enum class RenderingMode : std::uint8_t { Auto, Gpu, Cpu };
LF_JSON_ENUM_NAMES(RenderingMode, "auto", "gpu", "cpu")
enum class GpuBackend : std::uint8_t { Auto, Vulkan, Dx12, Metal, Gl, Cpu };
LF_JSON_ENUM_NAMES(GpuBackend, "auto", "vulkan", "dx12", "metal", "gl", "cpu")
enum class PaintingCursor : std::uint8_t { Standard, Precise, NormalTip, FullSizeTip };
LF_JSON_ENUM_NAMES(PaintingCursor, "standard", "precise", "normalTip", "fullSizeTip")
enum class OtherCursor : std::uint8_t { Standard, Precise };
LF_JSON_ENUM_NAMES(OtherCursor, "standard", "precise")
enum class TransparencyGridSize : std::uint8_t { None, Small, Medium, Large };
LF_JSON_ENUM_NAMES(TransparencyGridSize, "none", "small", "medium", "large")
enum class TransparencyGridColors : std::uint8_t { Light, Medium, Dark, Red, Orange, Green, Blue, Purple, Custom };
LF_JSON_ENUM_NAMES(TransparencyGridColors, "light", "medium", "dark", "red", "orange", "green", "blue", "purple", "custom")
enum class RulerUnit : std::uint8_t { Pixels, Inches, Cm, Mm, Points, Picas, Percent };
LF_JSON_ENUM_NAMES(RulerUnit, "pixels", "inches", "cm", "mm", "points", "picas", "percent")
enum class TypeUnit : std::uint8_t { Points, Pixels, Mm };
LF_JSON_ENUM_NAMES(TypeUnit, "points", "pixels", "mm")
enum class PointSize : std::uint8_t { PostScript, Traditional };
LF_JSON_ENUM_NAMES(PointSize, "postScript", "traditional")
enum class LineStyle : std::uint8_t { Lines, DashedLines, Dots };
LF_JSON_ENUM_NAMES(LineStyle, "lines", "dashedLines", "dots")
enum class TextEngine : std::uint8_t { Modern, EastAsian, WorldReady };
LF_JSON_ENUM_NAMES(TextEngine, "modern", "eastAsian", "worldReady")
enum class FontPreview : std::uint8_t { Off, Small, Medium, Large, ExtraLarge, Huge };
LF_JSON_ENUM_NAMES(FontPreview, "off", "small", "medium", "large", "extraLarge", "huge")
enum class RawColorSpace : std::uint8_t { Srgb, AdobeRgb, ProPhoto, DisplayP3 };
LF_JSON_ENUM_NAMES(RawColorSpace, "srgb", "adobeRgb", "proPhoto", "displayP3")
enum class RawBitDepth : std::uint8_t { V8, V16 };
LF_JSON_ENUM_NAMES(RawBitDepth, "8", "16")
enum class SharpenFor : std::uint8_t { None, Screen, Glossy, Matte };
LF_JSON_ENUM_NAMES(SharpenFor, "none", "screen", "glossy", "matte")

struct General {
    ColorPicker color_picker = ColorPicker::Adobe;
    ImageInterpolation image_interpolation = ImageInterpolation::BicubicAutomatic;
    bool beep_when_done = false;
    bool export_clipboard = true;
    bool resize_image_during_place = true;
    bool always_create_smart_objects_when_placing = true;
    bool zoom_with_scroll_wheel = false;
    bool animated_zoom = true;
    bool zoom_resizes_windows = false;
    bool use_legacy_free_transform = false;
    bool auto_show_home_screen = true;
    bool operator==(const General&) const = default;
};
LF_REFLECT(General, color_picker, image_interpolation, beep_when_done, export_clipboard, resize_image_during_place, always_create_smart_objects_when_placing, zoom_with_scroll_wheel, animated_zoom, zoom_resizes_windows, use_legacy_free_transform, auto_show_home_screen)

struct Interface {
    Theme theme = Theme::Kivalo;
    CanvasColor canvas_color = CanvasColor::Default;
    std::string canvas_custom_color = "#282828";
    CanvasBorder canvas_border = CanvasBorder::DropShadow;
    UiScale ui_scale = UiScale::Auto;
    std::string language = "zh-cn";
    UiFontSize ui_font_size = UiFontSize::Small;
    bool show_channels_in_color = false;
    bool dynamic_color_sliders = true;
    bool show_menu_colors = true;
    bool show_tooltips = true;
    bool show_bounding_box_when_dragging_layer = false;
    bool operator==(const Interface&) const = default;
};
LF_REFLECT(Interface, theme, canvas_color, canvas_custom_color, canvas_border, ui_scale, language, ui_font_size, show_channels_in_color, dynamic_color_sliders, show_menu_colors, show_tooltips, show_bounding_box_when_dragging_layer)

struct Workspace {
    bool auto_collapse_icon_panels = false;
    bool auto_show_hidden_panels = true;
    bool open_documents_as_tabs = true;
    bool enable_floating_document_window_docking = true;
    bool large_tabs = false;
    bool enable_narrow_options_bar = false;
    bool remember_workspace_changes = true;
    bool operator==(const Workspace&) const = default;
};
LF_REFLECT(Workspace, auto_collapse_icon_panels, auto_show_hidden_panels, open_documents_as_tabs, enable_floating_document_window_docking, large_tabs, enable_narrow_options_bar, remember_workspace_changes)

struct Tools {
    bool show_tooltips = true;
    bool use_shift_key_for_tool_switch = false;
    bool zoom_clicked_point_to_center = false;
    bool enable_flick_panning = true;
    bool vary_round_brush_hardness_on_hud = true;
    bool snap_vector_tools_and_transforms_to_pixel_grid = true;
    bool show_transformation_values = true;
    bool overscroll = true;
    bool double_click_layer_mask_launches_select_and_mask = true;
    RightClickWithPaintingTools right_click_with_painting_tools = RightClickWithPaintingTools::BrushPicker;
    bool use_tablet_pressure = true;
    bool operator==(const Tools&) const = default;
};
LF_REFLECT(Tools, show_tooltips, use_shift_key_for_tool_switch, zoom_clicked_point_to_center, enable_flick_panning, vary_round_brush_hardness_on_hud, snap_vector_tools_and_transforms_to_pixel_grid, show_transformation_values, overscroll, double_click_layer_mask_launches_select_and_mask, right_click_with_painting_tools, use_tablet_pressure)

struct HistoryLog {
    bool enabled = false;
    HistoryLogDestination destination = HistoryLogDestination::Metadata;
    std::string file_path = "";
    HistoryLogDetail detail = HistoryLogDetail::Concise;
    bool operator==(const HistoryLog&) const = default;
};
LF_REFLECT(HistoryLog, enabled, destination, file_path, detail)

struct FileHandling {
    AskChoice image_previews = AskChoice::Always;
    bool lowercase_extension = true;
    bool save_in_background = true;
    bool autosave = true;
    std::uint32_t autosave_minutes = 10;
    bool recover_on_launch = true;
    bool ignore_exif_profile_tag = false;
    bool ask_before_saving_layered_tiff = true;
    AskChoice maximize_psd_compatibility = AskChoice::Always;
    std::uint32_t recent_file_count = 20;
    std::vector<std::string> recent_files{};
    bool operator==(const FileHandling&) const = default;
};
LF_REFLECT(FileHandling, image_previews, lowercase_extension, save_in_background, autosave, autosave_minutes, recover_on_launch, ignore_exif_profile_tag, ask_before_saving_layered_tiff, maximize_psd_compatibility, recent_file_count, recent_files)

struct Export {
    QuickExportFormat quick_export_format = QuickExportFormat::Png;
    QuickExportLocation quick_export_location = QuickExportLocation::Ask;
    std::uint32_t jpeg_quality = 85;
    ExportMetadata metadata = ExportMetadata::Copyright;
    bool convert_to_srgb = true;
    bool operator==(const Export&) const = default;
};
LF_REFLECT(Export, quick_export_format, quick_export_location, jpeg_quality, metadata, convert_to_srgb)

struct Performance {
    // memoryUsageMb: history memory budget per document, in MiB; historyStates:
    // undo states kept per document.
    std::uint32_t memory_usage_mb = 8192;
    std::uint32_t history_states = 50;
    std::uint32_t cache_levels = 4;
    std::uint32_t cache_tile_size = 8192;
    bool use_gpu = true;
    std::optional<RenderingMode> rendering_mode = std::nullopt;
    GpuBackend gpu_backend = GpuBackend::Auto;
    std::uint32_t effect_cache_mb = 768;
    bool legacy_compositing = false;
    bool operator==(const Performance&) const = default;
};
LF_REFLECT(Performance, memory_usage_mb, history_states, cache_levels, cache_tile_size, use_gpu, rendering_mode, gpu_backend, effect_cache_mb, legacy_compositing)

struct Cursors {
    PaintingCursor painting = PaintingCursor::NormalTip;
    bool show_crosshair_in_brush_tip = false;
    bool show_only_crosshair_while_painting = false;
    OtherCursor other = OtherCursor::Standard;
    std::string brush_preview_color = "#ff0000";
    bool operator==(const Cursors&) const = default;
};
LF_REFLECT(Cursors, painting, show_crosshair_in_brush_tip, show_only_crosshair_while_painting, other, brush_preview_color)

struct TransparencyAndGamut {
    TransparencyGridSize grid_size = TransparencyGridSize::Medium;
    TransparencyGridColors grid_colors = TransparencyGridColors::Light;
    std::string custom_light = "#ffffff";
    std::string custom_dark = "#cccccc";
    std::string gamut_warning_color = "#808080";
    std::uint32_t gamut_warning_opacity = 100;
    bool operator==(const TransparencyAndGamut&) const = default;
};
LF_REFLECT(TransparencyAndGamut, grid_size, grid_colors, custom_light, custom_dark, gamut_warning_color, gamut_warning_opacity)

struct UnitsAndRulers {
    RulerUnit rulers = RulerUnit::Pixels;
    TypeUnit type_units = TypeUnit::Points;
    double column_width = 180.0;
    double gutter = 12.0;
    double print_resolution = 300.0;
    double screen_resolution = 72.0;
    PointSize point_size = PointSize::PostScript;
    bool operator==(const UnitsAndRulers&) const = default;
};
LF_REFLECT(UnitsAndRulers, rulers, type_units, column_width, gutter, print_resolution, screen_resolution, point_size)

struct GuidesGridAndSlices {
    std::string guide_color = "#4affff";
    LineStyle guide_style = LineStyle::Lines;
    std::string smart_guide_color = "#ff00ff";
    std::string grid_color = "#8c8c8c";
    LineStyle grid_style = LineStyle::Lines;
    double gridline_every = 1.0;
    RulerUnit grid_unit = RulerUnit::Inches;
    std::uint32_t subdivisions = 4;
    std::string slice_color = "#38b5ff";
    bool show_slice_numbers = true;
    bool operator==(const GuidesGridAndSlices&) const = default;
};
LF_REFLECT(GuidesGridAndSlices, guide_color, guide_style, smart_guide_color, grid_color, grid_style, gridline_every, grid_unit, subdivisions, slice_color, show_slice_numbers)

struct PlugIns {
    bool use_additional_plugins_folder = false;
    std::string additional_plugins_folder = "";
    bool show_extension_panels = true;
    bool allow_scripts_to_connect = false;
    bool generator_enabled = false;
    bool operator==(const PlugIns&) const = default;
};
LF_REFLECT(PlugIns, use_additional_plugins_folder, additional_plugins_folder, show_extension_panels, allow_scripts_to_connect, generator_enabled)

struct TypePrefs {
    bool smart_quotes = true;
    bool missing_glyph_protection = true;
    bool show_font_names_in_english = true;
    bool use_esc_to_commit = true;
    TextEngine text_engine = TextEngine::WorldReady;
    FontPreview font_preview = FontPreview::Medium;
    bool fill_new_type_layers_with_placeholder = true;
    std::uint32_t recent_fonts = 10;
    bool operator==(const TypePrefs&) const = default;
};
LF_REFLECT(TypePrefs, smart_quotes, missing_glyph_protection, show_font_names_in_english, use_esc_to_commit, text_engine, font_preview, fill_new_type_layers_with_placeholder, recent_fonts)

struct EnhancedControls {
    bool scrubby_slider_acceleration = true;
    bool touch_gestures = true;
    bool zoom_with_trackpad_pinch = true;
    bool rotate_view_with_trackpad = false;
    bool operator==(const EnhancedControls&) const = default;
};
LF_REFLECT(EnhancedControls, scrubby_slider_acceleration, touch_gestures, zoom_with_trackpad_pinch, rotate_view_with_trackpad)

struct RawDefaults {
    RawColorSpace color_space = RawColorSpace::AdobeRgb;
    RawBitDepth bit_depth = RawBitDepth::V16;
    double resolution = 300.0;
    SharpenFor sharpen_for = SharpenFor::None;
    bool open_as_smart_object = false;
    bool apply_auto_tone = false;
    bool operator==(const RawDefaults&) const = default;
};
LF_REFLECT(RawDefaults, color_space, bit_depth, resolution, sharpen_for, open_as_smart_object, apply_auto_tone)

struct Integrations {
    bool allow_agent_control = true;
    std::uint32_t control_port = 0;
    bool operator==(const Integrations&) const = default;
};
LF_REFLECT(Integrations, allow_agent_control, control_port)

LF_REFLECT(ScratchDisk, path, enabled)

struct ScratchDisks {
    std::vector<ScratchDisk> disks = default_scratch_disks();
    bool operator==(const ScratchDisks&) const = default;
};
LF_REFLECT(ScratchDisks, disks)

// The command ids hidden from the menus until the user shows them.
const std::vector<std::string>& default_hidden_menu_commands();
std::vector<std::string> default_hidden_tools();

struct MenuCustomization {
    std::vector<std::string> hidden = default_hidden_menu_commands();
    std::uint32_t defaults_version = 6;
    std::map<std::string, std::string> colors;
    bool operator==(const MenuCustomization&) const = default;
};
LF_REFLECT(MenuCustomization, hidden, defaults_version, colors)

struct ToolbarCustomization {
    std::vector<std::string> hidden = default_hidden_tools();
    std::uint32_t defaults_version = 6;
    std::vector<std::string> order;
    bool operator==(const ToolbarCustomization&) const = default;
};
LF_REFLECT(ToolbarCustomization, hidden, defaults_version, order)

// An application event bound to action steps or a script file.
struct ScriptBinding {
    std::string event;
    std::optional<std::string> script;
    std::optional<nlohmann::json> steps;
    std::string name;
    bool operator==(const ScriptBinding&) const = default;
};
LF_REFLECT(ScriptBinding, event, script, steps, name)

struct ScriptEvents {
    bool enabled = false;
    std::vector<ScriptBinding> bindings;
    bool operator==(const ScriptEvents&) const = default;
};
LF_REFLECT(ScriptEvents, enabled, bindings)

struct Preferences {
    General general;
    Interface interface;
    Workspace workspace;
    Tools tools;
    HistoryLog history_log;
    FileHandling file_handling;
    Export export_;
    Performance performance;
    ScratchDisks scratch_disks;
    Cursors cursors;
    TransparencyAndGamut transparency_and_gamut;
    UnitsAndRulers units_and_rulers;
    GuidesGridAndSlices guides_grid_and_slices;
    PlugIns plug_ins;
    TypePrefs type;
    EnhancedControls enhanced_controls;
    RawDefaults raw_defaults;
    Integrations integrations;
    // Command id → shortcut text; an empty text removes the command's shortcut.
    std::map<std::string, std::string> shortcuts;
    std::map<std::string, std::uint64_t> recent_opened;
    MenuCustomization menus;
    ToolbarCustomization toolbar;
    std::vector<std::string> user_dictionary;
    // The interface's own values, kept unchanged.
    std::map<std::string, nlohmann::json> workspaces;
    bool workspace_locked = false;
    nlohmann::json panel_layout;
    std::map<std::string, nlohmann::json> dialogs;
    ScriptEvents script_events;
    std::vector<nlohmann::json> recent_new_documents;

    bool operator==(const Preferences&) const = default;

    // The state limit of a document history: historyStates, at least 1.
    std::size_t history_state_limit() const { return performance.history_states == 0 ? 1 : performance.history_states; }
    // The history memory budget in bytes.
    std::uint64_t history_memory_budget() const {
        return std::uint64_t{performance.memory_usage_mb} * 1024u * 1024u;
    }
};
LF_REFLECT(Preferences, general, interface, workspace, tools, history_log, file_handling, export_, performance,
           scratch_disks, cursors, transparency_and_gamut, units_and_rulers, guides_grid_and_slices, plug_ins, type,
           enhanced_controls, raw_defaults, integrations, shortcuts, recent_opened, menus, toolbar, user_dictionary,
           workspaces, workspace_locked, panel_layout, dialogs, script_events, recent_new_documents)

// Reads a preferences tree: an object by key (unknown keys skipped, absent
// members defaulted), an array by member position; the first failure's text.
std::expected<Preferences, std::string> preferences_from_json_value(const nlohmann::json& value);
// The preferences tree: every member under its key, choices by name.
nlohmann::json preferences_to_json(const Preferences& prefs);

}  // namespace lf::engine
