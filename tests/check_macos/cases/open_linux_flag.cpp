// Agent C++: O_PATH is Linux's; Darwin's fcntl.h has no such flag.
#include <fcntl.h>

int openFolder(const char* path) {
#ifdef TOLLWICK_PLANTED
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
  return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}
