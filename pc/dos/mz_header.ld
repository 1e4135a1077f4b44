/* The MZ header of a DOS .EXE, 32 bytes, from the symbols its linker script defines: the file's
   size, the memory needed beyond the image, the code and data segments relative to the load
   segment, the entry point and the initial stack. */
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                          /* "MZ" */
    SHORT(__file_bytes % 512)              /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)      /* pages of 512 bytes */
    SHORT(0)                               /* relocations */
    SHORT(2)                               /* header paragraphs */
    SHORT(__extra_paragraphs)              /* memory needed beyond the image */
    SHORT(0xFFFF)                          /* memory wanted beyond the image */
    SHORT(__data_paragraph)                /* SS, relative to the load segment */
    SHORT(__stack_top)                     /* SP */
    SHORT(0)                               /* checksum */
    SHORT(_start)                          /* IP */
    SHORT(__code_paragraph)                /* CS, relative to the load segment */
    SHORT(0x1C)                            /* relocation table offset */
    SHORT(0)                               /* overlay */
    LONG(0)                                /* padding to 32 bytes */
  }
