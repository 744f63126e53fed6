# Shared build helpers.

# Adds each named folder that has a CMakeLists.txt.
function(bw_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order.
function(bw_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# bw_add_gtest(<name> [QT_APP | CORE_APP] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, its tests registered with CTest. Tests run without
# a screen (offscreen Qt platform) from the runtime folder, where the program's
# data folders and the NKDsp1 library sit. QT_APP runs the tests inside a
# QApplication, CORE_APP inside a QCoreApplication (tests/common/qt_main.cpp).
function(bw_add_gtest name)
  cmake_parse_arguments(ARG "QT_APP;CORE_APP" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT_APP)
    set(main_lib bw_test_qtmain)
  elseif(ARG_CORE_APP)
    set(main_lib bw_test_coremain)
  else()
    set(main_lib GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main_lib})
  add_dependencies(${name} bw_data)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${BW_RUNTIME_DIR}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# bw_xvfb_command(<var> <screen> [server arguments...])
# The command that runs a test on an X server of its own (xvfb-run) with one
# screen of the size given ("1600x1000x24"); empty when xvfb-run is missing. The
# server stays as it is when its last client leaves (-noreset): the tests start
# and stop programs and short clients one after another, and a connection made
# while a server resets can fail.
function(bw_xvfb_command var screen)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    string(JOIN " " server_args "-screen 0 ${screen}" ${ARGN} -noreset)
    set(${var} ${XVFB_RUN} -a -s "${server_args}" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
