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
# The generator of the x86 instruction tables is a build tool, not a unit.
list(FILTER QXC_BACKEND_SOURCES_i386 EXCLUDE REGEX "/cpu/x86/gen/")
file(GLOB_RECURSE QXC_BACKEND_SOURCES_powerpc64 CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cpu/powerpc64/*.cpp)
# The PowerPC build writes stabs as well (its XCOFF flavour derives from them).
list(APPEND QXC_BACKEND_SOURCES_powerpc64
     ${CMAKE_CURRENT_LIST_DIR}/formats/dbgstabs.cpp
     ${CMAKE_CURRENT_LIST_DIR}/formats/dbgstabs_syms.cpp)

# Files that are compiled on their own in the unity build (see QXC_UNITY_BUILD
# in the top-level CMakeLists.txt), each with the reason it cannot share a
# translation unit with its neighbours: "shares X" means that an earlier file
# of the list above defines a file-local X too.  Renaming such a helper (or
# moving a predicate two units need into the unit whose notion it asks about)
# takes the file off this list.
set(QXC_UNITY_EXCLUDED
  driver/classes/cstreams.cpp    # its constant max_int32 meets the routine of utilroutines.h
  driver/messageout.cpp          # shares guarded
  driver/widechars.cpp           # shares is_blank
  scanner/directives_module.cpp  # shares scanner
  scanner/options_macros.cpp     # shares is_digit
  scanner/scanner.cpp            # shares is_digit, mode_on
  scanner/scanner_cond.cpp       # shares is_blank, mode_on, scanner
  scanner/scanner_macros.cpp     # shares is_blank_or_tab, stop_after_fatal
  symbols/builtinsyms.cpp        # shares is_jvm_target
  symbols/symdef_forward.cpp     # shares load_undefineddef
  symbols/symdef_object.cpp      # shares text_of
  symbols/symdef_proc.cpp        # shares external_name_of, hex8
  symbols/symdef_record.cpp      # shares load_recorddef, text_of
  symbols/symtable_dup.cpp       # shares in_mode
  symbols/symtable_layout.cpp    # shares is_record_or_object_table
  symbols/symtable_lookup.cpp    # shares is_record_or_object_table, is_unit_level_table
  nodes/htypechk_assign.cpp      # shares is_jvm_target
  nodes/htypechk_overload.cpp    # shares is_member_table
  nodes/nadd_check_refs.cpp      # shares is_equality
  nodes/nadd_firstpass.cpp       # shares is_comparison
  nodes/nadd_simplify.cpp        # shares is_comparison, is_ordinal_constant
  nodes/ncal.cpp                 # shares copy_or_nil, current_routine
  nodes/ncal_check.cpp           # shares current_routine, in_mode, is_hidden
  nodes/ncal_check_hidden.cpp    # shares copy_or_nil, current_routine,
                                 #   is_class_or_static_method, is_class_reference,
                                 #   is_constructor, is_destructor, is_jvm_target,
                                 #   is_ordinal_constant, next_argument, ordinal_value
  nodes/ncal_firstpass.cpp       # shares is_procdef
  nodes/ncal_inline.cpp          # shares block_markers, first_argument, next_argument
  nodes/ncal_para.cpp            # shares is_jvm_target, next_argument, ordinal
  nodes/ncnv_arrayset.cpp        # shares ordinal_value
  nodes/ncnv_asis.cpp            # shares para, referenced_class, take
  nodes/ncnv_kinds_string.cpp    # shares is_ansi_wide_or_unicode
  nodes/nflw_forin.cpp           # shares intrinsic_of
  nodes/ngenutil.cpp             # shares as_void_pointer, ordinal, system_type
  nodes/ngenutil_tables.cpp      # shares is_embedded_target
  nodes/ninl_io.cpp              # shares is_managed_vm_target, ord_kind_of, para, take
  nodes/ninl_ordinal.cpp         # shares as_para, binary, is_managed_vm_target
  nodes/ninl_ordinal_fold.cpp    # shares as_para, is_negative, is_ordinal_constant, value_of
  nodes/ninl_other.cpp           # shares as_para, ie_bad_argument_chain,
                                 #   ie_lowering_class_missing, is_managed_vm_target,
                                 #   para, record_read, take
  nodes/ninl_string.cpp          # shares as_untyped_pointer, is_managed_vm_target,
                                 #   record_read
  nodes/nld.cpp                  # shares current_routine
  nodes/nld_assign.cpp           # shares is_empty_string_constant
  nodes/nmat.cpp                 # shares binary, leaves_checking, ord_kind_of, para, ref
  nodes/nmem.cpp                 # shares internal_conversion
  nodes/nobjc.cpp                # shares external_name_of
  nodes/nopt.cpp                 # shares para
  nodes/nset.cpp                 # shares binary_overload, boolean_constant,
                                 #   is_ordinal_constant, must_be_valid, ordinal_value
  nodes/objcnodes.cpp            # shares external_name_of
)
if(QXC_UNITY_EXCLUDED)
  list(TRANSFORM QXC_UNITY_EXCLUDED PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
  set_source_files_properties(${QXC_UNITY_EXCLUDED} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
