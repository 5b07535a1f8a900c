# Helpers shared by the targets of the tree.

# clavory_glob_sources(<var> <dir>...): every .cpp/.c below the folders, tests excluded.
function(clavory_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${dir}/*.cpp ${dir}/*.c ${dir}/*.h ${dir}/*.hpp)
    list(APPEND files ${found})
  endforeach()
  list(FILTER files EXCLUDE REGEX "/tests/")
  list(FILTER files EXCLUDE REGEX "\\.mm$")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# clavory_add_tests(<dir> LIBS <libs...> [ENV <k=v>] [LABELS <labels...>])
# One GoogleTest executable per test_*.cpp file of the folder.
function(clavory_add_tests dir)
  cmake_parse_arguments(T "SERIAL" "" "LIBS;ENV;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/test_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(group ${dir} NAME)
    set(target ${group}_${name})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    target_compile_definitions(${target} PRIVATE CLAVORY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # Empty values would shift the property pairs, so only the given ones are passed.
    set(props TIMEOUT 300)
    if(T_ENV)
      list(APPEND props ENVIRONMENT "${T_ENV}")
    endif()
    if(T_LABELS)
      list(APPEND props LABELS "${T_LABELS}")
    endif()
    if(T_SERIAL)
      list(APPEND props RUN_SERIAL TRUE)
    endif()
    # Each test program runs in a folder of its own, so that the files its tests leave
    # (the library log above all) never mix with those of programs running beside it.
    set(workdir ${CMAKE_CURRENT_BINARY_DIR}/run/${target})
    file(MAKE_DIRECTORY ${workdir})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${workdir}
      PROPERTIES ${props})
  endforeach()
endfunction()
