// Channels: saved selections, Quick Mask, Apply Image and Calculations, alpha
// and spot channels, split and merge, listing, targeting and visibility.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "select.saveSelection", .title = "Save Selection…", .menu = "Select", .precondition = "needs_selection_for_save",
     .schema = R"({"name":str?,"channel":"new"|index|name="new","document":index?,"operation":"new|replace|add|subtract|intersect"="new"})"},
    {.id = "select.loadSelection", .title = "Load Selection…", .menu = "Select", .precondition = "needs_document",
     .schema = R"({"channel":index|name|"composite"|"red|green|blue|…"|"transparency"|"mask"|"vectorMask"|"quickMask"|"selection","layer":id?,"document":index?,"invert":bool=false,"operation":"new|add|subtract|intersect"="new"})"},
    {.id = "select.editInQuickMaskMode", .title = "Edit in Quick Mask Mode", .menu = "Select", .precondition = "needs_document", .shortcut = "Q",
     .schema = R"({"on":bool?=toggle})"},
    {.id = "image.applyImage", .title = "Apply Image…", .menu = "Image", .precondition = "needs_apply_image_target",
     .schema = R"({"source":{"document":index?,"layer":id|"merged"="merged","channel":"composite"|"red|…"|index|"selection"|"transparency"|"mask"="composite","invert":bool=false},"blending":"normal|multiply|screen|overlay|softLight|hardLight|colorDodge|colorBurn|darken|lighten|difference|exclusion|linearBurn|linearDodge|add|subtract|…"="multiply","opacity":0..100=100,"scale":1..2=1,"offset":-255..255=0,"preserveTransparency":bool=false,"mask":{"document","layer","channel","invert"}?,"sourceChannel|sourceDocument|sourceLayer|sourceInvert|maskChannel|…":flat form of source/mask?})", .traits = {.takes_target = true}},
    {.id = "image.calculations", .title = "Calculations…", .menu = "Image", .precondition = "needs_document",
     .schema = R"({"source1":{"document","layer","channel","invert"},"source2":{…},"blending":"multiply|…"="multiply","opacity":0..100=100,"scale":1..2=1,"offset":-255..255=0,"mask":{…}?,"result":"newChannel|newDocument|selection"="newChannel","name":str?})"},
    {.id = "channel.new", .title = "New Channel…", .precondition = "needs_document",
     .schema = R"({"name":str?,"fill":"black|white|selection"="black","color":"#rrggbb"="#ff0000","opacity":0..100=50,"indicates":"masked|selected"="masked"})"},
    {.id = "channel.newSpot", .title = "New Spot Channel…", .precondition = "needs_document",
     .schema = R"({"name":str?,"color":"#rrggbb"="#ff0000","solidity":0..100=0,"fromSelection":bool=true})"},
    {.id = "channel.duplicate", .title = "Duplicate Channel…", .precondition = "needs_document",
     .schema = R"({"channel":index|name|"red|…"|"composite"|"quickMask","name":str?,"document":index|"new"?=active,"invert":bool=false})"},
    {.id = "channel.delete", .title = "Delete Channel", .precondition = "needs_alpha_channel",
     .schema = R"({"channel":index|name?=targeted})"},
    {.id = "channel.rename", .title = "Rename Channel", .precondition = "needs_alpha_channel",
     .schema = R"({"channel":index|name,"name":str})"},
    {.id = "channel.move", .title = "Reorder Channel", .precondition = "needs_alpha_channel",
     .schema = R"({"channel":index|name,"to":index})"},
    {.id = "channel.target", .title = "Target Channel", .precondition = "needs_document",
     .schema = R"({"channel":"composite"|"red|green|blue|…"|index|name="composite"})"},
    {.id = "channel.setVisible", .title = "Channel Visibility", .precondition = "needs_document",
     .schema = R"({"channel":"composite"|"red|…"|index|name|"quickMask","visible":bool?=toggle})"},
    {.id = "channel.options", .title = "Channel Options…", .precondition = "needs_document",
     .schema = R"({"channel":index|name|"quickMask","name":str?,"indicates":"masked|selected|spot"?,"color":"#rrggbb"?,"opacity":0..100?,"solidity":0..100?})"},
    {.id = "channel.mergeSpot", .title = "Merge Spot Channel", .precondition = "needs_spot_channel",
     .schema = R"({"channel":index|name?=targeted or first spot})"},
    {.id = "channel.split", .title = "Split Channels", .precondition = "needs_channels_to_split",
     .schema = R"({"closeOriginal":bool=true})"},
    {.id = "channel.merge", .title = "Merge Channels…", .precondition = "needs_merge_sources",
     .schema = R"({"mode":"rgb|cmyk|lab"="rgb","documents":[index,…]?=open grayscale docs of the active size,"name":str?})"},
    {.id = "channel.list", .title = "Channels", .precondition = "needs_document", .changes_document = false,
     .schema = R"({})"},
    {.id = "channel.target.composite", .title = "Target Composite Channel", .precondition = "needs_document", .shortcut = "Cmd+2",
     .schema = R"({})"},
    {.id = "channel.target.slot3", .title = "Target Channel 3", .precondition = "needs_channel_slot", .shortcut = "Cmd+3",
     .schema = R"({})"},
    {.id = "channel.target.slot4", .title = "Target Channel 4", .precondition = "needs_channel_slot", .shortcut = "Cmd+4",
     .schema = R"({})"},
    {.id = "channel.target.slot5", .title = "Target Channel 5", .precondition = "needs_channel_slot", .shortcut = "Cmd+5",
     .schema = R"({})"},
    {.id = "channel.target.slot6", .title = "Target Channel 6", .precondition = "needs_channel_slot", .shortcut = "Cmd+6",
     .schema = R"({})"},
    {.id = "channel.target.slot7", .title = "Target Channel 7", .precondition = "needs_channel_slot", .shortcut = "Cmd+7",
     .schema = R"({})"},
    {.id = "channel.target.slot8", .title = "Target Channel 8", .precondition = "needs_channel_slot", .shortcut = "Cmd+8",
     .schema = R"({})"},
    {.id = "channel.target.slot9", .title = "Target Channel 9", .precondition = "needs_channel_slot", .shortcut = "Cmd+9",
     .schema = R"({})"},
};

}  // namespace

std::vector<CommandDescriptor> channel_commands() { return families::build(kRows); }

}  // namespace lf::commands
