# Sets exception_heap_object: the C++ runtime's allocator for exception objects, renamed so that it
# goes past the module's heap to the C runtime's.
#
# A host that keeps one of our exceptions in a std::exception_ptr releases it with its own free.

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
set(exception_heap_object ${PROJECT_BINARY_DIR}/ExceptionHeap.obj)
add_custom_command(OUTPUT ${exception_heap_object} DEPENDS ${runtime} VERBATIM
    COMMAND ${CMAKE_AR} x ${runtime} eh_alloc.o
    COMMAND ${CMAKE_OBJCOPY} --redefine-sym malloc=__real_malloc --redefine-sym free=__real_free
            eh_alloc.o ${exception_heap_object})
