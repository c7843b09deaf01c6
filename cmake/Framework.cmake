# Helpers for the framework's two build variants.
#
# Every framework folder is compiled twice from the same sources: the reader
# variant (target NAME) and the converter variant (target NAME_conv), which
# differs only by the FRAMEWORK_CONVERTER compile definition. Sources are the
# folder's *.cpp files.
#
# In the converter variant, framework objects report through the converter's
# own Error and ErrorHandler (converter/startup, library converter_errors,
# with the message catalogues of converter_messages), so every _conv library
# and test links them and sees the project root as an include directory
# ("converter/startup/ErrorHandler.h"). The static libraries then depend on
# each other in a cycle, which CMake repeats on the link line.

set(FRAMEWORK_VARIANTS reader converter)

function(framework_variant_suffix variant out)
  if(variant STREQUAL "converter")
    set(${out} "_conv" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# framework_library(NAME [DEPS framework libs...] [LIBS external libs...])
function(framework_library name)
  cmake_parse_arguments(FL "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(variant ${FRAMEWORK_VARIANTS})
    framework_variant_suffix(${variant} sfx)
    set(target ${name}${sfx})
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/Frameworks)
    if(variant STREQUAL "converter")
      target_compile_definitions(${target} PUBLIC FRAMEWORK_CONVERTER=1)
      target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
      target_link_libraries(${target} PUBLIC converter_errors converter_messages)
    endif()
    foreach(dep ${FL_DEPS})
      target_link_libraries(${target} PUBLIC ${dep}${sfx})
    endforeach()
    if(FL_LIBS)
      target_link_libraries(${target} PUBLIC ${FL_LIBS})
    endif()
  endforeach()
endfunction()

# framework_test(NAME DEPS framework libs... [LIBS external libs...])
# Builds the *.cpp files of the current test folder into NAME_tests (reader
# variant) and NAME_tests_conv (converter variant); test names are prefixed
# with the variant.
function(framework_test name)
  cmake_parse_arguments(FT "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(variant ${FRAMEWORK_VARIANTS})
    framework_variant_suffix(${variant} sfx)
    set(target ${name}_tests${sfx})
    add_executable(${target} ${srcs})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    foreach(dep ${FT_DEPS})
      target_link_libraries(${target} PRIVATE ${dep}${sfx})
    endforeach()
    if(variant STREQUAL "converter")
      target_link_libraries(${target} PRIVATE converter_errors converter_messages)
    endif()
    target_link_libraries(${target} PRIVATE ${FT_LIBS} GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
      TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      TOOLS_BIN_DIR="${PROJECT_BINARY_DIR}/tools")
    gtest_discover_tests(${target} TEST_PREFIX "${variant}." DISCOVERY_MODE PRE_TEST)
  endforeach()
endfunction()
