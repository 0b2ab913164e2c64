# Warnings for the project's own targets; third-party code is not touched.
function(qm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter
    -Wno-missing-field-initializers)
  if(QM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QM_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# A library of the architecture: sources from its folder, the project root on the include path.
function(qm_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;PUBLIC_INCLUDES" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder whose code has not arrived yet still yields its target.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${empty} "")
    set(ARG_SOURCES ${empty})
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  # The source tree while building; the same layout under include/quillmark once installed.
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${QM_INSTALL_INCLUDEDIR}>)
  foreach(dir ${ARG_PUBLIC_INCLUDES})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${dir}>
      $<INSTALL_INTERFACE:${QM_INSTALL_INCLUDEDIR}/${relative}>)
  endforeach()
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  qm_warnings(${target})
endfunction()
