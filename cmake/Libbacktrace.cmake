# The target quillo_backtrace: the libbacktrace that comes with GCC.
#
# It is linked as a copy whose calls of mmap and munmap are renamed, so that
# platform/posix/CallStack.cpp can give back the memory that libbacktrace never frees.

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
                OUTPUT_VARIABLE original OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(REPLACE_FILENAME original include/backtrace.h OUTPUT_VARIABLE header)
if(NOT EXISTS "${original}" OR NOT EXISTS "${header}")
    message(FATAL_ERROR "Quillo needs the libbacktrace that comes with GCC: install g++.")
endif()

# The header is copied because its folder also holds GCC's own, which Clang cannot read.
set(folder ${PROJECT_BINARY_DIR}/libbacktrace)
configure_file(${header} ${folder}/backtrace.h COPYONLY)
execute_process(COMMAND ${CMAKE_OBJCOPY} --redefine-sym mmap=QuilloMapSymbols
                        --redefine-sym munmap=QuilloUnmapSymbols ${original} ${folder}/renamed.a
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${folder}/renamed.a ${folder}/libbacktrace.a COPYONLY) # Only when it has changed.

add_library(quillo_backtrace STATIC IMPORTED)
set_target_properties(quillo_backtrace PROPERTIES
    IMPORTED_LOCATION ${folder}/libbacktrace.a INTERFACE_INCLUDE_DIRECTORIES ${folder})
