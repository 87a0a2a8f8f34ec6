// A fixture for the Objective-C metadata writer and the selector nodes: the
// binding unit's metadata records, classes with fields and methods, the
// items of an assembler list as text, and the module written as Apple
// assembler text and assembled for the Apple target.
//
// The Objective-C metadata tests' fixture (`ObjcWriter`, on `ObjcFixture`):
// the binding unit's metadata records, classes of the interface and the
// implementation part with fields and methods, the items of an assembler list
// and of one record as text, and the module written by the target's Apple
// writer for the Apple target's assembler.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "codegen/aasmcnst.h"
#include "codegen/aasmdata.h"
#include "codegen/aasmtai.h"
#include "codegen_fixture.h"
#include "driver/buildcfg.h"
#include "driver/globals.h"
#include "driver/systems.h"
#include "link/targetdescdarwin.h"
#include "metadata/objcwriter.h"
#include "nodetestkit.h"
#include "objc_fixture.h"
#include "output/aggas.h"
#include "output/assemble.h"
#include "symbols/builtinsyms.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#if defined(QXC_CPU_AARCH64)
#include "cpu/aarch64/agcpugas.h"
#elif defined(QXC_CPU_I386)
#include "cpu/x86/agx86att.h"
#endif

namespace qxc::testing_nodes {

// The items of a list as the tests compare them: "sym:NAME" and
// "lab:NAME" where a symbol or label starts, "str:TEXT", "i32:V", "i64:V"
// (a nil pointer too), "ptr:NAME", "dir:TEXT" and "sec:NAME"; the zero
// bytes that pad a record's fields are left out.
inline std::vector<std::string> objcwriter_test_items(TAsmList* list, bool with_sections = false) {
  std::vector<std::string> items;
  for (TLinkedListItem* link = list->first; link != nullptr; link = link->next) {
    if (auto* value = dynamic_cast<tai_const*>(link)) {
      if (value->symbol != nullptr) {
        items.push_back("ptr:" + std::string(value->symbol->name_text().view()));
      } else if (value->get_byte_size() == 1 && value->value == 0) {
        continue;
      } else {
        items.push_back("i" + std::to_string(8 * value->get_byte_size()) + ":" + std::to_string(value->value));
      }
    } else if (auto* text = dynamic_cast<tai_string*>(link)) {
      items.push_back("str:" + std::string(text->bytes, static_cast<std::size_t>(text->length)));
    } else if (auto* label = dynamic_cast<tai_label*>(link)) {
      items.push_back("lab:" + std::string(label->label->name_text().view()));
    } else if (auto* symbol = dynamic_cast<tai_symbol*>(link)) {
      items.push_back("sym:" + std::string(symbol->symbol->name_text().view()));
    } else if (dynamic_cast<tai_directive*>(link) != nullptr) {
      items.push_back("dir:" + static_cast<tai_directive*>(link)->directive_text);
    } else if (auto* section = dynamic_cast<tai_section*>(link); section != nullptr && with_sections) {
      items.push_back("sec:" + std::string(section->section_name.is_nil() ? "" : section->section_name.value().view()));
    }
  }
  return items;
}

// The items of the record that starts at the symbol or label of that name,
// up to the next symbol, label or section; empty when there is none.
inline std::vector<std::string> objcwriter_test_record(TAsmList* list, const std::string& name) {
  const std::vector<std::string> items = objcwriter_test_items(list, true);
  std::vector<std::string> record;
  bool inside = false;
  for (const std::string& item : items) {
    const bool start = item.rfind("sym:", 0) == 0 || item.rfind("lab:", 0) == 0 || item.rfind("sec:", 0) == 0;
    if (inside && start) break;
    if (inside && item.rfind("dir:", 0) != 0) record.push_back(item);
    if (item == "sym:" + name || item == "lab:" + name) inside = true;
  }
  return record;
}

// Runs a command; its output and whether it ended with exit code 0.
inline bool objcwriter_test_run(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return pclose(pipe) == 0;
}

// A pointer-sized integer item's prefix.
inline const std::string objcwriter_pointer_int = "i" + std::to_string(8 * build_pointer_size) + ":";

inline std::int32_t objcwriter_test_count(const std::vector<std::string>& items, const std::string& item) {
  std::int32_t n = 0;
  for (const std::string& s : items)
    if (s == item) ++n;
  return n;
}

class ObjcWriter : public ObjcFixture {
 protected:
  void SetUp() override {
    ObjcFixture::SetUp();
    saved_assembler_ = target_assembler;
    target_system = system_aarch64_darwin_info;
    target_assembler.label_prefix = "L";
    // The metadata records of the binding unit whose sizes the writers use.
    static const tfixturerow record_rows[] = {
        {"OBJC_METHOD", tfixturekind::record, nullptr, {"NAME:SEL", "TYPES:$char_pointer", "IMP:Pointer"}},
        {"OBJC_IVAR",
         tfixturekind::record,
         nullptr,
         {"OFFSET:Pointer", "NAME:$char_pointer", "TYPES:$char_pointer", "ALIGNMENT:LongWord", "SIZE:LongWord"}},
        {"OBJC_PROTOCOL",
         tfixturekind::record,
         nullptr,
         {"ISA:Pointer", "NAME:$char_pointer", "PROTOCOLS:Pointer", "INSTANCE_METHODS:Pointer",
          "CLASS_METHODS:Pointer"}},
        {"OBJC_PROTOCOL",
         tfixturekind::record_more,
         nullptr,
         {"OPTIONAL_INSTANCE_METHODS:Pointer", "OPTIONAL_CLASS_METHODS:Pointer", "PROPERTIES:Pointer",
          "SIZE:LongWord", "FLAGS:LongWord"}},
    };
    enter_fixture_rows(objc_module->interface_symtable, record_rows, std::size(record_rows));
    // The implementation part of the unit under test.
    if (test_module->implementation_symtable == nullptr)
      test_module->implementation_symtable = create<tstaticsymtable>(test_module->interface_symtable->name.value().view(), 2);
    // The binding unit's class is declared, not defined, here.
    objc_protocol_class_type->object_options.include(oo_is_external);
    if (current_asmdata == nullptr) enter_routine();
    ASSERT_NE(current_asmdata, nullptr);
    lookup_scanner_state = [] { return tlookupscannerstate::evaluating_expression; };
  }

  void TearDown() override {
    lookup_scanner_state = nullptr;
    target_assembler = saved_assembler_;
    ObjcFixture::TearDown();
  }

  // A method with its selector, in the class's method table.
  tprocdef* method(tobjectdef* owner, const char* name, const char* selector, bool class_method = false,
                   bool optional = false) {
    tprocdef* def = objc_method(owner, name, longint_type, {});
    def->routine_options.include(po_msgstr);
    def->message_string = pshortstring(std::string_view(selector));
    def->assign_assembler_name(shortstring("_") + owner->external_name.value() + "_" + name);
    if (class_method) def->routine_options.include(po_classmethod);
    if (optional) def->routine_options.include(po_optional);
    owner->vmt_entries->append(new tvmtentry{def, tderef(), vis_public});
    return def;
  }

  // A field placed after the fields so far.
  static tfieldvarsym* field(tobjectdef* owner, const char* name, tdef* type, tvisibility visibility = vis_public) {
    tfieldvarsym* sym = tfieldvarsymclass->construct(shortstring(name), vs_value, type, tvaroptions());
    sym->visibility = visibility;
    owner->member_table->insert_symbol(sym, false);
    owner->member_table->insert_field(sym, visibility);
    return sym;
  }

  // A class declared in the implementation part of the unit.
  tobjectdef* implementation_class(const char* name, tobjectdef* parent = nullptr) {
    tobjectdef* def = tobjectdef::construct(odt_objcclass, shortstring(name), parent, false);
    def->external_name = pshortstring(name);
    test_module->implementation_symtable->add_definition(def);
    test_module->implementation_symtable->insert_symbol(ttypesymclass->construct(shortstring(name), def), true);
    return def;
  }

  static void adopt(tobjectdef* cls, tobjectdef* protocol) {
    if (cls->implemented_interfaces == nullptr) cls->implemented_interfaces = TKZObjectList::construct_owning();
    cls->implemented_interfaces->append(create<TImplementedInterface>(protocol));
  }

  static THashSetItem* pool_entry(TConstPoolType pool, const std::string& key) {
    return current_asmdata->get_constant_pool(pool)->look_up_or_insert(key.data(),
                                                                        static_cast<std::int32_t>(key.size()));
  }

  static std::vector<std::string> pools() { return objcwriter_test_items(current_asmdata->lists[al_objc_pools]); }
  static std::vector<std::string> data() { return objcwriter_test_items(current_asmdata->lists[al_objc_data]); }
  static std::vector<std::string> record(const std::string& name) {
    return objcwriter_test_record(current_asmdata->lists[al_objc_data], name);
  }

  static TAsmList* fresh_list() { return TAsmList::create_list(); }

  // The text of a pooled string whose label a "ptr:" item names.
  static std::string pooled_text(const std::string& item) {
    const std::vector<std::string> items = pools();
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i] == "lab:" + item.substr(4) && items[i + 1].rfind("str:", 0) == 0) {
        std::string text = items[i + 1].substr(4);
        if (!text.empty() && text.back() == '\0') text.pop_back();
        return text;
      }
    return "?";
  }

#if defined(QXC_CPU_AARCH64) || defined(QXC_CPU_I386)
  // The module's lists through the target's Apple writer into a fresh
  // directory; the path of the assembler file, empty when it could not be
  // written.
  std::string write_apple_text() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_objcwriter_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    directory_ = pattern;
#if defined(QXC_CPU_AARCH64)
    tasminfo description{};
    description.id = as_clang_asdarwin;
    description.id_text = "CLANG";
    description.flags = {af_needar, af_smartlink_sections, af_supports_dwarf, af_llvm};
    description.label_prefix = "L";
    description.comment_prefix = "# ";
    description.dollar_sign = '$';
#else
    tasminfo description = x86_att_assembler_infos[3];
#endif
    target_assembler = description;
    main_source_name = "module.pas";
    auto* output = create<TExternalAssemblerOutputFile>(nullptr);
#if defined(QXC_CPU_AARCH64)
    auto* gas = create<TAArch64AppleAssembler>(description, output, true, false);
#else
    auto* gas = create<Tx86AppleGNUAssembler>(description, output, true, false);
#endif
    output->owner = gas;
    const std::string source = directory_ + "/module.s";
    gas->writer->output = std::fopen(source.c_str(), "w");
    if (gas->writer->output == nullptr) {
      free_object(gas);
      return {};
    }
    gas->write_assembler_file();
    gas->writer->flush();
    std::fclose(gas->writer->output);
    gas->writer->output = nullptr;
    free_object(gas);
    return source;
  }

  ~ObjcWriter() override {
    if (directory_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  std::string directory_;
#endif

  tasminfo saved_assembler_;
};

}  // namespace qxc::testing_nodes
