/*
 * Holds the code in a thread_local variable, so each thread sees only the codes set on it.
 */
#include "base/last_error.h"

namespace zq {
namespace {

thread_local uint32_t last_error = 0;

}  // namespace

void SetLastErrorCode(uint32_t code) { last_error = code; }

uint32_t LastErrorCode() { return last_error; }

}  // namespace zq
