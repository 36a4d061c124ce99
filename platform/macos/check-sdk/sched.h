// Exists only for scripts/check-macos, which compiles for an Apple target on a
// machine without Apple's SDK; a Mac compiles against its real SDK. The one
// call libc++ makes from it. Compared with a copy of libpthread's sched.h in
// the code index (Copyright 2000-2003 Apple, found by its text; the index
// names no repository for it, and the 10.13 to 11.0 SDK copies looked up
// hold no sched.h): sched_yield takes no argument and returns an int, inside
// __BEGIN_DECLS (extern "C"), with no availability. struct sched_param and
// the priority bounds are not used and not declared.
#pragma once

extern "C" int sched_yield(void);
