#pragma once
// Run operations of the document and session commands, the new document
// command and the jobs commands.

#include "doc/document.h"
#include "engine/command.h"
#include "commands/engine_names.h"

namespace lf::commands {

CommandResult run_file_new(Engine& engine, const Json& params);
CommandResult run_file_close(Engine& engine, const Json& params);
CommandResult run_edit_undo(Engine& engine, const Json& params);
CommandResult run_edit_redo(Engine& engine, const Json& params);
CommandResult run_session_inspect(Engine& engine, const Json& params);
CommandResult run_document_inspect(Engine& engine, const Json& params);
CommandResult run_document_activate(Engine& engine, const Json& params);
CommandResult run_document_move(Engine& engine, const Json& params);
CommandResult run_command_list(Engine& engine, const Json& params);
CommandResult run_document_pixel(Engine& engine, const Json& params);
CommandResult run_jobs_list(Engine& engine, const Json& params);
CommandResult run_jobs_cancel(Engine& engine, const Json& params);
CommandResult run_symmetry_disable(Engine& engine, const Json& params);

// A document as file.new makes it: an empty document plus a pixel layer
// "Background" whose every pixel is `rgba` (sRGB, straight alpha), with its
// transparency and position locks set. The layer costs no pixel memory: the
// colour is the surface's default pixel.
doc::Document new_document_with_background(std::string name, std::int32_t width, std::int32_t height,
                                           color::ColorMode mode, color::SampleType depth,
                                           const std::array<float, 4>& rgba);
// The pixel format of new raster content in a document of `mode` and `depth`:
// Bitmap and Duotone work in Grayscale, Indexed and Multichannel in RGB; always with alpha.
color::PixelFormat layer_pixel_format(color::ColorMode mode, color::SampleType depth);

}  // namespace lf::commands
