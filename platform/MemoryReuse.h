#pragma once
// How the program's heap gives memory back to the system.

// Heaps (malloc arenas) the threads of the program share.
inline constexpr int MallocArenas = 2;

// Freed memory is kept for the program's next allocations instead of being
// handed back to the system at once: a history choice or a view switch
// frees and then builds again tens of megabytes (records, plot lines), and
// memory handed back comes again as fresh pages the system must clear one
// by one, which took about half of each such step. The threads share
// MallocArenas heaps, so that memory one frees another can take. Call once,
// at start, before any thread is started.
void KeepFreedMemoryForReuse();
