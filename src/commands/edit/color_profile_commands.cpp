// Colour management: profile assignment and conversion, colour settings, the
// embedded-profile answer, profile info, proof setup and the two View switches.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "edit.assignProfile", .title = "Assign Profile…", .menu = "Edit", .precondition = "needs_document",
     .schema = R"({"profile":"working|srgb|display-p3|adobe-rgb-compat|prophoto-compat|linear-srgb|rec2020|gray-gamma-2.2|sgray|lab-d50|coated-cmyk|none" (or a path to an .icc file)})"},
    {.id = "edit.convertToProfile", .title = "Convert to Profile…", .menu = "Edit", .precondition = "needs_document",
     .schema = R"({"profile":"srgb|display-p3|adobe-rgb-compat|prophoto-compat|linear-srgb|rec2020|gray-gamma-2.2|sgray|lab-d50|coated-cmyk|working" (or a path to an .icc file),"intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true})"},
    {.id = "edit.colorSettings", .title = "Color Settings…", .menu = "Edit", .precondition = "always_available", .shortcut = "Cmd+Shift+K",
     .schema = R"({"workingRgb":"srgb|display-p3|adobe-rgb-compat|prophoto-compat|linear-srgb|rec2020","workingCmyk":"coated-cmyk","workingGray":"sgray|gray-gamma-2.2","policyRgb":"preserve|convert|off","policyCmyk":"preserve|convert|off","policyGray":"preserve|convert|off","askOnMismatch":bool=true,"askOnPaste":bool=true,"askOnMissing":bool=false,"intent":"relative|perceptual|saturation|absolute","blendTextGamma":1.0..2.2|bool=1.45,"bpc":bool=true,"dither":bool=true,"monitorProfile":"auto|srgb|display-p3|adobe-rgb-compat|prophoto-compat|rec2020","reset":bool=false} (working spaces and the monitor profile also accept .icc paths; monitor `auto` = the main display's profile when the platform provides it, else sRGB; the reply's `monitorStatus` says which profile is in use and why: source auto|manual|fallback, reason))", .traits = {.busy_exempt = true}},
    {.id = "color.profileMismatch", .title = "Embedded Profile Mismatch", .precondition = "needs_document",
     .schema = R"({"action":"preserve|convert|discard|assignWorking"})"},
    {.id = "edit.profileInfo", .title = "Profile Info", .precondition = "always_available", .changes_document = false,
     .schema = R"({"profile":"<builtin id>|document|/path/to/profile.icc"=document})"},
    {.id = "view.proofSetup", .title = "Proof Setup…", .precondition = "needs_document", .changes_document = false,
     .schema = R"({"profile":"working-cmyk|srgb|display-p3|adobe-rgb-compat|prophoto-compat|linear-srgb|rec2020|gray-gamma-2.2|sgray|lab-d50|coated-cmyk" (or a path to an .icc file)="working-cmyk","intent":"perceptual|relative|saturation|absolute"="relative","bpc":bool=true,"simulatePaper":bool=false})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "view.proofColors", .title = "Proof Colors", .menu = "View", .precondition = "needs_document", .shortcut = "Cmd+Y", .changes_document = false,
     .schema = R"({"on":bool=toggle})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
    {.id = "view.gamutWarning", .title = "Gamut Warning", .menu = "View", .precondition = "needs_document", .shortcut = "Cmd+Shift+Y", .changes_document = false,
     .schema = R"({"on":bool=toggle,"threshold":deltaE=4,"profile":"<proof profile override>"})", .traits = {.busy_exempt = true, .floating = FloatingRule::Keep}},
};

}  // namespace

std::vector<CommandDescriptor> color_profile_commands() { return families::build(kRows); }

}  // namespace lf::commands
