// Which CPUs this process's threads may run on. Main thread, before other
// threads start (a thread started later takes its starter's CPUs).
#pragma once

namespace tollwick::tools {

// Keeps the calling thread, and every thread it starts from now on, to the
// CPU it runs on now. A scripted session's threads take turns (each hand-off waits for its
// answer), so on one CPU a hand-off is a switch there rather than waking an
// idle CPU. False, changing nothing, when the system refuses.
bool keepToOneCpu();

// How many CPUs the calling thread may run on; 0 when unknown.
int allowedCpus();

}  // namespace tollwick::tools
