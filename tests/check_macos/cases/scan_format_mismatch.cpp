// A scanned number read into a wider integer than its conversion names.
#include <cstdio>

long parseCount(const char* text) {
#ifdef TOLLWICK_PLANTED
  long count = 0;
  return std::sscanf(text, "%d", &count) == 1 ? count : -1;
#else
  int count = 0;
  return std::sscanf(text, "%d", &count) == 1 ? count : -1;
#endif
}
