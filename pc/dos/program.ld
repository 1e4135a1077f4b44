/* A small-model DOS .EXE: the header, the code segment, then the data segment (DS = SS = ES),
   which holds .rodata, .data and .bss followed by the stack and the heap. No segment fixups:
   the start-up finds its data segment from the load segment. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  INCLUDE mz_header.ld

  /* Code: CS offsets from 0. */
  .text 0 : AT(0x20)
  {
    KEEP(*(.text.entry))
    *(.text .text.*)
  }
  __code_bytes = SIZEOF(.text);
  __code_paragraph = 0;
  __data_paragraph = (__code_bytes + 15) / 16;

  /* Data: DS offsets from 10h, so that no object sits at the null pointer. */
  .data 0x10 : AT(0x20 + __data_paragraph * 16 + 0x10)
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

  __file_bytes = 0x20 + __data_paragraph * 16 + 0x10 + __data_bytes;
  __extra_paragraphs = (__segment_end - 0x10 - __data_bytes + 15) / 16;
  /* The DOS block: PSP, code, data segment. */
  __block_paragraphs = 0x10 + __data_paragraph + (__segment_end + 15) / 16;
  __resident_paragraphs = __block_paragraphs;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
