# Install layout, under the prefix:
#   lib/      KorvantoSifteronx64.so, KorvantoSifteronVestrelx64.so ("x86"
#             in the i386 build), libKorvantoCore.so and ParserResources/
#             side by side, as the main library looks for its dedicated
#             library and its default resources in its own folder;
#   bin/      sifteron, sftres-pack;
#   include/  the public headers and every header they include;
#   lib/cmake/KorvantoSifteron/, lib/pkgconfig/KorvantoSifteron.pc.
# Installed files find each other through $ORIGIN only, never through the
# build tree.
include(CMakePackageConfigHelpers)

set(SFT_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KorvantoSifteron)

file(RELATIVE_PATH sft_lib_from_bin /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set_target_properties(sifteron sftres-pack PROPERTIES INSTALL_RPATH "$ORIGIN/${sft_lib_from_bin}")

set_target_properties(KorvantoSifteron PROPERTIES EXPORT_NAME Sifteron)
set_target_properties(KorvantoCore PROPERTIES EXPORT_NAME Core)

install(TARGETS KorvantoSifteron KorvantoCore EXPORT KorvantoSifteronTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS KorvantoSifteronVestrel LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS sifteron sftres-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES
  ${PROJECT_SOURCE_DIR}/include/KorvantoSifteron.h
  ${PROJECT_SOURCE_DIR}/include/KorvantoSifteronResult.h
  ${PROJECT_SOURCE_DIR}/include/KorvantoSifteronVestrel.h
  ${PROJECT_SOURCE_DIR}/include/sifteron_export.h
  ${PROJECT_SOURCE_DIR}/core/KorvantoCore.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT KorvantoSifteronTargets NAMESPACE Korvanto:: DESTINATION ${SFT_CMAKE_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KorvantoSifteronConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KorvantoSifteronConfig.cmake INSTALL_DESTINATION ${SFT_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KorvantoSifteronConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KorvantoSifteronConfig.cmake
  ${PROJECT_BINARY_DIR}/KorvantoSifteronConfigVersion.cmake DESTINATION ${SFT_CMAKE_PACKAGE_DIR})

# The pkg-config file finds the prefix from its own folder, so that an install
# with "cmake --install --prefix" anywhere stays usable.
file(RELATIVE_PATH SFT_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/KorvantoSifteron.pc.in ${PROJECT_BINARY_DIR}/KorvantoSifteron.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/KorvantoSifteron.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
