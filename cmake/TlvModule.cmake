# tlv_module(<name> [DEPS <libs...>])
# One static library per module folder: every .cpp at the top of the folder and in
# its screens/ subfolder. Adding a file needs no edit here (CONFIGURE_DEPENDS).
function(tlv_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.h)
  add_library(tlv_${name} STATIC ${_src})
  target_include_directories(tlv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(tlv_${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(tlv_${name} PUBLIC ${M_DEPS})
endfunction()

# tlv_test(<name> <sources...> DEPS <libs...>)
function(tlv_test name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${name} PRIVATE tlv_testsupport ${T_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
