// View › Proof Setup presets and the 32-bit preview options.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "view.proofSetup.workingCyanPlate", .title = "Working Cyan Plate", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.workingMagentaPlate", .title = "Working Magenta Plate", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.workingYellowPlate", .title = "Working Yellow Plate", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.workingBlackPlate", .title = "Working Black Plate", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.workingCmyPlate", .title = "Working CMY Plate", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.legacyMacintoshRgb", .title = "Legacy Macintosh RGB", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.colorBlindnessProtanopia", .title = "Color Blindness — Protanopia-type", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.proofSetup.colorBlindnessDeuteranopia", .title = "Color Blindness — Deuteranopia-type", .menu = "View › Proof Setup", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} (sets the proof and turns Proof Colors on))"},
    {.id = "view.thirtyTwoBitPreviewOptions", .title = "32-bit Preview Options…", .menu = "View", .precondition = "needs_32bit_document", .changes_document = false,
     .schema = R"({"method":"exposureGamma|highlightCompression"="exposureGamma","exposure":-20..20=0,"gamma":0.1..9.99=1})"},
};

}  // namespace

std::vector<CommandDescriptor> proof_commands() { return families::build(kRows, {.busy_exempt = true, .floating = FloatingRule::Keep}); }

}  // namespace lf::commands
