// The heap: the part of the data segment above the stack, handed out first-fit from a free list
// kept in address order. Blocks are freed with their size, so they carry no header.
#include "pc/dos/runtime.h"

namespace {

constexpr uint16_t kGrain = 4;  // every block a multiple of it, large enough for a free chunk

struct FreeChunk {
  uint16_t next;  // offset of the next free chunk, 0: none
  uint16_t size;
};

struct Heap {
  uint16_t first;  // offset of the first free chunk, 0: none
  uint8_t ready;
};
Heap heap;

FreeChunk* At(uint16_t offset) {
  return reinterpret_cast<FreeChunk*>(uintptr_t(offset));
}

uint16_t Rounded(uint16_t size) {
  const uint32_t rounded = (uint32_t(size) + kGrain - 1) & ~uint32_t(kGrain - 1);
  return rounded < kGrain ? kGrain : uint16_t(rounded);
}

void Prepare() {
  if (heap.ready) return;
  heap.ready = 1;
  const uint16_t start = uint16_t(uintptr_t(__heap_start));
  const uint16_t end = uint16_t(uintptr_t(__heap_end));
  if (end - start < kGrain) return;
  heap.first = start;
  At(start)->next = 0;
  At(start)->size = uint16_t((end - start) & ~(kGrain - 1));
}

}  // namespace

void* PcAllocate(uint16_t size) {
  Prepare();
  const uint16_t wanted = Rounded(size);
  uint16_t* link = &heap.first;
  while (*link != 0) {
    FreeChunk* chunk = At(*link);
    if (chunk->size >= wanted) {
      const uint16_t block = *link;
      if (chunk->size == wanted) {
        *link = chunk->next;
      } else {
        const uint16_t rest = uint16_t(block + wanted);
        At(rest)->next = chunk->next;
        At(rest)->size = uint16_t(chunk->size - wanted);
        *link = rest;
      }
      return reinterpret_cast<void*>(uintptr_t(block));
    }
    link = &chunk->next;
  }
  RuntimeError(203);
}

void PcRelease(void* block, uint16_t size) {
  if (size == 0) return;
  Prepare();
  const uint16_t start = uint16_t(uintptr_t(block));
  const uint16_t length = Rounded(size);
  uint16_t previous = 0;
  uint16_t next = heap.first;
  while (next != 0 && next < start) {
    previous = next;
    next = At(next)->next;
  }
  FreeChunk* chunk = At(start);
  chunk->size = length;
  chunk->next = next;
  if (next != 0 && start + length == next) {  // joins the chunk above
    chunk->size = uint16_t(chunk->size + At(next)->size);
    chunk->next = At(next)->next;
  }
  if (previous == 0) {
    heap.first = start;
  } else if (previous + At(previous)->size == start) {  // joins the chunk below
    At(previous)->size = uint16_t(At(previous)->size + chunk->size);
    At(previous)->next = chunk->next;
  } else {
    At(previous)->next = start;
  }
}

uint32_t PcLargestFreeBlock() {
  Prepare();
  uint16_t largest = 0;
  for (uint16_t at = heap.first; at != 0; at = At(at)->next) {
    if (At(at)->size > largest) largest = At(at)->size;
  }
  return largest;
}
