// The block search. It stands alone in this file so that builds can treat it as they treat the C
// library's own block functions: the fuzz build leaves it without comparison hooks (fuzz/).
#include "common/find_char.h"

const char* FindChar(const char* from, uint16_t count, char c) {
  for (const char* const end = from + count; from != end; ++from) {
    if (*from == c) return from;
  }
  return nullptr;
}

const char* FindEitherChar(const char* from, uint16_t count, char a, char b) {
  for (const char* const end = from + count; from != end; ++from) {
    if (*from == a || *from == b) return from;
  }
  return nullptr;
}
