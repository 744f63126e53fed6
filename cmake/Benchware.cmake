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
