# Building DOS programs: each source is compiled as 16-bit real-mode 386 code with the project's
# DOS flags, linked with the run-time of pc/dos by GNU ld into a small-model .EXE, and reported
# with its sizes. The compiles are custom commands, so none of the host build's options (the
# sanitizers, say) reach them.
#
#   zor_add_dos_program(NAME PINSTAT CLASS Pinstat HEADER pinstat/pinstat.h CONSOLE stdout
#                       SOURCES common/text.cpp pinstat/pinstat.cpp ...)
#   zor_add_dos_program(NAME ZORTSR ... RESIDENT)
#
# NAME is the executable's name (NAME.EXE in ${ZOR_DOS_OUTPUT_DIR}), CLASS the program class whose
# Main() is the program, HEADER the header that declares it, CONSOLE `screen` (standard output
# into the text window on the screen) or `stdout` (DOS standard output, redirectable), SOURCES
# the system's sources, relative to the source tree or absolute. RESIDENT: a program that stays
# resident, laid out data first with its start-up-only code last (pc/dos/resident.ld), so that
# it keeps only the resident part. The target is dos_NAME; the target `dos` builds every DOS
# program.

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/flags.txt ZOR_DOS_FLAGS REGEX "^-")
if(ZOR_WERROR)
  list(APPEND ZOR_DOS_FLAGS -Werror)
endif()
set(ZOR_DOS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/dos)
set(ZOR_DOS_OBJECT_DIR ${CMAKE_BINARY_DIR}/dos/obj)
set(ZOR_DOS_RUNTIME_SOURCES pc/dos/runtime.cpp pc/dos/platform.cpp pc/dos/heap.cpp
                            pc/dos/memory.cpp pc/dos/console_screen.cpp pc/dos_services.cpp)
set(ZOR_DOS_DIR ${CMAKE_CURRENT_LIST_DIR})

if(NOT TARGET dos)
  add_custom_target(dos ALL)
endif()

# The object of one source (compiled once, whichever programs link it) into `out`.
function(zor_dos_object source out)
  if(IS_ABSOLUTE ${source})
    set(path ${source})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(relative MATCHES "^\\.\\.")
      file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${source})
    endif()
  else()
    set(path ${CMAKE_SOURCE_DIR}/${source})
    set(relative ${source})
  endif()
  string(REGEX REPLACE "[/.]" "_" stem ${relative})
  set(object ${ZOR_DOS_OBJECT_DIR}/${stem}.o)
  get_property(done GLOBAL PROPERTY zor_dos_object_${stem})
  if(NOT done)
    set_property(GLOBAL PROPERTY zor_dos_object_${stem} TRUE)
    add_custom_command(
      OUTPUT ${object}
      COMMAND ${CMAKE_CXX_COMPILER} ${ZOR_DOS_FLAGS} -I${CMAKE_SOURCE_DIR} -MD -MF ${object}.d
              -c ${path} -o ${object}
      DEPENDS ${path}
      DEPFILE ${object}.d
      COMMENT "DOS: compiling ${relative}"
      VERBATIM)
  endif()
  set(${out} ${object} PARENT_SCOPE)
endfunction()

function(zor_add_dos_program)
  cmake_parse_arguments(P "RESIDENT" "NAME;CLASS;HEADER;CONSOLE" "SOURCES" ${ARGN})
  if(NOT P_CONSOLE MATCHES "^(screen|stdout)$")
    message(FATAL_ERROR "zor_add_dos_program(${P_NAME}): CONSOLE is screen or stdout")
  endif()
  set(main ${ZOR_DOS_OBJECT_DIR}/${P_NAME}_main.cpp)
  set(NAME ${P_NAME})
  set(CLASS ${P_CLASS})
  set(HEADER ${P_HEADER})
  configure_file(${ZOR_DOS_DIR}/program_main.cpp.in ${main} @ONLY)

  set(objects)
  foreach(source ${ZOR_DOS_RUNTIME_SOURCES} pc/dos/write_${P_CONSOLE}.cpp ${P_SOURCES} ${main})
    zor_dos_object(${source} object)
    list(APPEND objects ${object})
  endforeach()
  set(entry ${ZOR_DOS_OBJECT_DIR}/pc_dos_entry_S.o)
  get_property(done GLOBAL PROPERTY zor_dos_entry)
  if(NOT done)
    set_property(GLOBAL PROPERTY zor_dos_entry TRUE)
    add_custom_command(
      OUTPUT ${entry}
      COMMAND ${CMAKE_CXX_COMPILER} -m16 -march=i386 -I${CMAKE_SOURCE_DIR} -c
              ${ZOR_DOS_DIR}/entry.S -o ${entry}
      DEPENDS ${ZOR_DOS_DIR}/entry.S ${ZOR_DOS_DIR}/stub_count.h
      COMMENT "DOS: assembling pc/dos/entry.S"
      VERBATIM)
  endif()

  set(elf ${ZOR_DOS_OBJECT_DIR}/${P_NAME}.elf)
  set(exe ${ZOR_DOS_OUTPUT_DIR}/${P_NAME}.EXE)
  set(report ${ZOR_DOS_OUTPUT_DIR}/${P_NAME}.size)
  if(P_RESIDENT)
    set(order_dir ${ZOR_DOS_OBJECT_DIR}/${P_NAME})
    file(MAKE_DIRECTORY ${order_dir})
    set(sort_code
        COMMAND python3 ${ZOR_DOS_DIR}/startup_code.py ${order_dir}/zor_code_order.ld ${entry}
                ${objects})
    set(script -L ${order_dir} -T ${ZOR_DOS_DIR}/resident.ld)
  else()
    set(sort_code)
    set(script -T ${ZOR_DOS_DIR}/program.ld)
  endif()
  add_custom_command(
    OUTPUT ${elf} ${exe} ${report}
    ${sort_code}
    COMMAND ld -m elf_i386 -L ${ZOR_DOS_DIR} ${script} --gc-sections -o ${elf} ${entry}
            ${objects}
    COMMAND bash ${ZOR_DOS_DIR}/size_report.sh ${P_NAME} ${elf} ${exe} ${report}
    DEPENDS ${entry} ${objects} ${ZOR_DOS_DIR}/program.ld ${ZOR_DOS_DIR}/resident.ld
            ${ZOR_DOS_DIR}/mz_header.ld ${ZOR_DOS_DIR}/startup_code.py
            ${ZOR_DOS_DIR}/size_report.sh
    COMMENT "DOS: linking ${P_NAME}.EXE"
    VERBATIM)
  add_custom_target(dos_${P_NAME} DEPENDS ${exe} ${report})
  add_dependencies(dos dos_${P_NAME})
endfunction()
