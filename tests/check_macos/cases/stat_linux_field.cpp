// Agent C++: Linux names the modification time st_mtim; Darwin's struct stat has st_mtimespec.
#include <sys/stat.h>

long modifiedNanos(const struct stat& st) {
#ifdef TOLLWICK_PLANTED
  return st.st_mtim.tv_nsec;
#else
  return st.st_mtimespec.tv_nsec;
#endif
}
