// The system's own heap: its blocks, and the counters of the bytes in use and their peak.
#include <cstdlib>

#include "platform/internal/shared.h"
#include "platform/platform.h"

namespace platform {

namespace {
std::size_t heapInUse = 0;
std::size_t heapPeak = 0;
}  // namespace

void* GetMem(std::size_t size) {
    if (size > HeapLimit - heapInUse) RuntimeError(203);
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) RuntimeError(203);
    heapInUse += size;
    if (heapInUse > heapPeak) heapPeak = heapInUse;
    return block;
}

void FreeMem(void* block, std::size_t size) {
    if (!block) return;
    std::free(block);
    heapInUse -= size <= heapInUse ? size : heapInUse;
}

std::size_t HeapInUse() { return heapInUse; }
std::size_t HeapPeak() { return heapPeak; }
void ResetHeapCounters() {
    heapInUse = 0;
    heapPeak = 0;
}

}  // namespace platform
