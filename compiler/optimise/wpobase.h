// Whole-program optimisation: the per-module facts (which object types the
// module creates or whose virtual-method tables it references, and which
// virtual-method entries it calls), the components that gather and store
// one kind of whole-program information in the feedback file, and the
// manager through which the compiler asks its questions.
//
// The per-module facts of whole-program optimisation: `tunitwpoinfobase` (the
// created, class-reference-created and table-referenced object types, the
// called virtual-method entries per table name in `tcalledvmtentries`), which
// the module holds and the object types fill, made through
// `unitwpoinfo_class`; the components (`twpocomponentbase` with its class
// record `twpocomponentbase_class`, `twpodevirtualisationhandler`,
// `twpodeadcodehandler`); the manager `twpoinfomanagerbase` (component
// classes by section name, `set_input_file` 12000, `check_and_load_feedback`
// 12006 to 12010 and 12007, `collect_and_write_feedback`, the sections met
// 12004, 12005, 12011, 12012; neutral answers) and `twpoinfomanager` (answers
// from the loaded components under the current switches); the feedback file:
// `twpofilereader` (comments dropped, lines cut at 255 characters, an empty
// last line is no line, 12001 to 12003), `twpofilewriter` (12019; a file that
// could not be written whole is removed).
#pragma once

#include <cstdint>

#include "driver/classes/cclasses.h"
#include "driver/globtype.h"
#include "driver/shortstr.h"

namespace qxc {

class Tcompilerqxufile;  // symbols/symtype.h

// The kinds of whole-program information.
enum twpotype : std::uint8_t { wpo_devirtualization_context_insensitive, wpo_live_symbol_information };
inline constexpr std::size_t twpotype_count = static_cast<std::size_t>(wpo_live_symbol_information) + 1;
static_assert(twpotype_count == 2);
// "devirtualization", "symbol liveness".
extern const char* const wpo_type_display_names[twpotype_count];

// The entries of one object type's virtual-method table that the module
// calls.  The type is not owned.
class tcalledvmtentries : public TObject {
  QXC_CLASS(tcalledvmtentries, TObject)

  // One bit per table entry, all clear.
  tcalledvmtentries(TObject* object_type, std::int32_t entry_count);
  ~tcalledvmtentries() override;

  TObject* object_type;
  std::int32_t object_type_ref = -1;  // its reference in a compiled-unit file
  tbitset* called_entries;
};

// One per module.  The optimisers do not know the object types, so the
// types come as objects and a called entry comes with the name and size of
// the type's table.
class tunitwpoinfobase : public TObject {
  QXC_CLASS(tunitwpoinfobase, TObject)

  tunitwpoinfobase();
  ~tunitwpoinfobase() override;

  // Not owning.
  TKZObjectList* created_classes;
  TKZObjectList* classref_created_classes;
  TKZObjectList* vmt_referenced_classes;
  // The called entries under the assembler name of each type's table; owns
  // the records.
  TKZHashList* called_vmt_entries;

  void add_created_class(TObject* object_type);
  void add_classref_created_class(TObject* object_type);
  void add_vmt_referenced_class(TObject* object_type);
  // Marks the entry of the type's table called; the record of the type is
  // made on its first call, with a bit for each of its entry_count entries.
  void add_called_vmt_entry(TObject* object_type, const shortstring& vmt_name, std::int32_t entry_count,
                            std::int32_t entry);
  // Whether the entry of the table of that name is called; false for a
  // table the module calls nothing of.
  bool vmt_entry_called(const shortstring& vmt_name, std::int32_t entry) const;

  // What the module's compiled-unit file holds of this (entry 83).  The
  // base keeps nothing there: it writes the entry with four empty counts,
  // skips it when reading and has no references to build or resolve
  // (written and read in wpoinfo.cpp, beside the unit information that
  // knows the types).
  virtual void build_deref() {}
  virtual void write_to_unit_file(Tcompilerqxufile& f);
  virtual void read_from_unit_file(Tcompilerqxufile& f);
  virtual void resolve_deref() {}
  // Lets the types of the three lists be registered again by the next
  // module; the base knows no types to tell.
  virtual void reset_registration_flags() {}
};

// The class reference through which modules make their unit information:
// blank, or read back from a compiled-unit file.
struct tunitwpoinfobase_class {
  const TClassInfo* info;
  tunitwpoinfobase* (*create)();
  tunitwpoinfobase* (*create_from_unit_file)(Tcompilerqxufile& f);
};
extern const tunitwpoinfobase_class unitwpoinfobase_class_record;
extern const tunitwpoinfobase_class* unitwpoinfo_class;

// How a component reads the lines of its section: false at the end of the
// section (the next header or the end of the file).  Comment lines never
// arrive; empty lines do.
class twposectionreaderintf {
 public:
  virtual bool read_section_line(shortstring& line) = 0;

 protected:
  ~twposectionreaderintf() = default;
};

// How a component writes its section.
class twposectionwriterintf {
 public:
  // The header line "% " and the name.
  virtual void begin_section(const shortstring& name) = 0;
  virtual void write_section_line(std::string_view text) = 0;

 protected:
  ~twposectionwriterintf() = default;
};

// One kind of whole-program information: gathered after the program was
// linked, stored in one section of the feedback file and loaded again.
class twpocomponentbase : public TObject {
  QXC_CLASS(twpocomponentbase, TObject)

  virtual void load_feedback_section(twposectionreaderintf& reader) = 0;
  virtual void store_feedback_section(twposectionwriterintf& writer) = 0;
  virtual void collect_from_compilation() = 0;
};

// The class reference of a component: its constructor and class methods.
struct twpocomponentbase_class {
  const TClassInfo* info;
  twpocomponentbase* (*construct)();
  twpotype (*info_kind)();
  // The switches the component gathers information for, and those that
  // need its information when optimising.
  twpoptimizerswitches (*gathers_for_switches)();
  twpoptimizerswitches (*applies_to_switches)();
  shortstring (*feedback_section_name)();
  // Reports what in the start-up settings keeps the information from
  // being gathered.
  void (*validate_settings)();
};

// The questions of devirtualisation.  The object types and routines come
// as objects.
class twpodevirtualisationhandler : public twpocomponentbase {
  QXC_CLASS(twpodevirtualisationhandler, twpocomponentbase)

  virtual bool static_target_for_call(TObject* object_type, TObject* routine, shortstring& name) = 0;
  virtual bool static_target_for_vmt_entry(TObject* object_type, TObject* routine, shortstring& name) = 0;
  // Whether the information knows every class the module creates as
  // instantiated; information gathered from another program does not, and
  // would fill the tables of those classes with the abstract error.
  virtual bool covers_created_classes(tunitwpoinfobase* info) = 0;
};

// The question of symbol liveness.
class twpodeadcodehandler : public twpocomponentbase {
  QXC_CLASS(twpodeadcodehandler, twpocomponentbase)

  virtual bool is_symbol_live(const shortstring& name) = 0;
};

class twpofilereader;
class twpofilewriter;

// The compiler's one access point to whole-program information, asked by
// the code generation of calls and loads and by the table writers.  The
// object types and routines come as objects, as above.  The base answers
// without information (every symbol is live, nothing is devirtualised);
// twpoinfomanager answers from the loaded components.
class twpoinfomanagerbase : public TObject {
  QXC_CLASS(twpoinfomanagerbase, TObject)

  twpoinfomanagerbase();
  ~twpoinfomanagerbase() override;

  // Section name -> const twpocomponentbase_class*, in registration order.
  TKZHashList* component_classes;
  twpofilereader* file_reader = nullptr;
  twpofilewriter* file_writer = nullptr;
  // The loaded components by kind; owned.
  twpocomponentbase* components[twpotype_count] = {};

  void register_component_class(const twpocomponentbase_class* cls);
  // 12000 (fatal) when the file does not exist or is a directory.
  void set_input_file(const std::string& name);
  void set_output_file(const std::string& name);
  // The checks of the switches against the files given, the reading of the
  // input file and the checks of the components that are to gather.
  void check_and_load_feedback();
  // After a program or library was linked: the components that gather for
  // the current switches collect, and the output file is written.
  void collect_and_write_feedback();

  // True with the name of the one routine a virtual call of `routine`
  // through `object_type` can reach.
  virtual bool devirtualised_call_target(TObject* object_type, TObject* routine, shortstring& name);
  // True with a replacement name for the entry of `routine` in the table of
  // `object_type`.
  virtual bool devirtualised_vmt_entry_target(TObject* object_type, TObject* routine, shortstring& name);
  // Whether the symbol of that assembler name can be reached at run time.
  virtual bool symbol_may_be_live(const shortstring& name);
  // Whether symbol_may_be_live can say false: liveness information is
  // loaded and used.  Lets callers skip making the name.
  bool checks_symbol_liveness() const;
  // At the end of a module's code, while devirtualising: 12007 when the
  // information does not describe the classes the module creates.
  virtual void check_module_facts(tunitwpoinfobase* info);

  // The file reader's: a section of that name was met; the component
  // registered for it reads it, or it is skipped.
  void load_section(twpofilereader& reader, const shortstring& name, std::int32_t line_number);
};

// The manager that answers from its components.
class twpoinfomanager : public twpoinfomanagerbase {
  QXC_CLASS(twpoinfomanager, twpoinfomanagerbase)

  bool devirtualised_call_target(TObject* object_type, TObject* routine, shortstring& name) override;
  bool devirtualised_vmt_entry_target(TObject* object_type, TObject* routine, shortstring& name) override;
  bool symbol_may_be_live(const shortstring& name) override;
  void check_module_facts(tunitwpoinfobase* info) override;
};

// Reads a feedback file: sections by their headers, comments dropped,
// lines cut at 255 characters.
class twpofilereader : public TObject, public twposectionreaderintf {
  QXC_CLASS(twpofilereader, TObject)

  twpofilereader(const std::string& file_name, twpoinfomanagerbase* manager);
  ~twpofilereader() override;

  std::string file_name;
  std::int32_t line_number = 0;
  std::FILE* file = nullptr;
  shortstring pushed_back_line;
  bool has_pushed_back_line = false;
  twpoinfomanagerbase* manager;

  // The next line that is no comment; false at the end of the file.
  bool read_next_line(shortstring& line);
  bool read_section_line(shortstring& line) override;
  // Reads every section of the file into the manager's components.
  void process_file();
  // The lines of the current section, dropped.
  void skip_section();
};

// Writes the feedback file from the components given to it.
class twpofilewriter : public TObject, public twposectionwriterintf {
  QXC_CLASS(twpofilewriter, TObject)

  explicit twpofilewriter(const std::string& file_name);
  ~twpofilewriter() override;

  TKZObjectList* components;  // owning, in the order added
  std::string file_name;
  std::FILE* file = nullptr;

  void add_component(twpocomponentbase* component);
  // 12019 when the file cannot be created.
  void write_file();
  void begin_section(const shortstring& name) override;
  void write_section_line(std::string_view text) override;
};

// The manager while the compiler runs; never nil (the base's neutral
// answers outside a compilation).
extern twpoinfomanagerbase* global_wpo_manager;
// The manager that stands in while no compilation set one up.
twpoinfomanagerbase* default_wpo_manager();

}  // namespace qxc
