// Gradient presets and the current gradient.

#include "commands/families.h"
#include "commands/shared_schemas.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

// The stop notation shared by three of the schema texts.
constexpr char kStops[] = R"("stops":[[t 0..1,"#rrggbb"|"foreground"|"background"],…],"transparency":[[t,opacity 0..100],…]?)";
constexpr auto kGradientPresetsSelectSchema = families::join(R"({"preset":name|)",
    kStops,
    R"(,"group":name?,"applyToLayer":bool=true (also recolours a selected Gradient Fill layer)} → {current,layer?}. The Gradient tool paints with it.)");
constexpr auto kGradientPresetsApplySchema = families::join(R"({"preset":name?=current|)",
    kStops,
    R"(,"angle":deg=90,"style":"linear|radial|angle|reflected|diamond"="linear","scale":10..150=100,"reverse":bool} → {layer})");
constexpr auto kGradientPresetsNewSchema = families::join(R"({"name":str="Custom","group":name?=first,)",
    kStops,
    R"( (default: the current gradient)})");

constexpr families::Row kRows[] = {
    {.id = "gradient.presets.list", .title = "Gradient Presets", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → {groups:[{name,presets:[{name,stops,transparency}]}],current})"},
    {.id = "gradient.presets.select", .title = "Select Gradient", .precondition = "always_available",
     .schema = kGradientPresetsSelectSchema.view()},
    {.id = "gradient.presets.apply", .title = "New Gradient Fill Layer from Preset", .precondition = "needs_document",
     .schema = kGradientPresetsApplySchema.view()},
    {.id = "gradient.presets.new", .title = "New Gradient Preset", .precondition = "always_available",
     .schema = kGradientPresetsNewSchema.view()},
    {.id = "gradient.presets.edit", .title = "Edit Gradient Presets", .precondition = "always_available",
     .schema = families::kGroupedPresetEditSchema},
    {.id = "gradient.presets.reset", .title = "Restore Default Gradients", .precondition = "always_available",
     .schema = R"({"append":bool=false})"},
};

}  // namespace

std::vector<CommandDescriptor> gradient_preset_commands() { return families::build(kRows, {.busy_exempt = true}); }

}  // namespace lf::commands
