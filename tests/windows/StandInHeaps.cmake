# The stand-in for the shared memory manager: each variant as heaps/<variant>/borlndmm.dll.

set(heaps ${CMAKE_CURRENT_BINARY_DIR}/heaps)
target_compile_definitions(quillo_tests PRIVATE QUILLO_HEAPS="${heaps}")
target_compile_definitions(quillo_host PRIVATE QUILLO_HEAPS="${heaps}")

add_library(quillo_heap OBJECT windows/StandInHeap.cpp)
target_include_directories(quillo_heap PRIVATE ${PROJECT_SOURCE_DIR})

# The variant lacks the entries that match the pattern.
function(add_stand_in_heap variant lacking)
    set(entries SysGetMem$qqri SysFreeMem$qqrpv SysReallocMem$qqrpvi SysAllocMem$qqri
                SysRegisterExpectedMemoryLeak$qqrpi SysUnregisterExpectedMemoryLeak$qqrpi
                HeapAddRef$qqrv HeapRelease$qqrv)
    list(FILTER entries EXCLUDE REGEX ${lacking})
    list(TRANSFORM entries REPLACE "^([A-Za-z]+).+" "\"@Borlndmm@\\0\" = \\1")
    list(JOIN entries "\n" exports)
    file(GENERATE OUTPUT ${heaps}/${variant}.def CONTENT "EXPORTS\nCounts\n${exports}\n")

    add_library(quillo_heap_${variant} MODULE ${heaps}/${variant}.def)
    target_link_libraries(quillo_heap_${variant} PRIVATE quillo_heap)
    set_target_properties(quillo_heap_${variant} PROPERTIES
        PREFIX "" OUTPUT_NAME borlndmm LIBRARY_OUTPUT_DIRECTORY ${heaps}/${variant})
    add_dependencies(quillo_tests quillo_heap_${variant})
endfunction()

add_stand_in_heap(complete "^$")
add_stand_in_heap(no_optional_entries "SysAllocMem|Leak")
add_stand_in_heap(no_add_ref HeapAddRef)
add_stand_in_heap(no_release HeapRelease)
add_stand_in_heap(no_entries ".")
add_stand_in_heap(no_get SysGetMem)
add_stand_in_heap(no_free SysFreeMem)
add_stand_in_heap(no_realloc SysReallocMem)
