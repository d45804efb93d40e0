# How the shipped Windows program is built, beside the rest of the Windows
# build (tests, tools), which keeps the "-posix" compilers that GoogleTest
# and the tests' threads need.
#
# The program starts no thread, so it takes the "win32" thread model: the
# posix model's runtime pulls winpthread in (through the guard variables of
# static locals, the exception allocator's lock and the clocks), 28 KiB the
# program never uses. Its own code is optimised at link time as one unit;
# GCC 12 crashes in its default partitioning of this program (an internal
# compiler error in binds_to_current_def_p), so the whole program is one
# partition.

# The shipped program's build of a target: the win32 thread model and
# link-time optimisation.
function(balance_build_as_shipped target)
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/win32-thread-model
    CXX_LINKER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/win32-thread-model
    INTERPROCEDURAL_OPTIMIZATION ON)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -flto-partition=one)
  endif()
endfunction()

# A second build of the static library FROM, named TO, as the shipped program
# is built: the same sources, include folders and libraries. Libraries that
# have such a build themselves are replaced by it (pass them as
# REPLACE lib shipped_lib ...). Call it where FROM is made, after its last
# source is added: source file properties hold only in their own folder.
function(balance_shipped_copy to from)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "REPLACE")
  get_target_property(sources ${from} SOURCES)
  add_library(${to} STATIC ${sources})
  foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES COMPILE_DEFINITIONS
                   INTERFACE_COMPILE_DEFINITIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value ${from} ${property})
    if(value)
      if(property MATCHES "LINK_LIBRARIES$" AND arg_REPLACE)
        set(replacements ${arg_REPLACE})
        while(replacements)
          list(POP_FRONT replacements old new)
          list(TRANSFORM value REPLACE "^${old}$" "${new}")
        endwhile()
      endif()
      set_property(TARGET ${to} PROPERTY ${property} ${value})
    endif()
  endforeach()
  balance_build_as_shipped(${to})
endfunction()
