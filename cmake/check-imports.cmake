# Checks that each Windows program imports only the DLLs that a list allows, and prints what
# each imports.
#
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DDLLS=cmake/windows-dlls.txt
#         "-DPROGRAMS=a.exe;b.exe" -P cmake/check-imports.cmake
#
# DLLS names one DLL a line; blank lines and lines starting with # are passed over. Fails on the
# first program that imports any other DLL, or whose imports cannot be read.
cmake_minimum_required(VERSION 3.25)  # IN_LIST and the other current rules in script mode

foreach(variable OBJDUMP DLLS PROGRAMS)
  if(NOT ${variable})
    message(FATAL_ERROR "check-imports: ${variable} is not set")
  endif()
endforeach()

file(STRINGS "${DLLS}" lines)
set(allowed)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(TOLOWER "${line}" line)
  list(APPEND allowed "${line}")
endforeach()

foreach(program IN LISTS PROGRAMS)
  get_filename_component(name "${program}" NAME)
  execute_process(COMMAND "${OBJDUMP}" -p "${program}" OUTPUT_VARIABLE dump
                  ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "check-imports: ${OBJDUMP} cannot read ${program}: ${error}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${dump}")
  if(NOT entries)
    message(FATAL_ERROR "check-imports: no imported DLL found in ${program}")
  endif()
  set(imports)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^DLL Name: " "" dll "${entry}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    if(NOT lower IN_LIST allowed)
      message(FATAL_ERROR "check-imports: ${name} imports ${dll}, which is not one of Windows' "
                          "own DLLs (${DLLS})")
    endif()
    list(APPEND imports "${dll}")
  endforeach()
  list(JOIN imports " " imports)
  message("${name} imports ${imports}")
endforeach()
