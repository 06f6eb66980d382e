#pragma once
// How the program's heap gives memory back to the system.

// Heaps (malloc arenas) the threads of the program share: one for each
// thread that allocates at a time (the program's own, at most seven workers
// of a load or a total, the one that writes the totals' files behind a view
// switch), so that none waits for another's heap.
inline constexpr int MallocArenas = 9;

// Freed memory is kept for the program's next allocations instead of being
// handed back to the system at once: a history choice or a view switch
// frees and then builds again tens of megabytes (records, plot lines), and
// memory handed back comes again as fresh pages the system must clear one
// by one, which took about half of each such step. The threads share at
// most MallocArenas heaps. Call once, at start, before any thread is
// started.
void KeepFreedMemoryForReuse();
