// Every test program of the command families runs with the full registry.

#include "commands/command_tables.h"

namespace {

const bool kTablesInstalled = (lf::commands::install(), true);

}  // namespace
