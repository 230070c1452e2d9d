#pragma once
// The JSON form of the preferences record: every member under its camel-case
// key, every section defaulted member by member, so a file written by another
// version or edited by hand reads with defaults for whatever it leaves out.
// A stored menu or toolbar record without `defaultsVersion` reads 0 (the
// default record holds 6), so the built-in defaults can be migrated.

#include "engine/preferences.h"
#include "records/record.h"

namespace lf::engine {

LF_RECORD_JSON(General, all_defaulted(), field(&Self::color_picker).key("colorPicker"), field(&Self::image_interpolation).key("imageInterpolation"), field(&Self::beep_when_done).key("beepWhenDone"), field(&Self::export_clipboard).key("exportClipboard"), field(&Self::resize_image_during_place).key("resizeImageDuringPlace"), field(&Self::always_create_smart_objects_when_placing).key("alwaysCreateSmartObjectsWhenPlacing"), field(&Self::zoom_with_scroll_wheel).key("zoomWithScrollWheel"), field(&Self::animated_zoom).key("animatedZoom"), field(&Self::zoom_resizes_windows).key("zoomResizesWindows"), field(&Self::use_legacy_free_transform).key("useLegacyFreeTransform"), field(&Self::auto_show_home_screen).key("autoShowHomeScreen"))
LF_RECORD_JSON(Interface, all_defaulted(), field(&Self::canvas_color).key("canvasColor"), field(&Self::canvas_custom_color).key("canvasCustomColor"), field(&Self::canvas_border).key("canvasBorder"), field(&Self::ui_scale).key("uiScale"), field(&Self::ui_font_size).key("uiFontSize"), field(&Self::show_channels_in_color).key("showChannelsInColor"), field(&Self::dynamic_color_sliders).key("dynamicColorSliders"), field(&Self::show_menu_colors).key("showMenuColors"), field(&Self::show_tooltips).key("showTooltips"), field(&Self::show_bounding_box_when_dragging_layer).key("showBoundingBoxWhenDraggingLayer"))
LF_RECORD_JSON(Workspace, all_defaulted(), field(&Self::auto_collapse_icon_panels).key("autoCollapseIconPanels"), field(&Self::auto_show_hidden_panels).key("autoShowHiddenPanels"), field(&Self::open_documents_as_tabs).key("openDocumentsAsTabs"), field(&Self::enable_floating_document_window_docking).key("enableFloatingDocumentWindowDocking"), field(&Self::large_tabs).key("largeTabs"), field(&Self::enable_narrow_options_bar).key("enableNarrowOptionsBar"), field(&Self::remember_workspace_changes).key("rememberWorkspaceChanges"))
LF_RECORD_JSON(Tools, all_defaulted(), field(&Self::show_tooltips).key("showTooltips"), field(&Self::use_shift_key_for_tool_switch).key("useShiftKeyForToolSwitch"), field(&Self::zoom_clicked_point_to_center).key("zoomClickedPointToCenter"), field(&Self::enable_flick_panning).key("enableFlickPanning"), field(&Self::vary_round_brush_hardness_on_hud).key("varyRoundBrushHardnessOnHud"), field(&Self::snap_vector_tools_and_transforms_to_pixel_grid).key("snapVectorToolsAndTransformsToPixelGrid"), field(&Self::show_transformation_values).key("showTransformationValues"), field(&Self::double_click_layer_mask_launches_select_and_mask).key("doubleClickLayerMaskLaunchesSelectAndMask"), field(&Self::right_click_with_painting_tools).key("rightClickWithPaintingTools"), field(&Self::use_tablet_pressure).key("useTabletPressure"))
LF_RECORD_JSON(HistoryLog, all_defaulted(), field(&Self::file_path).key("filePath"))
LF_RECORD_JSON(FileHandling, all_defaulted(), field(&Self::image_previews).key("imagePreviews"), field(&Self::lowercase_extension).key("lowercaseExtension"), field(&Self::save_in_background).key("saveInBackground"), field(&Self::autosave_minutes).key("autosaveMinutes"), field(&Self::recover_on_launch).key("recoverOnLaunch"), field(&Self::ignore_exif_profile_tag).key("ignoreExifProfileTag"), field(&Self::ask_before_saving_layered_tiff).key("askBeforeSavingLayeredTiff"), field(&Self::maximize_psd_compatibility).key("maximizePsdCompatibility"), field(&Self::recent_file_count).key("recentFileCount"), field(&Self::recent_files).key("recentFiles"))
LF_RECORD_JSON(Export, all_defaulted(), field(&Self::quick_export_format).key("quickExportFormat"), field(&Self::quick_export_location).key("quickExportLocation"), field(&Self::jpeg_quality).key("jpegQuality"), field(&Self::convert_to_srgb).key("convertToSrgb"))
LF_RECORD_JSON(Performance, all_defaulted(), field(&Self::memory_usage_mb).key("memoryUsageMb"), field(&Self::history_states).key("historyStates"), field(&Self::cache_levels).key("cacheLevels"), field(&Self::cache_tile_size).key("cacheTileSize"), field(&Self::use_gpu).key("useGpu"), field(&Self::rendering_mode).key("renderingMode"), field(&Self::gpu_backend).key("gpuBackend"), field(&Self::effect_cache_mb).key("effectCacheMb"), field(&Self::legacy_compositing).key("legacyCompositing"))
LF_RECORD_JSON(Cursors, all_defaulted(), field(&Self::show_crosshair_in_brush_tip).key("showCrosshairInBrushTip"), field(&Self::show_only_crosshair_while_painting).key("showOnlyCrosshairWhilePainting"), field(&Self::brush_preview_color).key("brushPreviewColor"))
LF_RECORD_JSON(TransparencyAndGamut, all_defaulted(), field(&Self::grid_size).key("gridSize"), field(&Self::grid_colors).key("gridColors"), field(&Self::custom_light).key("customLight"), field(&Self::custom_dark).key("customDark"), field(&Self::gamut_warning_color).key("gamutWarningColor"), field(&Self::gamut_warning_opacity).key("gamutWarningOpacity"))
LF_RECORD_JSON(UnitsAndRulers, all_defaulted(), field(&Self::type_units).key("typeUnits"), field(&Self::column_width).key("columnWidth"), field(&Self::print_resolution).key("printResolution"), field(&Self::screen_resolution).key("screenResolution"), field(&Self::point_size).key("pointSize"))
LF_RECORD_JSON(GuidesGridAndSlices, all_defaulted(), field(&Self::guide_color).key("guideColor"), field(&Self::guide_style).key("guideStyle"), field(&Self::smart_guide_color).key("smartGuideColor"), field(&Self::grid_color).key("gridColor"), field(&Self::grid_style).key("gridStyle"), field(&Self::gridline_every).key("gridlineEvery"), field(&Self::grid_unit).key("gridUnit"), field(&Self::slice_color).key("sliceColor"), field(&Self::show_slice_numbers).key("showSliceNumbers"))
LF_RECORD_JSON(PlugIns, all_defaulted(), field(&Self::use_additional_plugins_folder).key("useAdditionalPluginsFolder"), field(&Self::additional_plugins_folder).key("additionalPluginsFolder"), field(&Self::show_extension_panels).key("showExtensionPanels"), field(&Self::allow_scripts_to_connect).key("allowScriptsToConnect"), field(&Self::generator_enabled).key("generatorEnabled"))
LF_RECORD_JSON(TypePrefs, all_defaulted(), field(&Self::smart_quotes).key("smartQuotes"), field(&Self::missing_glyph_protection).key("missingGlyphProtection"), field(&Self::show_font_names_in_english).key("showFontNamesInEnglish"), field(&Self::use_esc_to_commit).key("useEscToCommit"), field(&Self::text_engine).key("textEngine"), field(&Self::font_preview).key("fontPreview"), field(&Self::fill_new_type_layers_with_placeholder).key("fillNewTypeLayersWithPlaceholder"), field(&Self::recent_fonts).key("recentFonts"))
LF_RECORD_JSON(EnhancedControls, all_defaulted(), field(&Self::scrubby_slider_acceleration).key("scrubbySliderAcceleration"), field(&Self::touch_gestures).key("touchGestures"), field(&Self::zoom_with_trackpad_pinch).key("zoomWithTrackpadPinch"), field(&Self::rotate_view_with_trackpad).key("rotateViewWithTrackpad"))
LF_RECORD_JSON(RawDefaults, all_defaulted(), field(&Self::color_space).key("colorSpace"), field(&Self::bit_depth).key("bitDepth"), field(&Self::sharpen_for).key("sharpenFor"), field(&Self::open_as_smart_object).key("openAsSmartObject"), field(&Self::apply_auto_tone).key("applyAutoTone"))
LF_RECORD_JSON(Integrations, all_defaulted(), field(&Self::allow_agent_control).key("allowAgentControl"), field(&Self::control_port).key("controlPort"))
LF_RECORD_JSON(ScratchDisks, all_defaulted())
LF_RECORD_JSON(ScratchDisk, all_defaulted())
LF_RECORD_JSON(MenuCustomization, all_defaulted(),
               field(&Self::defaults_version).key("defaultsVersion").defaulted_by([] { return std::uint32_t{0}; }))
LF_RECORD_JSON(ToolbarCustomization, all_defaulted(),
               field(&Self::defaults_version).key("defaultsVersion").defaulted_by([] { return std::uint32_t{0}; }))
LF_RECORD_JSON(ScriptBinding, all_defaulted())
LF_RECORD_JSON(ScriptEvents, all_defaulted())
LF_RECORD_JSON(Preferences, all_defaulted(), field(&Self::history_log).key("historyLog"),
               field(&Self::file_handling).key("fileHandling"), field(&Self::export_).key("export"),
               field(&Self::scratch_disks).key("scratchDisks"),
               field(&Self::transparency_and_gamut).key("transparencyAndGamut"),
               field(&Self::units_and_rulers).key("unitsAndRulers"),
               field(&Self::guides_grid_and_slices).key("guidesGridAndSlices"), field(&Self::plug_ins).key("plugIns"),
               field(&Self::enhanced_controls).key("enhancedControls"),
               field(&Self::raw_defaults).key("rawDefaults"), field(&Self::recent_opened).key("recentOpened"),
               field(&Self::user_dictionary).key("userDictionary"),
               field(&Self::workspace_locked).key("workspaceLocked"), field(&Self::panel_layout).key("panelLayout"),
               field(&Self::script_events).key("scriptEvents"),
               field(&Self::recent_new_documents).key("recentNewDocuments"))

}  // namespace lf::engine
