/* A small-model DOS .EXE for a program that stays resident: the header, the data segment
   (DS = SS = ES: .rodata, .data, .bss, the stack and the heap, all in the file), then the code
   segment, whose start-up-only code (pc/dos/startup_code.py sorts it into zor_code_order.ld)
   comes last, so that going resident leaves it behind. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  INCLUDE mz_header.ld

  /* Data: DS offsets from 10h, so that no object sits at the null pointer. */
  .data 0x10 : AT(0x30)
  {
    *(.rodata .rodata.*)
    *(.data .data.* .data.rel.ro .data.rel.ro.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(.init_array .init_array.*))
    __init_array_end = .;
    . = ALIGN(4);
  }
  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  __data_bytes = SIZEOF(.data);
  __bss_bytes = __bss_end - __bss_start;
  __stack_bottom = __bss_end;
  __stack_top = __stack_bottom + zor_stack_bytes;
  __heap_start = __stack_top;
  __heap_end = zor_heap_bytes != 0 ? __heap_start + zor_heap_bytes : 0xFFF0;
  __segment_end = __heap_end;
  __data_paragraph = 0;
  __code_paragraph = (__segment_end + 15) / 16;

  /* Code: CS offsets from 0, the resident part first. */
  .text 0 : AT(0x20 + __code_paragraph * 16)
  {
    KEEP(*(.text.entry))
    INCLUDE zor_code_order.ld
  }
  /* What the sorting did not see would land beyond the cut: there must be none. */
  .text.unsorted : { *(.text .text.*) }
  ASSERT(SIZEOF(.text.unsorted) == 0, "code that pc/dos/startup_code.py did not sort")
  __code_bytes = SIZEOF(.text);

  __file_bytes = 0x20 + __code_paragraph * 16 + __code_bytes;
  __extra_paragraphs = 0;
  __block_paragraphs = 0x10 + __code_paragraph + (__code_bytes + 15) / 16;
  __resident_paragraphs = 0x10 + __code_paragraph + (__startup_code + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
