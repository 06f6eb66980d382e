#include "platform/MemoryReuse.h"

#include <cstdlib> // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to the allocator's largest threshold (32 MiB) come from the
    // heap, where a freed block is reused, rather than from a mapping of
    // their own, unmapped when freed; and up to 64 MiB freed at the top of a
    // heap stays with the program. Setting either also stops the allocator
    // from moving the thresholds by itself.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // Each thread that allocates would otherwise get a heap of its own (up
    // to eight per processor), and what one keeps freed the others cannot
    // reuse: the workers of a load free and make records in theirs, and the
    // program grew at every choice of a history until each held its own.
    mallopt(M_ARENA_MAX, MallocArenas);
#endif
}
