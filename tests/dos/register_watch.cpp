// REGWATCH: the watch itself is assembly, since only there does the code own every register.
#include "tests/dos/register_watch.h"

#include "common/hex.h"            // WordToHex
#include "common/text_output.h"    // WriteText, WriteDecimal, WriteLine
#include "pc/bios_data.h"          // kBdaTickCount
#include "pc/pc.h"                 // PcPeekWord, PcExit
#include "tests/dos/parameters.h"  // NumberParameter

// What the assembly reads and writes, in the program's data segment.
extern "C" {
uint32_t zor_watch_rounds;   // rounds left
uint32_t zor_watch_flags;    // the flags pattern loaded each round
uint32_t zor_watch_seen;     // the flags as they were at the end of the round
uint32_t zor_watch_changed;  // rounds in which something came back changed
uint16_t zor_watch_ds;       // the data segment, loaded into ES, FS and GS as well
uint32_t ZorWatchRegisters();
}

// One round: the patterns go in, the code runs on for a while (an interrupt may come at any
// instruction), then everything is compared. MOV, NOP, PUSH and POP leave the flags alone, so
// the flags pattern holds from POPF to PUSHF. DF and IF are part of it; TF never is.
asm(R"(
        .text
        .globl  ZorWatchRegisters
ZorWatchRegisters:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfl
        movw    %ds, zor_watch_ds
        movl    $0, zor_watch_changed
1:      movw    zor_watch_ds, %ax
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movl    $0x11112222, %eax
        movl    $0x33334444, %ebx
        movl    $0x55556666, %ecx
        movl    $0x77778888, %edx
        movl    $0x9999AAAA, %esi
        movl    $0xBBBBCCCC, %edi
        movl    $0xDDDDEEEE, %ebp
        pushl   zor_watch_flags
        popfl
        .rept   64
        nop
        .endr
        pushfl
        popl    zor_watch_seen
        cld
        cmpl    $0x11112222, %eax
        jne     2f
        cmpl    $0x33334444, %ebx
        jne     2f
        cmpl    $0x55556666, %ecx
        jne     2f
        cmpl    $0x77778888, %edx
        jne     2f
        cmpl    $0x9999AAAA, %esi
        jne     2f
        cmpl    $0xBBBBCCCC, %edi
        jne     2f
        cmpl    $0xDDDDEEEE, %ebp
        jne     2f
        movw    %ds, %ax
        cmpw    zor_watch_ds, %ax
        jne     2f
        movw    %es, %ax
        cmpw    zor_watch_ds, %ax
        jne     2f
        movw    %fs, %ax
        cmpw    zor_watch_ds, %ax
        jne     2f
        movw    %gs, %ax
        cmpw    zor_watch_ds, %ax
        jne     2f
        movl    zor_watch_seen, %eax
        andl    $0x0ED5, %eax
        cmpl    zor_watch_flags, %eax
        je      3f
2:      movw    %ss, %ax                # DS may be what changed; SS is the data segment too
        movw    %ax, %ds
        incl    zor_watch_changed
3:      decl    zor_watch_rounds
        jnz     1b
        popfl
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        movl    zor_watch_changed, %eax
        retl
)");

namespace {

// Patterns: every watched flag set but TF (OF DF IF SF ZF AF PF CF), and only IF.
constexpr uint16_t kPatterns[] = {0x0ED5, 0x0200};
constexpr uint32_t kRoundsPerCall = 1000;  // a small part of a tick

uint16_t TickCount() {
  return PcPeekWord(kBiosDataSegment, kBdaTickCount);
}

// Rounds of the watch until `ticks` timer ticks have passed; the rounds that found a change.
uint32_t WatchFor(uint16_t ticks, uint16_t pattern, uint32_t& rounds) {
  zor_watch_flags = pattern;
  uint32_t changed = 0;
  rounds = 0;
  const uint16_t start = TickCount();
  while (uint16_t(TickCount() - start) < ticks) {
    zor_watch_rounds = kRoundsPerCall;
    changed += ZorWatchRegisters();
    rounds += kRoundsPerCall;
  }
  return changed;
}

}  // namespace

void RegisterWatch::Main() {
  const uint16_t ticks = NumberParameter(1, 18);
  if (ticks == 0) PcExit(1);
  uint32_t changedInAll = 0;
  for (const uint16_t pattern : kPatterns) {
    uint32_t rounds = 0;
    const uint32_t changed = WatchFor(ticks, pattern, rounds);
    changedInAll += changed;
    WriteText("FLAGS ");
    WriteText(WordToHex(pattern).View());
    WriteText(" TICKS ");
    WriteDecimal(ticks);
    WriteText(" CHANGED ");
    WriteDecimal(changed);
    WriteLine(rounds >= ticks * kRoundsPerCall ? "" : " (FEW ROUNDS)");
  }
  PcExit(changedInAll == 0 ? 0 : 1);
}
