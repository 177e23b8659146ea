# Checks that every C++ source of the project is formatted as .clang-format says.
#
#   cmake -DCLANG_FORMAT=clang-format -DROOT=SOURCE_DIR -P cmake/check-format.cmake
#
# Prints each difference and fails when there is any; `clang-format -i FILE` fixes a file.
cmake_minimum_required(VERSION 3.25)  # IN_LIST and the other current rules in script mode

foreach(variable CLANG_FORMAT ROOT)
  if(NOT ${variable})
    message(FATAL_ERROR "check-format: ${variable} is not set")
  endif()
endforeach()
set(patterns)
foreach(folder src tests bench fuzz packaging)
  list(APPEND patterns "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
endforeach()
file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
if(NOT files)
  message(FATAL_ERROR "check-format: no source found under ${ROOT}")
endif()
list(LENGTH files count)
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check-format: the files above differ from .clang-format "
                      "(clang-format -i FILE fixes them)")
endif()
message("check-format: ${count} files as .clang-format says")
