# tlv_module(<name> [DEPS <libs...>] [SCREENS_DEPS <libs...>])
# Two static libraries per module folder:
#   tlv_<name>          its logic: every .cpp at the top of the folder. Never Qt Widgets: the
#                       build stops when a logic source includes a Qt Widgets or screens
#                       header, and configuring stops when a logic library links them.
#   tlv_<name>_screens  its windows (screens/), over the logic, tlv_ui and Qt Widgets.
# Adding a file needs no edit here (CONFIGURE_DEPENDS).
function(tlv_module name)
  cmake_parse_arguments(M "" "" "DEPS;SCREENS_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(tlv_${name} STATIC ${_src})
  target_include_directories(tlv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(tlv_${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(tlv_${name} PUBLIC ${M_DEPS})
  tlv_logic_layer(tlv_${name} ${_src})

  file(GLOB _screens CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.h)
  if(_screens)
    add_library(tlv_${name}_screens STATIC ${_screens})
    target_include_directories(tlv_${name}_screens PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(tlv_${name}_screens PRIVATE -Wall -Wextra -Werror)
    target_link_libraries(tlv_${name}_screens PUBLIC tlv_${name} tlv_ui Qt6::Widgets
                          ${M_SCREENS_DEPS})
  endif()
endfunction()

# tlv_logic_layer(<target> <sources...>)
# Marks a library as logic: its sources are checked before it compiles, and its link
# libraries when configuring ends (tlv_check_layers).
function(tlv_logic_layer target)
  set_property(GLOBAL APPEND PROPERTY TLV_LOGIC_LIBS ${target})
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer.stamp)
  list(JOIN ARGN "|" _sources)
  list(JOIN TLV_WIDGETS_INCLUDE_DIRS "|" _dirs)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DSOURCES=${_sources}
            -DWIDGETS_DIRS=${_dirs} -DSTAMP=${_stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLogicLayer.cmake
    DEPENDS ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/CheckLogicLayer.cmake
    COMMENT "Checking that ${target} stays free of Qt Widgets" VERBATIM)
  add_custom_target(${target}_layer DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_layer)
endfunction()

# Fails configuring when a logic library links Qt Widgets, a screens library or tlv_ui,
# directly or through another library.
function(tlv_check_layers)
  get_property(_logic GLOBAL PROPERTY TLV_LOGIC_LIBS)
  foreach(lib ${_logic})
    set(_todo ${lib})
    set(_seen)
    while(_todo)
      list(POP_FRONT _todo t)
      if(t IN_LIST _seen)
        continue()
      endif()
      list(APPEND _seen ${t})
      if(t MATCHES "^(Qt6::Widgets|Qt6::PrintSupport|tlv_ui|tlv_app|.*_screens)$")
        message(FATAL_ERROR "${lib} is a logic library but links ${t}: windows belong in "
                            "the module's screens library")
      endif()
      if(TARGET ${t})
        get_target_property(_deps ${t} LINK_LIBRARIES)
        if(_deps)
          list(APPEND _todo ${_deps})
        endif()
      endif()
    endwhile()
  endforeach()
endfunction()

# tlv_test(<name> <sources...> DEPS <libs...>)
# PROPERTIES: further ctest properties of every test of the program.
function(tlv_test name)
  cmake_parse_arguments(T "" "" "DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${name} PRIVATE tlv_testsupport ${T_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${T_PROPERTIES})
endfunction()
