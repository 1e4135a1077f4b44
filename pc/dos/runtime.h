// What the run-time's parts share: the assembled edges (pc/dos/entry.S), the layout the linker
// script gives the data segment, and the run-time's own state.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/dos/stub_count.h"  // ZOR_STUB_COUNT
#include "pc/pc.h"              // FarPtr, Regs, InterruptHandler

constexpr uint16_t kEntryStubCount = ZOR_STUB_COUNT;
constexpr uint16_t kEntryStubBytes = 7;  // pushf; push imm16; jmp rel16

// One entry of the handler table that the common entry reads: 8 bytes, as entry.S indexes it.
// Code and data offsets fit 16 bits (the upper halves of the 32-bit pointers are zero).
struct HandlerSlot {
  uint16_t handler;    // InterruptHandler
  uint16_t context;    // void*
  uint16_t farReturn;  // nonzero: the entry ends with a far return instead of iret
  uint16_t unused;
};
static_assert(sizeof(HandlerSlot) == 8, "entry.S shifts the stub number by 3");

// How ZorFarCall calls its target.
enum FarCallMode : uint32_t {
  kCallAsSoftwareInterrupt = 0,   // the live flags pushed
  kCallAsInterruptWithFlags = 1,  // regs.flags pushed
  kCallFarWithoutFlags = 2,
};

// The run-time is built with -mregparm=3; the assembled routines take their arguments on the
// stack (regparm(0)), and the entry stubs call handlers with the context in EAX and the register
// set in EDX.
#define ZOR_STACK_ARGUMENTS __attribute__((regparm(0)))

extern "C" {
extern HandlerSlot zor_handler_table[kEntryStubCount];
extern uint16_t zor_interrupt_stack;  // where an entry that switches to this program's stack starts
extern uint8_t zor_stubs[];           // in the code segment
ZOR_STACK_ARGUMENTS void ZorFarCall(FarPtr target, Regs* regs, uint32_t mode);
[[noreturn]] ZOR_STACK_ARGUMENTS void ZorKeepResident(uint32_t ax, uint32_t paragraphs);
[[noreturn]] ZOR_STACK_ARGUMENTS void ZorDosStart(uint32_t psp);
// The program's own start, which the executable's generated main supplies: it builds the program's
// instance and calls its Main().
void ZorProgramMain();
// Symbols of the linker script: their addresses are the values.
extern char __block_paragraphs[];     // the program's DOS block, PSP included
extern char __resident_paragraphs[];  // the part of it a resident program keeps
extern char __heap_start[];
extern char __heap_end[];
extern char __stack_top[];
}

// The run-time's state, one per program run.
struct DosRuntime {
  uint16_t psp;
  uint8_t fileMode;
  uint8_t exiting;
  uint8_t exitCode;
  CleanupLink cleanup;
  FarPtr startupVectors[3];  // 00h, 23h, 24h as the program found them
  uint8_t startupVectorsTaken;
};
extern DosRuntime zor_runtime;

// Ends the program with a run-time error: the message as the run-time prints it, then PcExit.
[[noreturn]] void RuntimeError(uint8_t code);

// A software interrupt with a register set.
inline void DosCall(Regs& regs) {
  PcInterrupt(0x21, regs);
}

// The segments of the running program.
inline uint16_t DataSegment() {
  uint16_t segment;
  asm volatile("movw %%ds, %0" : "=rm"(segment));
  return segment;
}
inline uint16_t CodeSegment() {
  uint16_t segment;
  asm volatile("movw %%cs, %0" : "=rm"(segment));
  return segment;
}
