// Image › Analysis: measurement scale, data points, ruler, count and the
// Measurement Log.

#include "commands/families.h"
#include "commands/table.h"

namespace lf::commands {
namespace {

constexpr families::Row kRows[] = {
    {.id = "image.analysis.setMeasurementScale", .title = "Set Measurement Scale…", .menu = "Image › Analysis", .precondition = "needs_document",
     .schema = R"({"preset":"default|custom"="custom","pixelLength":px,"logicalLength":number,"units":str (e.g. "mm")} (no params: read the scale))"},
    {.id = "image.analysis.selectDataPoints", .title = "Select Data Points…", .menu = "Image › Analysis", .precondition = "always_available",
     .schema = R"({"selection":[keys]|{key:bool}?,"ruler":[keys]|{key:bool}?,"count":[keys]|{key:bool}?,"reset":bool=false} (keys: label,dateTime,document,source,scale,scaleUnits,scaleFactor,count,area,perimeter,circularity,height,width,grayMin,grayMax,grayMean,grayMedian,integratedDensity,histogram,length,angle))"},
    {.id = "image.analysis.recordMeasurements", .title = "Record Measurements", .menu = "Image › Analysis", .precondition = "needs_document",
     .schema = R"({"source":"auto|selection|ruler|count"="auto"} → appended Measurement Log rows (selection: summary + one row per feature))"},
    {.id = "image.analysis.rulerTool", .title = "Ruler Tool", .menu = "Image › Analysis", .precondition = "needs_document",
     .schema = R"({"start":[x,y],"end":[x,y],"protractor":[x,y]|null?,"clear":bool=false} (no params: read) → X/Y/W/H/angle/L1/L2)"},
    {.id = "image.analysis.countTool", .title = "Count Tool", .menu = "Image › Analysis", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} → count groups and markers (edit with count.*))"},
    {.id = "image.analysis.placeScaleMarker", .title = "Place Scale Marker…", .menu = "Image › Analysis", .precondition = "needs_document",
     .schema = R"({"length":logical units=nice ≈ width/5,"font":str?,"fontSize":pt=12,"displayText":bool=true,"textPosition":"top|bottom"="bottom","color":"black|white"="black"})"},
    {.id = "image.analysis.straightenLayer", .title = "Straighten Layer", .precondition = "needs_ruler_line",
     .schema = R"({"crop":bool=(active layer is the Background)} (rotates so the ruler line is level; crop = rotate the canvas and crop to the image))"},
    {.id = "image.analysis.info", .title = "Analysis Info", .precondition = "needs_document", .changes_document = false,
     .schema = R"({} → scale, ruler readout, count groups, note and log counts)"},
    {.id = "count.add", .title = "Add Count", .precondition = "needs_document",
     .schema = R"({"x":px,"y":px,"group":index?})"},
    {.id = "count.remove", .title = "Remove Count", .precondition = "needs_document",
     .schema = R"({"index":n,"group":index?} | {"x":px,"y":px,"radius":px=6})"},
    {.id = "count.move", .title = "Move Count", .precondition = "needs_document",
     .schema = R"({"index":n,"group":index?,"to":[x,y]} | {"x":px,"y":px,"to":[x,y]})"},
    {.id = "count.clear", .title = "Clear Count", .precondition = "needs_document",
     .schema = R"({"group":index|"all"=active})"},
    {.id = "count.newGroup", .title = "New Count Group", .precondition = "needs_document",
     .schema = R"({"name":str?,"color":"#rrggbb"|[r,g,b]?})"},
    {.id = "count.deleteGroup", .title = "Delete Count Group", .precondition = "needs_document",
     .schema = R"({"group":index=active})"},
    {.id = "count.setGroup", .title = "Count Group Options", .precondition = "needs_document",
     .schema = R"({"group":index=active,"name":str?,"color":"#rrggbb"|[r,g,b]?,"markerSize":1..10?,"labelSize":8..72?,"visible":bool?,"active":bool?})"},
    {.id = "measurementLog.list", .title = "Measurement Log", .precondition = "always_available", .changes_document = false,
     .schema = R"({} → rows and columns)"},
    {.id = "measurementLog.delete", .title = "Delete Measurements", .precondition = "needs_measurement_rows",
     .schema = R"({"rows":[ids]}|{"all":true})"},
    {.id = "measurementLog.export", .title = "Export Measurements…", .precondition = "always_available",
     .schema = R"({"path":str? (CSV file; omitted → returns the CSV text),"rows":[ids]?})"},
};

}  // namespace

std::vector<CommandDescriptor> measurement_commands() { return families::build(kRows); }

}  // namespace lf::commands
