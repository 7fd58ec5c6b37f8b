// The calling thread's last-error code, which a few operations set when they
// fail, for callers that ask afterwards why.
#ifndef ZQ_BASE_LAST_ERROR_H_
#define ZQ_BASE_LAST_ERROR_H_

#include <cstdint>

namespace zq {

void SetLastErrorCode(uint32_t code);
// 0 until an operation on this thread sets a code.
uint32_t LastErrorCode();

}  // namespace zq

#endif  // ZQ_BASE_LAST_ERROR_H_
