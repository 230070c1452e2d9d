#pragma once
// The parameter readers of run operations, by concept: value readers
// (numbers, flags, ids, colours), the name tables of option families and the
// JSON array collectors.

#include "engine/json_collect.h"
#include "engine/param_names.h"
#include "engine/param_readers.h"
