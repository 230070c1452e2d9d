#include "top/top.h"
#include "low/low.h"
