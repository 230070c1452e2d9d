#pragma once
// JSON form of the measurement records. Every field of a measurement, scale,
// count group and note has a default, so {} and [] read as the default record
// and an array may end after any field; only the ruler may be null. The ruler
// needs `start` and `end`; its `protractor` is null for a plain line.
//
// Include this wherever one of these records is read or written.

#include "doc/document_records.h"
#include "doc/measurement.h"
#include "records/record.h"

namespace lf::doc {

LF_RECORD_JSON(MeasurementScale, all_defaulted())
LF_RECORD_JSON(CountGroup, all_defaulted())
LF_RECORD_JSON(Ruler, field(&Self::protractor).defaulted())
LF_RECORD_JSON(Measurement, all_defaulted(), field(&Self::active_count_group).expect("usize"))
LF_RECORD_JSON(Note, all_defaulted())

}  // namespace lf::doc
