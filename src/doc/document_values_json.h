#pragma once
// JSON form of the document-level value records: the colour table (its
// transparent index may be left out), the timeline (`work_start` may be left
// out; frame counts are usize in error texts), the global light and the
// clipping path (every key required).
//
// Include this wherever one of these records is read or written.

#include "doc/document_records.h"
#include "records/record.h"

namespace lf::doc {

LF_RECORD_JSON(ColorTable, field(&Self::transparent).defaulted())
LF_RECORD_JSON(Timeline, field(&Self::duration).expect("usize"), field(&Self::current).expect("usize"),
               field(&Self::work_start).defaulted().expect("usize"), field(&Self::work_end).expect("usize"))

}  // namespace lf::doc
