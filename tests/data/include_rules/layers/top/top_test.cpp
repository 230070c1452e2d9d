#include "top/top.h"
#include "extra/extra.h"
#include "low/low.h"
