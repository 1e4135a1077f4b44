// How an executable starts its program: the class's instance in .bss, its Main(), and the stack
// and heap the class states (kStackBytes, kHeapBytes), handed to the linker script.
#pragma once

#include <cstdint>
#include <new>  // placement new

#include "pc/dos/runtime.h"

namespace dos_program {

constexpr uint16_t kDefaultStackBytes = 0x4000;

template <class P>
constexpr uint16_t StackBytes() {
  if constexpr (requires { P::kStackBytes; }) {
    return P::kStackBytes;
  } else {
    return kDefaultStackBytes;
  }
}

// 0: the heap takes the rest of the 64 KiB data segment.
template <class P>
constexpr uint16_t HeapBytes() {
  if constexpr (requires { P::kHeapBytes; }) {
    return P::kHeapBytes;
  } else {
    return 0;
  }
}

// Builds the instance and runs Main(); the stack and heap sizes become the absolute symbols
// zor_stack_bytes and zor_heap_bytes that the linker script lays the data segment out with.
template <class P>
void Run() {
  asm volatile(
      ".globl zor_stack_bytes\n\t.set zor_stack_bytes, %c0\n\t"
      ".globl zor_heap_bytes\n\t.set zor_heap_bytes, %c1" ::"i"(StackBytes<P>()),
      "i"(HeapBytes<P>()));
  alignas(P) static unsigned char storage[sizeof(P)];
  (new (storage) P())->Main();
}

}  // namespace dos_program
