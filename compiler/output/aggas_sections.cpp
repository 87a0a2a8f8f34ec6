// Section names and section directives of the GNU assembler writer, with the
// Mach-O names of the Apple variant and the folded sections of the a.out one.
#include <cstdint>
#include <string>

#include "codegen/aasmtai.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "output/aggas.h"

namespace qxc {

namespace {

// Section names by type: the standard table and the one used for
// position-independent code, which differs in five rows.
const char* const gas_standard_section_names[TAsmSectiontype_count] = {
    "",                                  // sec_none
    "",                                  // sec_user
    ".text",                             // sec_code
    ".data",                             // sec_data
    ".data",                             // sec_rodata
    ".rodata",                           // sec_rodata_norel
    ".bss",                              // sec_bss
    ".threadvar",                        // sec_threadvar
    ".pdata",                            // sec_pdata
    "",                                  // sec_stub
    "__DATA,__nl_symbol_ptr",            // sec_data_nonlazy
    "__DATA,__la_symbol_ptr",            // sec_data_lazy
    "__DATA,__mod_init_func",            // sec_init_func
    "__DATA,__mod_term_func",            // sec_term_func
    ".stab",                             // sec_stab
    ".stabstr",                          // sec_stabstr
    ".idata$2",                          // sec_idata2
    ".idata$4",                          // sec_idata4
    ".idata$5",                          // sec_idata5
    ".idata$6",                          // sec_idata6
    ".idata$7",                          // sec_idata7
    ".edata",                            // sec_edata
    ".eh_frame",                         // sec_eh_frame
    ".debug_frame",                      // sec_debug_frame
    ".debug_info",                       // sec_debug_info
    ".debug_line",                       // sec_debug_line
    ".debug_abbrev",                     // sec_debug_abbrev
    ".debug_aranges",                    // sec_debug_aranges
    ".debug_ranges",                     // sec_debug_ranges
    ".kzr",                              // sec_kzr
    ".toc",                              // sec_toc
    ".init",                             // sec_init
    ".fini",                             // sec_fini
    ".objc_class",                       // sec_objc_class
    ".objc_meta_class",                  // sec_objc_meta_class
    ".objc_cat_cls_meth",                // sec_objc_cat_cls_meth
    ".objc_cat_inst_meth",               // sec_objc_cat_inst_meth
    ".objc_protocol",                    // sec_objc_protocol
    ".objc_string_object",               // sec_objc_string_object
    ".objc_cls_meth",                    // sec_objc_cls_meth
    ".objc_inst_meth",                   // sec_objc_inst_meth
    ".objc_cls_refs",                    // sec_objc_cls_refs
    ".objc_message_refs",                // sec_objc_message_refs
    ".objc_symbols",                     // sec_objc_symbols
    ".objc_category",                    // sec_objc_category
    ".objc_class_vars",                  // sec_objc_class_vars
    ".objc_instance_vars",               // sec_objc_instance_vars
    ".objc_module_info",                 // sec_objc_module_info
    ".objc_class_names",                 // sec_objc_class_names
    ".objc_meth_var_types",              // sec_objc_meth_var_types
    ".objc_meth_var_names",              // sec_objc_meth_var_names
    ".objc_selector_strs",               // sec_objc_selector_strs
    ".objc_protocol_ext",                // sec_objc_protocol_ext
    ".objc_class_ext",                   // sec_objc_class_ext
    ".objc_property",                    // sec_objc_property
    ".objc_image_info",                  // sec_objc_image_info
    ".objc_cstring_object",              // sec_objc_cstring_object
    ".objc_sel_fixup",                   // sec_objc_sel_fixup
    "__DATA,__objc_data",                // sec_objc_data
    "__DATA,__objc_const",               // sec_objc_const
    ".objc_superrefs",                   // sec_objc_sup_refs
    "__DATA, __datacoal_nt,coalesced",   // sec_data_coalesced
    ".objc_classlist",                   // sec_objc_classlist
    ".objc_nlclasslist",                 // sec_objc_nlclasslist
    ".objc_catlist",                     // sec_objc_catlist
    ".obcj_nlcatlist",                   // sec_objc_nlcatlist
    ".objc_protolist",                   // sec_objc_protolist
    ".stack",                            // sec_stack
    ".heap",                             // sec_heap
};

}  // namespace

// The table is indexed by the ordinal of the type, so its rows must stay in the order of
// TAsmSectiontype. This reads the standard row even when position-independent code is on;
// compose_section_name makes that choice for itself.
const char* gas_standard_section_name(TAsmSectiontype type) { return gas_standard_section_names[type]; }

namespace {

// The rows in which the position-independent table differs.
const char* gas_pic_section_name(TAsmSectiontype type) {
  // Writable data and both kinds of read-only data end up in one ".data.rel" here. Targets that
  // need them apart, such as Android, replace the result afterwards in compose_section_name.
  switch (type) {
    case sec_data:
    case sec_rodata:
    case sec_rodata_norel:
      return ".data.rel";
    case sec_objc_data:
      return "__DATA, __objc_data";
    case sec_objc_const:
      return "__DATA, __objc_const";
    default:
      return gas_standard_section_names[type];
  }
}

// Indexed by the ordinal of TAsmSectionOrder, so the three strings must follow the order of that
// enumeration. The separator stands between the section and the symbol name: index 1 turns ".text"
// and "main" into ".text.n_main".
const char* const gas_section_order_separators[] = {".b_", ".n_", ".z_"};

// Decides whether section_flags_text hands out COFF letters. The Windows CE targets are not
// included; gas_has_tls_section adds them itself.
bool gas_is_windows_pe_target(tsystem system) {
  return system == system_i386_Win32 || system == system_x86_64_win64;
}

// The targets whose thread variables live in ".tls".
bool gas_has_tls_section(tsystem system) {
  return gas_is_windows_pe_target(system) || system == system_arm_wince || system == system_i386_wince;
}

// Read from the current settings at each call, so the answer can change whenever those settings
// do. Nothing here is cached.
bool gas_create_pic() { return current_settings.module_switches.contains(cs_create_pic); }

// The Darwin targets whose Objective-C run time uses the fragile sections.
bool gas_uses_fragile_objc_sections(tsystem system) {
  // The i386 iPhone simulator is not in this pair, so it gets the names of the newer run time
  // although its processor is the same as that of i386 Darwin.
  return system == system_powerpc_darwin || system == system_i386_darwin;
}

// The line ending the output file writes, for names that span lines.
std::string gas_line_break_text() {
  // When linking is left to the target, the file is read there, so the target's line ending
  // applies instead of the host's.
  const tsysteminfo& system =
      current_settings.global_switches.contains(cs_link_on_target) ? target_system : host_system;
  // A system entry without a newline text falls back to "\n". Otherwise the lines of a multi-line
  // section name would run together.
  return system.newline.empty() ? std::string("\n") : system.newline.str();
}

// The Mach-O segment and section of an Objective-C section type.
const char* gas_objc_section_name(TAsmSectiontype type) {
  // The names below mean something only to a Mach-O assembler.
  // TAppleGNUAssembler::compose_section_name tests the family before it calls this, so the error
  // marks a call from elsewhere.
  if (!is_darwin_family(target_system.system)) report_internal_error(2016010102);
  const bool fragile = gas_uses_fragile_objc_sections(target_system.system);
  // The names come without ".section ", which the caller puts in front. Under the newer run time
  // several types share "__DATA, __objc_const", so the section name alone does not tell which type
  // was asked for.
  switch (type) {
    case sec_objc_class:
      return fragile ? "__OBJC, __class, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_meta_class:
      return fragile ? "__OBJC, __meta_class, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_cat_cls_meth:
      return fragile ? "__OBJC, __cat_cls_meth, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_cat_inst_meth:
      return fragile ? "__OBJC, __cat_inst_meth, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_protocol:
      // This type has a section only in the fragile layout. Asking for it under the newer run time
      // is an internal error, because there is no name to fall back on; symbols, category and
      // module info are handled the same way.
      if (!fragile) report_internal_error(2015010605);
      return "__OBJC, __protocol, regular, no_dead_strip";
    case sec_objc_cls_meth:
      return fragile ? "__OBJC, __cls_meth, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_inst_meth:
      return fragile ? "__OBJC, __inst_meth, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_cls_refs:
      return fragile ? "__OBJC, __cls_refs, literal_pointers, no_dead_strip"
                     : "__DATA, __objc_clsrefs, regular, no_dead_strip";
    case sec_objc_message_refs:
      return fragile ? "__OBJC, __message_refs, literal_pointers, no_dead_strip"
                     : "__DATA, __objc_selrefs, literal_pointers, no_dead_strip";
    case sec_objc_symbols:
      if (!fragile) report_internal_error(2016010603);
      return "__OBJC, __symbols, regular, no_dead_strip";
    case sec_objc_category:
      if (!fragile) report_internal_error(2015010606);
      return "__OBJC, __category, regular, no_dead_strip";
    case sec_objc_instance_vars:
      return fragile ? " __OBJC, __instance_vars, regular, no_dead_strip" : "__DATA, __objc_const";
    case sec_objc_module_info:
      if (!fragile) report_internal_error(2016010601);
      return " __OBJC, __module_info, regular, no_dead_strip";
    // The fragile layout puts class names, method types and method names together in the ordinary
    // C string section. The newer one gives each its own section, still marked cstring_literals so
    // that the linker treats the contents as zero-terminated strings.
    case sec_objc_class_names:
      return fragile ? "__TEXT, __cstring, cstring_literals" : "__TEXT, __objc_classname, cstring_literals";
    case sec_objc_meth_var_types:
      return fragile ? "__TEXT, __cstring, cstring_literals" : "__TEXT, __objc_methtype, cstring_literals";
    case sec_objc_meth_var_names:
      return fragile ? "__TEXT, __cstring, cstring_literals" : "__TEXT, __objc_methname, cstring_literals";
    case sec_objc_image_info:
      return fragile ? "__OBJC, __image_info, regular, no_dead_strip"
                     : "__DATA, __objc_imageinfo, regular, no_dead_strip";
    // From here down the names no longer depend on the run time. Choosing types that suit the
    // target is left to the code that creates the sections.
    case sec_objc_protocol_ext:
      return "__OBJC, __protocol_ext, regular, no_dead_strip";
    case sec_objc_class_ext:
      return "__OBJC, __class_ext, regular, no_dead_strip";
    case sec_objc_property:
      return "__OBJC, __property, regular, no_dead_strip";
    case sec_objc_cstring_object:
      return "__OBJC, __cstring_object, regular, no_dead_strip";
    case sec_objc_sel_fixup:
      return "__OBJC, __sel_fixup, regular, no_dead_strip";
    case sec_objc_data:
      return "__DATA, __objc_data";
    case sec_objc_const:
      return "__DATA, __objc_const";
    case sec_objc_sup_refs:
      return "__DATA, __objc_superrefs, regular, no_dead_strip";
    case sec_data_coalesced:
      return "__DATA, __datacoal_nt, coalesced";
    case sec_objc_classlist:
      return "__DATA, __objc_classlist, regular, no_dead_strip";
    case sec_objc_nlclasslist:
      return "__DATA, __objc_nlclslist, regular, no_dead_strip";
    case sec_objc_catlist:
      return "__DATA, __objc_catlist, regular, no_dead_strip";
    case sec_objc_nlcatlist:
      return "__DATA, __objc_nlcatlist, regular, no_dead_strip";
    case sec_objc_protolist:
      return "__DATA, __objc_protolist, coalesced, no_dead_strip";
    // No return follows the error, so the function relies on report_internal_error not coming
    // back. A new Objective-C type needs its own case above, or it ends here.
    default:
      // sec_objc_string_object, sec_objc_class_vars, sec_objc_selector_strs
      report_internal_error(2016010101);
  }
}

// The section type an a.out file keeps a section of the given type in.
TAsmSectiontype gas_aout_section_type(TAsmSectiontype type) {
  // The range test needs the Objective-C types to stay contiguous in the enumeration. They become
  // sec_none, whose name in the table is empty.
  if (type >= TObjCAsmSectionType_first && type <= TObjCAsmSectionType_last) return sec_none;
  switch (type) {
    case sec_user:
    case sec_stack:
    case sec_heap:
      return sec_none;
    // An a.out file has just text, data and bss, so constants, thread variables, pointer tables
    // and import data all have to live in the data section.
    case sec_rodata:
    case sec_rodata_norel:
    case sec_threadvar:
    case sec_data_nonlazy:
    case sec_data_lazy:
    case sec_init_func:
    case sec_term_func:
    case sec_idata2:
    case sec_idata4:
    case sec_idata5:
    case sec_idata6:
    case sec_idata7:
    case sec_edata:
      return sec_data;
    case sec_pdata:
    case sec_stub:
    case sec_kzr:
    case sec_toc:
    case sec_init:
    case sec_fini:
      return sec_code;
    // Code, data and bss keep their own type, but so do the stab, debug and frame types, which
    // therefore still get their names from the table.
    default:
      return type;
  }
}

// Whether the target switches sections without the ".section " prefix for
// this type.
bool gas_omits_section_prefix(TAsmSectiontype type, const tasminfo& assembler) {
  const tsystem system = target_system.system;
  switch (system) {
    // These two targets take the bare section name as the directive, whatever the type.
    case system_i386_OS2:
    case system_i386_EMX:
      return true;
    case system_m68k_Amiga:
    case system_m68k_Atari:
      // The bare name is used unless both the assembler and the target support smart-link
      // sections. With both flags set, names can carry a symbol suffix such as ".text.n_main",
      // which is no directive of its own and needs ".section " in front.
      return !(assembler.flags.contains(af_smartlink_sections) &&
               target_system.flags.contains(tf_smartlink_sections));
    default:
      // On Darwin compose_section_name already returns a whole directive, such as ".const" or one
      // that starts with ".section ", so a second prefix would spoil the line. A stub section is
      // the exception: its composed name is empty, and the prefix has to come from
      // write_section_directive.
      if (is_darwin_family(system) || is_aix_family(system)) return type != sec_stub;
      return false;
  }
}

// The attributes of a stub section on the targets that have one.
const char* gas_stub_section_attributes() {
  // The text holds segment, section, type and attributes, because the stub type has no name in the
  // table. The last number of a symbol_stubs section is the size of one stub in bytes, so it must
  // match the stub code generated: on PowerPC 32 with position-independent code and 16 without.
  switch (target_system.system) {
    case system_powerpc_darwin:
    case system_powerpc64_darwin:
      return gas_create_pic() ? "__TEXT,__picsymbolstub1,symbol_stubs,pure_instructions,32"
                              : "__TEXT,__symbol_stub1,symbol_stubs,pure_instructions,16";
    case system_i386_darwin:
    case system_i386_iphonesim:
      return "__IMPORT,__jump_table,symbol_stubs,self_modifying_code+pure_instructions,5";
    case system_arm_ios:
      return gas_create_pic() ? "__TEXT,__picsymbolstub4,symbol_stubs,none,16"
                              : "__TEXT,__symbol_stub4,symbol_stubs,none,12";
    default:
      report_internal_error(2006031101);
  }
}

}  // namespace

// The base-2 logarithm of the alignment, written after an AIX section's
// name; empty for no alignment and for sections other than code and data.
std::string TGNUAssembler::alignment_exponent_text(TAsmSectiontype type, std::int32_t alignment) {
  // The comparison relies on the enumeration order from sec_code to sec_bss, which also takes in
  // the two read-only data types lying between them.
  if (alignment == 0 || type < sec_code || type > sec_bss) return std::string();
  // A power of two has a single bit set: 8 & 7 is 0 and passes, while 12 & 11 is 8 and stops with
  // an internal error.
  if (alignment < 0 || (alignment & (alignment - 1)) != 0) report_internal_error(2012022201);
  // Counts up until the shifted bit reaches the alignment: 16 gives "4" and 1 gives "0", which is
  // not empty and so is still written. The largest power of two that fits is 2^30, so the shift
  // stays within 32 bits.
  int exponent = 0;
  while ((std::int32_t{1} << exponent) < alignment) ++exponent;
  return std::to_string(exponent);
}

// ---------------------------------------------------------------------------
// TGNUAssembler

bool TGNUAssembler::uses_smartlink_section_names(TAsmSectiontype type) const {
  // Asked both when the name is composed and when the directive's flag letter is written, so a
  // change here affects both. Darwin is ruled out first, whatever flags its assembler and target
  // have.
  if (is_darwin_family(target_system.system)) return false;
  // Both sides must agree: an assembler that can take such names is of no use if the target does
  // not link by section, and the reverse.
  if (!asm_info->flags.contains(af_smartlink_sections) || !target_system.flags.contains(tf_smartlink_sections))
    return false;
  // A user section already has its full name from the caller, and the table of contents stays one
  // section.
  if (type == sec_user || type == sec_toc) return false;
  // Only embedded targets split bss by symbol; elsewhere it keeps its plain name.
  if (type == sec_bss) return is_embedded_family(target_system.system);
  return true;
}

// Starts from the table row, lets target rules replace it, and adds the smart-link suffix last, so
// the suffix always follows the final base name. For example, sec_threadvar on Win64 first becomes
// ".tls" and only then may get ".n_" and the symbol name.
shortstring TGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                TAsmSectionOrder order) {
  const tsystem system = target_system.system;
  const bool pic = gas_create_pic();
  // Darwin uses the standard table even for position-independent code, since ".data.rel" is an ELF
  // name.
  std::string section = pic && !is_darwin_family(system) ? gas_pic_section_name(type)
                                                         : gas_standard_section_names[type];
  // Resource sections are named by their content and return before any suffix is added: "resptrs"
  // gives ".kzr.resptrs". A name shorter than three characters simply does not match.
  if (type == sec_kzr && name.view().substr(0, 3) == "res") return shortstring(section + "." + name.str());
  // The branches exclude each other and the first match wins, so their order matters when a target
  // or type fits more than one condition.
  if (type == sec_threadvar && gas_has_tls_section(system)) {
    section = ".tls";
  } else if ((type == sec_rodata || type == sec_rodata_norel) &&
             (system == system_i386_GO32V2 || system == system_m68k_PalmOS)) {
    // This also overrides the ".rodata" and ".data.rel" that the tables would give for read-only
    // data on these two targets.
    section = ".data";
  } else if (type == sec_rodata && (gas_has_tls_section(system) || system == system_i386_nativent)) {
    // Only the kind that may hold relocations is changed here, from the table's ".data";
    // sec_rodata_norel is not touched by this branch.
    section = ".rodata";
  } else if (is_android_family(system) && pic) {
    // Constants with addresses in them must be writable while the loader relocates them and can be
    // read-only afterwards, which is what ".data.rel.ro" stands for. Constants without relocations
    // go back to ".rodata", since the position-independent table had put both in ".data.rel".
    if (type == sec_rodata) section = ".data.rel.ro";
    if (type == sec_rodata_norel) section = ".rodata";
  }
  // The caller's name is the whole section name, so whatever was worked out above is dropped and
  // no suffix is added.
  if (type == sec_user) return name;
  // An empty name means a section not tied to one symbol, and it keeps the plain base name.
  if (uses_smartlink_section_names(type) && !name.empty())
    return shortstring(section + gas_section_order_separators[order] + name.str());
  return shortstring(section);
}

shortstring TGNUAssembler::section_flags_text(TAsmSectiontype type) {
  // An empty result tells write_section_directive to leave the flag field out. That is the case on
  // every target but Win32 and Win64; a subclass can override this for its own target.
  if (gas_is_windows_pe_target(target_system.system)) return coff_section_flags(type);
  return shortstring();
}

shortstring TGNUAssembler::coff_section_flags(TAsmSectiontype type) {
  // The letters are those of the COFF form of ".section": x for code, b for uninitialised data, r
  // for read-only, d for data and n for sections that are not loaded, which keeps debug
  // information out of the running image.
  switch (type) {
    case sec_code:
    case sec_stub:
    case sec_init:
    case sec_fini:
      return shortstring("x");
    case sec_bss:
    case sec_threadvar:
      return shortstring("b");
    case sec_pdata:
    case sec_edata:
    case sec_eh_frame:
    case sec_toc:
      return shortstring("r");
    case sec_stab:
    case sec_stabstr:
    case sec_debug_frame:
    case sec_debug_info:
    case sec_debug_line:
    case sec_debug_abbrev:
    case sec_debug_aranges:
    case sec_debug_ranges:
      return shortstring("n");
    case sec_user:
    case sec_data:
    case sec_rodata:
    case sec_rodata_norel:
    case sec_data_nonlazy:
    case sec_data_lazy:
    case sec_idata2:
    case sec_idata4:
    case sec_idata5:
    case sec_idata6:
    case sec_idata7:
    case sec_kzr:
      return shortstring("d");
    // Types without a letter, such as sec_none, the stack and the heap, get a directive without
    // flags.
    default:
      return shortstring();
  }
}

// Builds one line from prefix, composed name and attributes. The attributes come from the first
// branch that applies: explicit flags, stub, resource pointers, then the general case. The
// alignment has an effect only in the last one, on AIX.
void TGNUAssembler::write_section_directive(TAsmSectiontype type, const shortstring& name, TAsmSectionOrder order,
                                            std::int32_t alignment, TSectionFlags flags, TSectionProgbits progbits) {
  TExternalAssemblerOutputFile& out = *writer;
  out.write_line_ending();
  if (!gas_omits_section_prefix(type, *asm_info)) out.write_text(".section ");
  out.write_text(compose_section_name(type, name, order));
  // Flags or a progbits setting given by the caller take over completely; the smart-link letter
  // and the AIX alignment are then not written.
  if (flags != SF_None || progbits != SPB_None) {
    switch (flags) {
      case SF_None:
        // The empty string holds the place of the flags, because the progbits field must come
        // third, as in .section name,"",%progbits.
        out.write_text(",\"\"");
        break;
      case SF_A:
        out.write_text(",\"a\"");
        break;
      case SF_W:
        out.write_text(",\"w\"");
        break;
      case SF_X:
        out.write_text(",\"x\"");
        break;
      // Only the single flags above can be written; any other value stops here instead of
      // producing a directive without it.
      default:
        report_internal_error(2018101502);
    }
    switch (progbits) {
      case SPB_None:
        break;
      case SPB_PROGBITS:
        // The "%" spelling also works on processors such as ARM, where "@" starts a comment in GNU
        // assembler source.
        out.write_text(",%progbits");
        break;
      case SPB_NOBITS:
        out.write_text(",%nobits");
        break;
      default:
        report_internal_error(2018101503);
    }
  } else if (type == sec_stub) {
    // No comma goes in front: the composed name of a stub section is empty, so this text directly
    // follows ".section " and supplies the name as well.
    out.write_text(gas_stub_section_attributes());
  } else if (type == sec_kzr && name == "resptrs") {
    // Follows the composed name, as in .section .kzr.resptrs, "a", @progbits. The "a" marks the
    // section as allocated, so that it is loaded with the program.
    out.write_text(", \"a\", @progbits");
  } else {
    // Uses the same test as the suffix in compose_section_name. On Win64 a routine "main" can thus
    // give .section .text.n_main,"x", while a plain ".text" is written without a letter.
    if (uses_smartlink_section_names(type) && !name.empty()) {
      const shortstring letter = section_flags_text(type);
      if (!letter.empty()) out.write_text(shortstring(",\"" + letter.str() + "\""));
    }
    // An alignment of 16 appends ",4" to the name. Alignment 0 and types outside the code to bss
    // range append nothing.
    if (is_aix_family(target_system.system)) {
      const std::string exponent = alignment_exponent_text(type, alignment);
      if (!exponent.empty()) out.write_text(shortstring("," + exponent));
    }
  }
  out.write_line_ending();
  // Keeps the type that was asked for, not the one a variant may have folded it into: an a.out
  // writer that puts sec_rodata in ".data" still records sec_rodata.
  last_section_type = type;
}

// ---------------------------------------------------------------------------
// TAppleGNUAssembler

shortstring TAppleGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                     TAsmSectionOrder order) {
  // The Mach-O names make sense only for the Darwin family; for another target this class behaves
  // like its base.
  if (!is_darwin_family(target_system.system)) return TGNUAssembler::compose_section_name(type, name, order);
  // The prefix is part of the name here because write_section_directive leaves it out on Darwin
  // for all types but stubs.
  if (type >= TObjCAsmSectionType_first && type <= TObjCAsmSectionType_last)
    return shortstring(std::string(".section ") + gas_objc_section_name(type));
  switch (type) {
    case sec_user:
      return shortstring(".section " + name.str());
    case sec_code:
      // These two helper routines get three lines in place of a section name: a coalesced section,
      // a weak definition and a private extern. Copies in several object files can then be merged
      // by the linker without the symbol being exported.
      if (name == "kzr_geteipasebx" || name == "kzr_geteipasecx") {
        const std::string line_break = gas_line_break_text();
        return shortstring(".section __TEXT,__textcoal_nt,coalesced,pure_instructions" + line_break +
                           ".weak_definition " + name.str() + line_break + ".private_extern " + name.str());
      }
      return TGNUAssembler::compose_section_name(type, name, order);
    case sec_rodata:
      // ".const_data" lies in the data segment, where the loader can still fix up addresses.
      // ".const" belongs to the text segment, so it suits only constants without relocations.
      return shortstring(".const_data");
    case sec_rodata_norel:
      return shortstring(".const");
    case sec_bss:
      // sec_none has an empty name and Darwin adds no suffix, so the directive comes out as a
      // blank line and the assembler stays in the section it was in.
      return TGNUAssembler::compose_section_name(sec_none, name, order);
    case sec_data_nonlazy:
      // Unlike the table row, this includes the section type, which tells the linker that the
      // contents are symbol pointers to be bound.
      return shortstring(".section __DATA, __nl_symbol_ptr,non_lazy_symbol_pointers");
    case sec_data_lazy:
      return shortstring(".section __DATA, __la_symbol_ptr,lazy_symbol_pointers");
    case sec_init_func:
      return shortstring(".section __DATA, __mod_init_func, mod_init_funcs");
    case sec_term_func:
      return shortstring(".section __DATA, __mod_term_func, mod_term_funcs");
    case sec_eh_frame:
    case sec_debug_frame:
    case sec_debug_info:
      return shortstring(".section __DWARF,__debug_info,regular,debug");
    case sec_debug_line:
      return shortstring(".section __DWARF,__debug_line,regular,debug");
    case sec_debug_abbrev:
      return shortstring(".section __DWARF,__debug_abbrev,regular,debug");
    case sec_debug_aranges:
      return shortstring(".section __DWARF,__debug_aranges,regular,debug");
    case sec_debug_ranges:
      return shortstring(".section __DWARF,__debug_ranges,regular,debug");
    case sec_kzr:
      return shortstring(".section __TEXT, .kzr, regular, no_dead_strip");
    // On Darwin the base class uses neither the position-independent table nor suffixes, so these
    // types get the plain table row: sec_data gives ".data", and sec_stub gives an empty name that
    // write_section_directive completes.
    default:
      return TGNUAssembler::compose_section_name(type, name, order);
  }
}

// ---------------------------------------------------------------------------
// TAoutGNUAssembler

shortstring TAoutGNUAssembler::compose_section_name(TAsmSectiontype type, const shortstring& name,
                                                    TAsmSectionOrder order) {
  // Folding comes first, so the base class applies its target rules and suffixes to the folded
  // type. Without position-independent code sec_init_func becomes ".data" and sec_init becomes
  // ".text"; a user section turns into sec_none, so its name is not taken as a section name.
  return TGNUAssembler::compose_section_name(gas_aout_section_type(type), name, order);
}

}  // namespace qxc
