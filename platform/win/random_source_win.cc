/*
 * Draws 32-bit values from rand_s, which stdlib.h declares only when this macro is defined first.
 */
#define _CRT_RAND_S
#include <stdlib.h>

#include "platform/win/random_source_win.h"

namespace zq {

uint32_t WinRandomSource::Draw() {
  unsigned int value = 0;
  while (rand_s(&value) != 0) {
  }
  return value;
}

}  // namespace zq
