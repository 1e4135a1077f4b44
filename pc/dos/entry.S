# The real-mode edges of a DOS program: the start-up, the pool of interrupt entry stubs and the
# far call through which the program calls BIOS, DOS and previous handlers.
#
# The C++ code is 386 code in 16-bit segments (g++ -m16): near calls push 32-bit return addresses,
# pointers are 32-bit offsets whose upper half is zero, and it expects DS = ES = SS (its data
# segment), DF = 0 and the upper half of ESP zero.

#include "pc/dos/stub_count.h"

        .code16
        .section .text.entry, "ax"

# ---- Start-up ----
# DOS enters with DS = ES = PSP. The data segment lies __data_paragraph paragraphs into the load
# image, which starts one PSP (10h paragraphs) after the PSP.
        .globl _start
_start:
        cli
        movw    %ds, %bx                        # the PSP
        movw    %bx, %ax
        addw    $0x10 + __data_paragraph, %ax
        movw    %ax, %cs:zor_data_segment
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $__stack_top, %esp              # upper half zero
        cld
        sti
        movw    $__bss_start, %di               # .bss cleared (the stack lies above it)
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movzwl  %bx, %ebx
        pushl   %ebx
        calll   ZorDosStart                     # never returns

# void ZorKeepResident(uint32_t ax, uint32_t paragraphs): DOS's terminate-and-stay-resident call.
# The frames below this call are dead from here on: entries that switch to this program's stack
# start at its top again.
        .globl  ZorKeepResident
ZorKeepResident:
        movl    4(%esp), %eax
        movl    8(%esp), %edx
        movw    $__stack_top, zor_interrupt_stack
        int     $0x21
        jmp     ZorKeepResident

# The program's data segment, where every entry stub finds it.
        .globl zor_data_segment
zor_data_segment:
        .word   0

# ---- Interrupt entry stubs ----
# Stub i pushes the flags as they are on entry and its number, then goes to the common entry.
# Each is seven bytes: pushf; push imm16; jmp rel16.
        .equ    ZOR_STUB_BYTES, 7
        .globl  zor_stubs
zor_stubs:
        .set    stub, 0
        .rept   ZOR_STUB_COUNT
        pushfw
        .byte   0x68
        .word   stub
        .byte   0xE9
        .word   zor_entry_common - (. + 2)
        .set    stub, stub + 1
        .endr

# The frame on the interrupted stack, from the common entry's BP:
        .equ    F_EDI, 0
        .equ    F_ESI, 4
        .equ    F_EBP, 8
        .equ    F_ESP, 12
        .equ    F_EBX, 16
        .equ    F_EDX, 20
        .equ    F_ECX, 24
        .equ    F_EAX, 28
        .equ    F_GS, 32
        .equ    F_FS, 34
        .equ    F_ES, 36
        .equ    F_DS, 38
        .equ    F_STUB, 40
        .equ    F_ENTRY_FLAGS, 42     # live flags at entry: the ones a far return leaves
        .equ    F_IP, 44
        .equ    F_CS, 46
        .equ    F_IRET_FLAGS, 48      # pushed by the interrupt: the ones iret restores
# The register set (struct Regs) on the program's stack:
        .equ    R_AX, 0
        .equ    R_BX, 2
        .equ    R_CX, 4
        .equ    R_DX, 6
        .equ    R_SI, 8
        .equ    R_DI, 10
        .equ    R_BP, 12
        .equ    R_DS, 14
        .equ    R_ES, 16
        .equ    R_FLAGS, 18
        .equ    R_SIZE, 20
# An entry of the handler table (struct HandlerSlot in pc/dos/runtime.h), 16-bit offsets:
        .equ    E_HANDLER, 0
        .equ    E_CONTEXT, 2
        .equ    E_FAR_RETURN, 4
        .equ    E_SHIFT, 3            # 8 bytes each

        .equ    CONTROL_FLAGS, 0x0300 # IF and TF: always the interrupted code's

zor_entry_common:
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushal
        movw    %sp, %bp
        movw    %ss, %dx
        movw    %cs:zor_data_segment, %ax
        movw    %ax, %ds
        cmpw    %ax, %dx
        je      1f
        # Another program's stack: go to the program's own, below whatever of it is in use.
        movw    %ax, %ss
        movzwl  zor_interrupt_stack, %esp
        jmp     2f
1:      movzwl  %sp, %esp                       # the program's own stack: stay on it
2:      pushw   %dx                             # the interrupted SS:SP
        pushw   %bp
        movw    %dx, %es
        movzwl  %es:F_STUB(%bp), %ebx
        shll    $E_SHIFT, %ebx
        addl    $zor_handler_table, %ebx
        movw    %es:F_IRET_FLAGS(%bp), %ax
        cmpw    $0, E_FAR_RETURN(%ebx)
        je      3f
        movw    %es:F_ENTRY_FLAGS(%bp), %ax
3:      pushw   %ax                             # the register set, last field first
        pushw   %es:F_ES(%bp)
        pushw   %es:F_DS(%bp)
        pushw   %es:F_EBP(%bp)
        pushw   %es:F_EDI(%bp)
        pushw   %es:F_ESI(%bp)
        pushw   %es:F_EDX(%bp)
        pushw   %es:F_ECX(%bp)
        pushw   %es:F_EBX(%bp)
        pushw   %es:F_EAX(%bp)
        movw    %ds, %ax
        movw    %ax, %es
        cld
        movzwl  E_CONTEXT(%ebx), %eax           # void* context (regparm)
        movzwl  %sp, %edx                       # Regs&
        movzwl  E_HANDLER(%ebx), %ecx
        calll   *%ecx
        cli
        # Write the set back into the interrupted frame, keeping its IF and TF.
        movzwl  %sp, %esi
        movw    R_SIZE(%esi), %bp
        movw    R_SIZE + 2(%esi), %es
        movw    R_AX(%esi), %ax
        movw    %ax, %es:F_EAX(%bp)
        movw    R_BX(%esi), %ax
        movw    %ax, %es:F_EBX(%bp)
        movw    R_CX(%esi), %ax
        movw    %ax, %es:F_ECX(%bp)
        movw    R_DX(%esi), %ax
        movw    %ax, %es:F_EDX(%bp)
        movw    R_SI(%esi), %ax
        movw    %ax, %es:F_ESI(%bp)
        movw    R_DI(%esi), %ax
        movw    %ax, %es:F_EDI(%bp)
        movw    R_BP(%esi), %ax
        movw    %ax, %es:F_EBP(%bp)
        movw    R_DS(%esi), %ax
        movw    %ax, %es:F_DS(%bp)
        movw    R_ES(%esi), %ax
        movw    %ax, %es:F_ES(%bp)
        movw    R_FLAGS(%esi), %ax
        andw    $~CONTROL_FLAGS, %ax
        movw    $F_IRET_FLAGS, %di
        cmpw    $0, E_FAR_RETURN(%ebx)
        je      4f
        movw    $F_ENTRY_FLAGS, %di
4:      addw    %bp, %di
        movw    %es:(%di), %cx
        andw    $CONTROL_FLAGS, %cx
        orw     %cx, %ax
        movw    %ax, %es:(%di)
        # Back to the interrupted stack, ESP with its own upper half.
        movl    %es:F_ESP(%bp), %ecx
        movw    %bp, %cx
        movw    %es, %ax
        cmpw    $0, E_FAR_RETURN(%ebx)          # ZF survives to the return below
        movw    %ax, %ss
        movl    %ecx, %esp
        popal
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        jne     5f
        leal    4(%esp), %esp                   # stub number and entry flags
        iret
5:      leal    2(%esp), %esp                   # stub number
        popfw
        lret

# ---- Far call out of the program ----
# void ZorFarCall(FarPtr target, Regs* regs, uint32_t mode): mode 0 as an interrupt with the live
# flags pushed (a software interrupt), 1 as an interrupt with regs->flags pushed (a previous
# handler), 2 as a far call without flags. The registers of the set go in and come back; the
# flags come back in regs->flags; the live flags are restored as they were before the call. A
# handler that returns with a far return leaves the pushed flags behind: they are dropped.
        .section .text.ZorFarCall, "ax"
        .globl  ZorFarCall
        .equ    SAVED, 26                       # bytes saved below EBP
ZorFarCall:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        pushfw
        pushw   zor_interrupt_stack
        pushw   zor_call_frame
        movw    %sp, zor_call_frame             # = EBP - SAVED, found again after the call
        movl    12(%ebp), %ebx                  # regs
        movl    16(%ebp), %eax                  # mode
        cmpl    $2, %eax
        je      2f
        cmpl    $1, %eax
        je      1f
        pushfw
        jmp     3f
1:      pushw   R_FLAGS(%ebx)
3:      cli
2:      pushw   %cs
        pushw   $zor_far_return
        # An entry of this program that interrupts the callee starts below this frame.
        movw    %sp, zor_interrupt_stack
        pushw   10(%ebp)                        # target segment
        pushw   8(%ebp)                         # target offset
        pushw   R_DS(%ebx)
        pushw   R_BX(%ebx)
        movw    R_AX(%ebx), %ax
        movw    R_CX(%ebx), %cx
        movw    R_DX(%ebx), %dx
        movw    R_SI(%ebx), %si
        movw    R_DI(%ebx), %di
        movw    R_BP(%ebx), %bp
        movw    R_ES(%ebx), %es
        popw    %bx
        popw    %ds
        lret
zor_far_return:
        pushfw
        pushw   %ds
        pushw   %bx
        pushw   %bp
        movw    %cs:zor_data_segment, %bx
        movw    %bx, %ds
        movzwl  zor_call_frame, %ebp
        movl    SAVED + 12(%ebp), %ebx          # regs
        movw    %ax, R_AX(%ebx)
        movw    %cx, R_CX(%ebx)
        movw    %dx, R_DX(%ebx)
        movw    %si, R_SI(%ebx)
        movw    %di, R_DI(%ebx)
        movw    %es, R_ES(%ebx)
        popw    R_BP(%ebx)
        popw    R_BX(%ebx)
        popw    R_DS(%ebx)
        popw    R_FLAGS(%ebx)
        movl    %ebp, %esp
        popw    zor_call_frame
        popw    zor_interrupt_stack
        popfw
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .bss.zor_call_frame, "aw", @nobits
zor_call_frame:
        .word   0

        .section .note.GNU-stack, "", @progbits
