# Source lists of the compiler.  Each unit of the compiler is one .h/.cpp pair
# in the folder of its subsystem (see docs/architecture.md); every .cpp of the
# processor-independent folders belongs to all three deliverables, every .cpp
# under cpu/<processor>/ only to that processor's deliverable.

set(QXC_MAIN_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/driver/mainprogram.cpp
)

set(QXC_COMMON_DIRS driver scanner symbols nodes parser modules codegen ncg
    metadata output link optimise)
set(QXC_COMMON_SOURCES)
foreach(dir IN LISTS QXC_COMMON_DIRS)
  file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${dir}/*.cpp)
  list(APPEND QXC_COMMON_SOURCES ${dir_sources})
endforeach()
list(REMOVE_ITEM QXC_COMMON_SOURCES ${QXC_MAIN_SOURCES})

# Processor back ends: each deliverable links only its own.  The i386 build
# also brings the further object formats and operating-system targets.
file(GLOB_RECURSE QXC_BACKEND_SOURCES_aarch64 CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cpu/aarch64/*.cpp)
file(GLOB_RECURSE QXC_BACKEND_SOURCES_i386 CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/cpu/x86/*.cpp
     ${CMAKE_CURRENT_LIST_DIR}/formats/*.cpp
     ${CMAKE_CURRENT_LIST_DIR}/targets/*.cpp)
file(GLOB_RECURSE QXC_BACKEND_SOURCES_powerpc64 CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cpu/powerpc64/*.cpp)
