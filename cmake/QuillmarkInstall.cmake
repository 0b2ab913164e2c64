# The framework as a library others build on: `cmake --install` puts the libraries, their public
# headers and the CMake package in place, so that a program elsewhere says
#   find_package(Quillmark REQUIRED)
#   target_link_libraries(my_program PRIVATE Quillmark::framework Quillmark::text)
# and the programs of this project with a desktop entry and an icon each.
include(CMakePackageConfigHelpers)

set(QM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quillmark)

# ---- Libraries and their public headers ----------------------------------------------------------

# qm_install_library(target NAME exported-name FOLDER folder HEADERS ...)
# The library goes into the package as Quillmark::<NAME>. HEADERS are the folder's public ones, the
# headers a program includes (or that those include); the rest of the folder is the library's own.
function(qm_install_library target)
  cmake_parse_arguments(ARG "" "NAME;FOLDER" "HEADERS" ${ARGN})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${ARG_NAME})
  install(TARGETS ${target} EXPORT QuillmarkTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  list(TRANSFORM ARG_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/${ARG_FOLDER}/)
  install(FILES ${ARG_HEADERS} DESTINATION ${QM_INSTALL_INCLUDEDIR}/${ARG_FOLDER})
endfunction()

# The platform: the published Win32, Direct3D 8 and D3DX 8 headers, the resource records a
# program's resource script fills, and the test seams a program's own headless tests use.
# What the two platform libraries share (the window bridge), no header of it public.
qm_install_library(qm_bridge NAME bridge FOLDER platform/bridge HEADERS)
qm_install_library(qm_win32 NAME win32 FOLDER platform/win32 HEADERS
  windows.h windef.h winbase.h winuser.h wingdi.h winclock.h winnls.h wincursor.h commdlg.h resources.h
  test_seams.h clock_seams.h gdi_seams.h)
qm_install_library(qm_d3d8 NAME d3d8 FOLDER platform/d3d8 HEADERS
  d3d8.h d3d8types.h d3d8caps.h test_seams.h)
qm_install_library(qm_d3dx8 NAME d3dx8 FOLDER platform/d3dx8 HEADERS
  d3dx8.h d3dx8math.h d3dx8tex.h)
qm_install_library(qm_util NAME util FOLDER util HEADERS
  dx_util.h d3d_util.h device_cursor.h)
qm_install_library(qm_text NAME text FOLDER text HEADERS
  d3d_font.h d3d_font_dot3.h font_vertex.h)
qm_install_library(qm_framework NAME framework FOLDER framework HEADERS
  d3d_app.h d3d_res.h)

# ---- The CMake package ---------------------------------------------------------------------------

install(EXPORT QuillmarkTargets NAMESPACE Quillmark:: DESTINATION ${QM_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuillmarkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/QuillmarkConfig.cmake INSTALL_DESTINATION ${QM_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/QuillmarkConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/QuillmarkConfig.cmake ${PROJECT_BINARY_DIR}/QuillmarkConfigVersion.cmake
  DESTINATION ${QM_INSTALL_CMAKEDIR})

# ---- Programs ------------------------------------------------------------------------------------

# qm_install_program(target CAPTURE name NAME "..." COMMENT "..." [ICON_SIZE pixels])
# The program, its desktop entry and its icon. The icon is the program's own (the icon its window
# carries), written as a PNG at build time by the capture tool's program of that CAPTURE name;
# ICON_SIZE is the side of its icon group's largest image (32 unless said otherwise).
function(qm_install_program target)
  cmake_parse_arguments(ARG "" "CAPTURE;NAME;COMMENT;ICON_SIZE" "" ${ARGN})
  if(NOT ARG_ICON_SIZE)
    set(ARG_ICON_SIZE 32)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(icon ${PROJECT_BINARY_DIR}/icons/${target}.png)
  # Leak checking is for the tests; a sanitized build still makes its icon.
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:quillmark-capture> --program ${ARG_CAPTURE} --icon ${icon}
    DEPENDS quillmark-capture
    COMMENT "Writing the icon of ${target}")
  add_custom_target(${target}-icon ALL DEPENDS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${ARG_ICON_SIZE}x${ARG_ICON_SIZE}/apps)

  set(QM_DESKTOP_NAME ${ARG_NAME})
  set(QM_DESKTOP_COMMENT ${ARG_COMMENT})
  set(QM_DESKTOP_EXEC ${target})
  set(QM_DESKTOP_ICON ${target})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.desktop.in ${PROJECT_BINARY_DIR}/desktop/${target}.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/desktop/${target}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endfunction()

qm_install_program(quillmark CAPTURE demo NAME "Quillmark" COMMENT "Dot3 bump-mapped text")
qm_install_program(quillmark-scene CAPTURE scene NAME "Quillmark Scene" COMMENT "A lit, textured and fogged 3D landscape")
