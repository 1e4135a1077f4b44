#!/usr/bin/env bash
# Checks a linked DOS program against the 64 KiB segments, writes NAME.EXE from it and reports its
# sizes (also into the report file). A program that does not fit gets no .EXE: the report says by
# how much it is over, and the build goes on with the other programs.
# usage: size_report.sh NAME ELF EXE REPORT
set -euo pipefail
name=$1 elf=$2 exe=$3 report=$4
symbol() {
  local value
  value=$(nm "$elf" | awk -v s="$2" '$3 == s { print $1 }')
  printf -v "$1" '%d' "0x${value:-0}"
}
symbol code __code_bytes
symbol data __data_bytes
symbol bss __bss_bytes
symbol stack zor_stack_bytes
symbol heap_start __heap_start
symbol heap_end __heap_end
symbol block __block_paragraphs
symbol resident __resident_paragraphs
segment_limit=65520  # the data segment ends below 64 KiB: the heap's last paragraph stays whole
data_end=$((16 + data + bss + stack))
heap=$((heap_end - heap_start))
problems=()
[ "$code" -le 65536 ] || problems+=("its code is $((code - 65536)) bytes over 64 KiB")
if [ "$data_end" -gt "$segment_limit" ]; then
  problems+=("its data, bss and stack are $((data_end - segment_limit)) bytes over the 64 KiB data segment")
elif [ "$heap_end" -gt "$segment_limit" ] || [ "$heap" -lt 0 ]; then
  problems+=("its heap of $heap bytes is $((heap_end - segment_limit)) bytes over the 64 KiB data segment")
fi
if [ ${#problems[@]} -gt 0 ]; then
  rm -f "$exe"
  line="$name.EXE is not built: ${problems[*]}"
  echo "$line" | tee "$report"
  exit 0
fi
objcopy -O binary -j .header -j .text -j .data "$elf" "$exe"
size=$(stat -c %s "$exe")
line="$name.EXE: $size bytes; code $code, data $data, bss $bss, stack $stack, heap $heap; memory $((block * 16)) bytes"
if [ "$resident" -lt "$block" ]; then
  line+="; resident $((resident * 16)) bytes (the start-up code, $(((block - resident) * 16)) bytes, is left behind)"
fi
echo "$line" | tee "$report"
