#include "io/interchange_records.h"

namespace lf::io {

const ImportProgress& ImportProgress::silent() {
    static const ImportProgress none{};
    return none;
}

}  // namespace lf::io
