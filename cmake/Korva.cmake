# korva_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1])
# One GoogleTest binary, run with the offscreen platform and no display: it never reaches an X server.
function(korva_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE korva_soutien_tests ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set(labels unitaire)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${labels}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;DISPLAY=;KORVA_ARTEFACTS=${CMAKE_BINARY_DIR}/artefacts"
    TIMEOUT 300)
endfunction()
