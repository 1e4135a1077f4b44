// The platform operations through which the system's programs reach the PC, the BIOS and DOS.
//
// Everything the programs do to the machine goes through these functions. Two implementations
// exist behind them: the simulated PC in pc/sim and real-mode DOS in pc/dos. Nothing above this
// header knows which one it runs on. The header is freestanding: it compiles as 16-bit code.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // fixed widths

// A real-mode far address, laid out as an interrupt vector entry: offset first, then segment.
struct FarPtr {
  uint16_t offset;
  uint16_t segment;
};
static_assert(sizeof(FarPtr) == 4, "a far address is one vector table entry");

constexpr bool operator==(FarPtr a, FarPtr b) {
  return a.offset == b.offset && a.segment == b.segment;
}
constexpr uint32_t FarLinear(FarPtr p) {
  return (uint32_t(p.segment) << 4) + p.offset;
}

// The register set that an interrupt handler receives and a software interrupt passes.
struct Regs {
  uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

constexpr uint8_t LowByte(uint16_t w) {
  return uint8_t(w & 0xFF);
}
constexpr uint8_t HighByte(uint16_t w) {
  return uint8_t(w >> 8);
}
constexpr void SetLowByte(uint16_t& w, uint8_t b) {
  w = uint16_t((w & 0xFF00) | b);
}
constexpr void SetHighByte(uint16_t& w, uint8_t b) {
  w = uint16_t((w & 0x00FF) | (b << 8));
}
constexpr uint16_t MakeWord(uint8_t high, uint8_t low) {
  return uint16_t((high << 8) | low);
}

// Bits of the flags word.
constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kTrapFlag = 0x0100;
constexpr uint16_t kInterruptFlag = 0x0200;

// A run of characters that need not end in a NUL (bounded strings hand these out).
struct TextView {
  const char* chars;
  uint16_t length;
};

// ---- I/O ports ----
uint8_t PcInPort(uint16_t port);
void PcOutPort(uint16_t port, uint8_t value);

// ---- The CPU's interrupt flag (cli / sti / pushf+cli / popf) ----
void PcDisableInterrupts();
void PcEnableInterrupts();
uint16_t PcSaveFlagsAndDisable();     // returns the flags as they were, then disables
void PcRestoreFlags(uint16_t flags);  // puts the interrupt flag back as saved

// ---- Vectors and handlers ----
// A handler is an ordinary function. It runs with interrupts disabled, receives the interrupted
// code's registers (changes to them are what the caller sees on return) and the context pointer it
// was installed with, which is how it reaches its program's data from interrupt context.
// Every handler runs on its program's own stack with its program's segments: an entry that
// interrupts other code switches to it, one that interrupts its own program stays where it is.
// Writing the register set back never changes the interrupted code's interrupt and trap flags
// (IF, TF): a handler that chained to a previous one may hold IF = 0 in regs.flags, and the
// interrupted code still resumes as it was.
using InterruptHandler = void (*)(void* context, Regs& regs);

FarPtr PcGetVector(uint8_t vector);
void PcSetVector(uint8_t vector, FarPtr entry);
// The far entry point of a handler, to be stored in a vector; it returns with iret. The same pair
// gives the same address.
FarPtr PcHandlerEntry(InterruptHandler handler, void* context);
// The far entry point of a handler that returns with a far return instead, leaving regs.flags (with
// the caller's IF and TF) live and the flags that the interrupt pushed on the caller's stack, as
// DOS does for its absolute disk read and write (25h, 26h), whose callers pop those flags
// themselves.
FarPtr PcFarReturnEntry(InterruptHandler handler, void* context);
// Calls a previous handler as an interrupt does: regs.flags pushed, interrupts disabled during it;
// regs.flags comes back as the handler left the flags.
void PcCallAsInterrupt(FarPtr entry, Regs& regs);
// Calls a previous handler with a far call, flags not pushed (the absolute disk read and write,
// whose handlers end with a far return); regs.flags comes back as the live flags after it.
void PcCallFar(FarPtr entry, Regs& regs);
// Issues software interrupt `vector` with the register set; the results come back in `regs`.
void PcInterrupt(uint8_t vector, Regs& regs);

// ---- Memory by segment:offset ----
// Each call is a fresh access to memory, never one cached from an earlier call: loops poll the
// BIOS tick count and the keyboard buffer through them.
uint8_t PcPeekByte(uint16_t segment, uint16_t offset);
uint16_t PcPeekWord(uint16_t segment, uint16_t offset);
void PcPokeByte(uint16_t segment, uint16_t offset, uint8_t value);
void PcPokeWord(uint16_t segment, uint16_t offset, uint16_t value);
// The far address of data that belongs to the running program (its instance or its heap blocks),
// so that another program, or a handler, can read it in place.
FarPtr PcFarAddressOf(const void* data);

// ---- Heap blocks ----
// A failed allocation ends the program with a run-time error, as the heap of the DOS run-time does.
void* PcAllocate(uint16_t size);
void PcRelease(void* block, uint16_t size);
uint32_t PcLargestFreeBlock();  // bytes in the largest block that PcAllocate could hand out now

// ---- Files on the current drive ----
struct PcFile {
  uint16_t handle;
};
// The file-open mode used by PcOpenFile, as in the DOS open call's access code.
constexpr uint8_t kOpenReadOnly = 0;
constexpr uint8_t kOpenWriteOnly = 1;
constexpr uint8_t kOpenReadWrite = 2;
// File attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
// The character that ends a text file.
constexpr char kTextEnd = 0x1A;

uint8_t PcFileMode();
void PcSetFileMode(uint8_t mode);
// Every file operation returns false where DOS would report an error; nothing ends the program.
bool PcOpenFile(TextView name, PcFile& file);    // opens with the current file-open mode
bool PcCreateFile(TextView name, PcFile& file);  // creates or truncates, for writing
bool PcReadFile(PcFile file, void* buffer, uint16_t count, uint16_t& done);  // done 0: end
// Fewer bytes written than asked (a full disk, which DOS does not report as an error) is a failure.
bool PcWriteFile(PcFile file, const void* data, uint16_t count);
bool PcCloseFile(PcFile file);
bool PcFileAttributes(TextView name, uint8_t& attributes);  // false: no such file
bool PcDeleteFile(TextView name);
bool PcRenameFile(TextView from, TextView to);

// ---- Program ----
uint8_t PcParamCount();
// Copies parameter `index` (1 = first) into `out` (at most `capacity` characters), returns its
// length; 0 for an index beyond the last. Parameters are the blank-separated words of the tail.
uint8_t PcParam(uint8_t index, char* out, uint8_t capacity);

// The clean-up chain: each module that holds a resource installs its link and keeps the previous
// one, which it calls when its own work is done. The platform runs the last installed link at
// every program end (normal end, PcExit, run-time error); a resident program never ends.
using CleanupRoutine = void (*)(void* context);
struct CleanupLink {
  CleanupRoutine routine;
  void* context;
};
CleanupLink PcSetCleanup(CleanupLink link);  // returns the link installed before
[[noreturn]] void PcExit(uint8_t code);

// ---- DOS process services ----
FarPtr PcGetDta();
void PcSetDta(FarPtr dta);
uint16_t PcGetPsp();
void PcSetPsp(uint16_t segment);
FarPtr PcInDosAddress();  // the InDOS flag; the critical-error flag is the byte before it
bool PcFreeBlock(uint16_t segment);  // releases a DOS memory block (the environment, say)
// A DOS memory block of `paragraphs` 16-byte units outside the program's own data (21h/48h);
// its segment, or 0 when DOS has no free block that large. PcFreeBlock gives it back.
uint16_t PcAllocateBlock(uint16_t paragraphs);
// Copies between the program's own data and far memory (a DOS block, say), and within far
// memory, where the two ranges may overlap. A range does not cross the end of its segment.
void PcCopyToFar(FarPtr to, const void* from, uint16_t count);
void PcCopyFromFar(void* to, FarPtr from, uint16_t count);
void PcMoveFar(FarPtr to, FarPtr from, uint16_t count);
// Puts back the vectors that the program's own start-up support replaced (division error, Ctrl-C,
// critical error), as a resident program must before it stays.
void PcRestoreStartupVectors();
[[noreturn]] void PcKeepResident(uint8_t code, uint16_t paragraphs);
// Start-up only: a function (PC_STARTUP_CODE) or a constant table of function addresses
// (PC_STARTUP_TABLE) that only the program's start-up uses. A function whose address such code
// takes or such a table holds runs only before the program stays resident (a clean-up link, a
// handler of the start-up, a reader a start-up parser calls back), so a resident program leaves
// it behind unless resident code calls it itself. Resident code never refers to a marked
// function or table: the DOS build of a resident program fails if it does.
#define PC_STARTUP_CODE [[gnu::section(".text.pc_startup")]]
#define PC_STARTUP_TABLE [[gnu::section(".rodata.pc_startup")]]

// ---- Text console (standard output and the text window it writes into) ----
// Standard output writes at the cursor of the current window in the current attribute, wraps at
// the window's right edge and scrolls the window at its bottom; CR and LF move the cursor.
void PcWrite(TextView text);
// The window is given in absolute 1-based columns and rows; the cursor is relative to it.
void PcSetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void PcGetWindow(uint8_t& left, uint8_t& top, uint8_t& right, uint8_t& bottom);
void PcGotoXY(uint8_t column, uint8_t row);
uint8_t PcWhereX();
uint8_t PcWhereY();
void PcSetTextAttribute(uint8_t attribute);
uint8_t PcTextAttribute();
void PcClearScreen();     // the whole window in the current attribute, cursor to (1,1)
void PcClearToLineEnd();  // from the cursor to the window's right edge
void PcDelayMs(uint16_t milliseconds);
