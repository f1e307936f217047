/*
 * Hands out one set of read-only tables, built on the first call.
 */
#include "engine/pd_source.h"

namespace corvalune {

const PdTables* PdTables::get() {
    static const PdTables tables;
    return &tables;
}

}  // namespace corvalune
