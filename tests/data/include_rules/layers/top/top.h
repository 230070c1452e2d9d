#pragma once
// Through mid, base is visible; low is private to the sources.
#include <vector>
#include "base/base.h"
#include "mid/mid.h"
#include "low/low.h"
