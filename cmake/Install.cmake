include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS Quillo EXPORT Quillo INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES logger/Quillo.h TYPE INCLUDE)
install(DIRECTORY platform/include/Quillo TYPE INCLUDE)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Quillo)
install(EXPORT Quillo NAMESPACE Quillo:: FILE QuilloConfig.cmake DESTINATION ${package_folder})
write_basic_package_version_file(QuilloConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuilloConfigVersion.cmake DESTINATION ${package_folder})

# Relative to the file itself, since the prefix can still be chosen at installation.
file(RELATIVE_PATH pkgconfig_to_headers
     ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
# With -static the linker takes only libNAME.a, so the import library goes by its whole name.
string(REGEX REPLACE "\\.a$" "" pkgconfig_library Quillo${CMAKE_IMPORT_LIBRARY_SUFFIX})
configure_file(cmake/Quillo.pc.in Quillo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/Quillo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
