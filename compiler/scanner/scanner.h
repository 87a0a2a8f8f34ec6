// The scanner: source input, comments and positions, conditional compilation
// and directive dispatch, macros and include files, token recording and
// replay, compiler modes, and the token reader.
//
// `tscannerfile`: input, comments and positions, the token reader and the
// token globals (`scanner.cpp`); compiler modes and mode switches
// (`scanner_modes.cpp`); conditional compilation and the directive tables
// with their dispatch, `init_scanner`/`done_scanner` (`scanner_cond.cpp`);
// token recording and replay (`scanner_record.cpp`); the compile-time
// expressions of `$IF`/`$ELSEIF` (`scanner_expr.cpp`); macros, macro
// expansion, include files and the output-name directives
// (`scanner_macros.cpp`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/globtype.h"
#include "driver/msgidx.h"
#include "driver/shortstr.h"
#include "driver/widechars.h"
#include "scanner/tokens.h"

namespace qxc {

// ---------------------------------------------------------------------------
// Scanner input, comments, positions and the token reader.

class tdynamicarray;  // driver/classes/cclasses.h
class TKZHashList;    // driver/classes/cclasses.h
class tpreprocstack;  // an open conditional block (conditional compilation)
class treplaystack;   // a suspended token replay (token recording and replay)
class tdirectiveitem; // an entry of a directive table (directive dispatch)
enum preproctyp : std::uint8_t;  // kinds of conditional blocks (conditional compilation)

// ---------------------------------------------------------------------------
// The kind of block the parser reads; the parser keeps `block_type` up to
// date, the scanner reads it to tell generic brackets and carets apart.
// (Held here until the globals unit declares it.)
enum tblock_type : std::uint8_t {
  bt_none,
  bt_general,
  bt_type,
  bt_const,
  bt_const_type,
  bt_var,
  bt_var_type,
  bt_except,
  bt_body
};
extern tblock_type block_type;

// Sets the block type for a reader and gives the caller's back on every way
// out, exceptions included.
class tblocktypeguard {
 public:
  explicit tblocktypeguard(tblock_type inner) : saved_(block_type) { block_type = inner; }
  ~tblocktypeguard() { block_type = saved_; }
  tblocktypeguard(const tblocktypeguard&) = delete;
  tblocktypeguard& operator=(const tblocktypeguard&) = delete;

 private:
  tblock_type saved_;
};

// ---------------------------------------------------------------------------
// The module being compiled, as far as the scanner reads it.  The module
// unit installs these; while `scanner_current_module` is nil (or returns
// nil) there is no current module.
class tscannermodule;  // scanner/scannermodule.h
using tscannercurrentmodulefunction = tscannermodule* (*)();
using tscannermoduleflagfunction = bool (*)();
extern tscannercurrentmodulefunction scanner_current_module;
// The current module is still in its header (module-wide switches and
// UTF-8 signatures of include files allowed).  Nil: it is.
extern tscannermoduleflagfunction scanner_module_in_header;

// The current module or nil: the only way the scanner and its directives
// reach the module.
tscannermodule* scanner_module();
// True without a current module or while it is in its header.
bool scanner_module_is_in_header();

// ---------------------------------------------------------------------------
// Scanner globals.

// The kind of comment being skipped.
enum tcommentstyle : std::uint8_t { comment_none, comment_tp, comment_oldtp, comment_delphi, comment_c };

// Character 26 stands for the end of the input.
inline constexpr char end_of_input_char = 26;

class tscannerfile;

// The scanner of the module being compiled; nil between modules.
extern tscannerfile* active_scanner;
// The character under the scanner (the last one taken from the buffer).
extern char current_char;
extern tcommentstyle current_comment_style;

// Token globals, written by tscannerfile::read_next_token.
extern ttoken current_token;
// For an identifier the word it spells (_ID when none), reserved or not;
// _NOID for every other token.
extern ttoken current_id_token;
// Identifiers in upper case; numbers with their prefix; the one character
// of a character constant.
extern shortstring token_upper_text;
// The identifier as written.
extern shortstring token_original_text;
// The text of an 8-bit string constant (any length).
extern std::string string_token_text;
// The text of a wide string or wide character constant.  Created by
// init_scanner (and by reset_scanner_state).
extern tcompilerwidecharptr wide_token_text;

// A condition of a conditional directive: reads its arguments through the
// scanner, returns whether the branch is accepted and sets the text shown in
// messages.
using tconditionevaluator = bool (*)(shortstring& shown_text);

// Applies and clears the pending local switches and directive values (the
// local-switch unit defines it).
void flush_pending_switches();

// ---------------------------------------------------------------------------
// The scanner of one module: a stack of input files read character by
// character, comments, positions, and the token reader.  Created with
// create<tscannerfile>, freed with free_object.
class tscannerfile : public TObject {
  QXC_CLASS(tscannerfile, TObject)

  tinputfile* input_file = nullptr;  // top of the input stack
  std::int32_t include_depth = 0;    // real include files open above the main file
  char* buffer_base = nullptr;       // start of the current buffer
  char* read_pointer = nullptr;      // the next character; normally one past current_char
  std::int32_t buffer_file_offset = 0;
  std::int32_t line_number = 0;  // 1-based; 0 until the first buffer is read
  std::int32_t line_start_offset = 0;
  std::int32_t token_offset = 0;
  std::int32_t next_token_offset = 0;
  ttoken previous_token = NOTOKEN;
  ttoken pending_token = NOTOKEN;  // a token recognised behind the current one
  std::int32_t saved_token_offset = 0;
  tfileposinfo saved_file_position;
  tfileposinfo saved_token_position;
  // Token recording and replay.
  tdynamicarray* replay_buffer = nullptr;
  tdynamicarray* record_buffer = nullptr;
  tsettings last_recorded_settings{};
  pmessagestaterecord last_recorded_message_states = nullptr;
  std::int32_t last_recorded_line = 0;
  std::uint16_t last_recorded_column = 0;
  std::uint16_t last_recorded_file_index = 0;
  tfileposinfo pending_token_position;
  std::int32_t comment_depth = 0;
  std::int32_t macro_depth = 0;
  // The macro nesting of the input the current identifier was read from.
  std::int32_t token_macro_nesting = 0;
  // What the macro texts expanded so far cost, less what the identifiers of
  // the files gave back (see max_macro_expansion), and whether running out
  // was reported for the current identifier of a file.
  std::int64_t macro_expansion_spent = 0;
  bool macro_expansion_reported = false;
  TKZHashList* reported_unknown_directives = nullptr;
  tpreprocstack* conditional_stack = nullptr;
  treplaystack* replay_stack = nullptr;
  // The preprocessor's token reader.
  shortstring expression_token_text;
  ttoken expression_token = NOTOKEN;
  bool in_compile_time_expression = false;
  bool replay_needs_swapping = false;

  // -------------------------------------------------------------------------
  // Life cycle.

  // Creates the first input file through the open-input-file hook (marked
  // memory-held when asked) and enlists it with the current module.
  tscannerfile(const std::string& file_name, bool memory_held = false);
  ~tscannerfile() override;
  // Reports or pops the open conditional blocks and drops suspended replays.
  void before_destruction() override;
  // Opens the first file (fatal 02012 when it cannot) and reads its first
  // character.
  void open_first_file();

  // -------------------------------------------------------------------------
  // The input stack.

  bool open_input();
  void release_current_input();
  // A disk file keeps its offset and is closed for a while.
  void suspend_input();
  bool reopen_input();
  void push_input_file(tinputfile* file);
  void leave_input_file();
  // Inserts a text as input named "_Macro_." + name whose positions are the
  // stated line and file index.
  void push_macro_text(const shortstring& name, const char* text, std::int32_t length, std::int32_t line,
                       std::int32_t file_index);

  // -------------------------------------------------------------------------
  // Characters.

  void read_char();
  // The end of a buffer or of a file was reached (current_char 0 or 26).
  void advance_input();
  // current_char is 10 or 13: counts one line for any of the line ends.
  void line_break();
  void skip_spaces();
  // For the inline-assembler readers; the end of the input is fatal.
  char next_asm_char();
  // The input is exhausted: current_char is 26 and no file included the
  // current one.
  bool input_exhausted() const;

  // -------------------------------------------------------------------------
  // Comments.

  void skip_brace_comment(bool read_first);
  void skip_paren_comment(bool read_first);
  void skip_line_comment();
  // In the ISO modes "{" and "(*" open the same comment, which "}" and "*)"
  // close alike.
  static bool comment_delimiters_interchangeable();
  void skip_brace_comment_rest();
  void enter_comment();
  void leave_comment();
  // Reports the open conditional blocks, then fatal 02000.
  [[noreturn]] void fail_at_end_of_file();

  // -------------------------------------------------------------------------
  // Positions.

  void compute_position(std::int32_t& offset, tfileposinfo& position);
  void publish_token_position();
  void cache_next_token_position();
  void take_next_token();
  void save_token_position();
  void restore_token_position();
  // Fatal 02002 for a character that starts no token.
  [[noreturn]] void fail_on_illegal_char(char c);

  // -------------------------------------------------------------------------
  // Conditional compilation and directive dispatch.

  void handle_directive();
  void handle_conditional_directive(tdirectiveitem* item);
  void push_conditional(preproctyp kind, tconditionevaluator evaluator, tmsgnumber log_message);
  void else_conditional();
  void elseif_conditional(tconditionevaluator evaluator);
  void pop_conditional();
  void report_open_conditionals();
  void skip_until_directive();
  // The rest of the directive's comment, cut at 255 characters; the
  // character after the comment is under the scanner.
  shortstring read_comment_text();
  // The same text uncut (it may name a file).  Without read_closing_char
  // the closing character stays under the scanner, the comment left.
  std::string read_whole_comment_text(bool read_closing_char);
  char read_switch_state();
  char read_switch_state_or_default(char default_state);
  char read_switch_state_with_default_keyword();

  // -------------------------------------------------------------------------
  // Preprocessor expressions and macros.

  ttoken read_expression_token();
  // The current token is an identifier that may name a macro: when the
  // macro is expanded the first token of its text is read and true returned.
  bool expand_macro_identifier();

  // -------------------------------------------------------------------------
  // Token recording and replay.

  void begin_token_capture(tdynamicarray* buffer);
  void end_token_capture();
  bool is_capturing() const;
  void record_token();
  void start_replay(tdynamicarray* buffer, bool needs_swapping);
  void replay_token();
  void pop_replay();
  std::int32_t replay_depth() const;
  void write_token_value(ttoken t);
  void write_int64(std::int64_t v);
  void write_int32(std::int32_t v);
  void write_uint32(std::uint32_t v);
  void write_uint16(std::uint16_t v);
  void write_uint8(std::uint8_t v);
  void write_bytes(const void* data, std::uint32_t count);
  ttoken read_token_value();
  std::int64_t read_int64();
  std::int32_t read_int32();
  std::uint32_t read_uint32();
  std::uint16_t read_uint16();
  std::uint8_t read_uint8();
  void read_bytes(void* data, std::uint32_t count);
  void write_settings();
  void read_settings();

  // -------------------------------------------------------------------------
  // The token reader.

  // Reads one token into the token globals.  The parser passes true;
  // recursive calls after a comment or a macro pass false.
  void read_next_token(bool allow_recording = true);
  // Identifier characters into token_original_text and token_upper_text;
  // returns token_upper_text (empty: no identifier stood there).
  const shortstring& read_identifier_text();
  shortstring read_identifier();
  // A number's characters, with a leading "$", "%" or "&", into
  // token_upper_text.
  void read_number_text();
  // read_number_text converted to a signed 32-bit integer; error_position
  // is 0 on success, else the position of the offending character.
  std::int32_t read_number_value(std::int32_t& error_position);
  // A quoted string of at most 255 characters, or the empty text when
  // current_char is no quote.
  shortstring read_quoted_text();
  // The character after current_char, not consumed; at the end of a disk
  // file's buffer the next buffer is read first.
  char peek_char();

 private:
  // One round of read_next_token: false when a comment was read in place of
  // a token, which is then still to be read.
  bool read_token_or_comment(bool allow_recording);
  // Its steps: a replayed or pending token; the blanks and brace comments
  // before the token; a word; a token of other characters (false for a
  // comment), split by its first character.
  bool take_stored_token();
  void skip_blanks_and_brace_comments();
  bool read_word_token();
  bool read_symbol_token();
  void read_prefixed_number_token();
  bool read_parenthesis_or_slash_token();
  void read_arithmetic_operator_token();
  void read_point_token();
  void read_angle_bracket_token();
  void read_number_token();
  // Appends one character to the number in token_upper_text; beyond 255
  // characters the rest is dropped and 02061 given once per number.
  void append_number_char(char c);
  void read_string_constant();
  // Returns true when it stopped on a character that ends the quoted part
  // (quote, line end, end of input), which is then still to be judged.
  bool add_utf8_sequence(std::uint8_t lead);
  void make_string_constant_wide();
  void add_string_char(char c);
  void add_wide_code_point(std::uint32_t code_point);
  void take_first_character_of_text();

  // The position where the input ended, published for the end-of-file
  // token and, between tokens, at once.
  void publish_end_of_input_position();

  bool string_is_wide_ = false;       // the constant being read is wide
  bool number_cut_reported_ = false;  // 02061 was given for the number being read
  // A token is being read: its position (the first character) stays while
  // the input ends under it.
  bool in_token_ = false;
  std::int32_t end_of_input_offset_ = 0;
  tfileposinfo end_of_input_position_;
  // The same for the end of the first file, which stays on the stack when a
  // text is inserted behind its end.
  std::int32_t final_end_offset_ = 0;
  tfileposinfo final_end_position_;
};

// Puts the scanner globals and token globals back to their start-up values
// (the wide token text exists and is empty).
void reset_scanner_state();

// ---------------------------------------------------------------------------
// Compiler modes and mode switches.

// Replaces the mode switches by the set of a mode ("DEFAULT", "KZR", "OBJKZR",
// "DELPHI", "DELPHIUNICODE", "TP", "MACPAS", "ISO", "EXTENDEDPASCAL"; the
// name in upper case) and derives the dependent settings and the dialect
// macro; with also_initial `initial_settings` follow.  False, with nothing
// changed, for an unknown name.
bool set_compile_mode(std::string_view mode_name, bool also_initial);
// Turns one feature switch on or off: its name, optionally followed by "+"
// or "-".  False for an unknown name or a switch the target does not allow.
bool set_mode_switch(std::string_view switch_text, bool also_initial);
// Derives the settings that depend on one mode switch, or on all of them
// for m_none.
void apply_mode_switch_effects(tmodeswitch which, bool also_initial);
// Sets the application type and keeps the macro "CONSOLE" defined exactly
// while it is app_cui or app_com.
void set_app_type(tapptype new_type);

// ---------------------------------------------------------------------------
// Conditional compilation and directive dispatch.

// The kinds of open conditional blocks.  A pp_elseif block is one in which a
// branch of its if chain has already been taken.
enum preproctyp : std::uint8_t { pp_ifdef, pp_ifndef, pp_if, pp_ifopt, pp_else, pp_elseif };
inline constexpr int preproctyp_count = 6;
static_assert(static_cast<int>(pp_elseif) + 1 == preproctyp_count);

// The directive names of the block kinds, shown in message 02017.
extern const char* const preproc_directive_names[preproctyp_count];

// One open conditional block; the innermost is the scanner's
// conditional_stack.
class tpreprocstack : public TObject {
  QXC_CLASS(tpreprocstack, TObject)

  preproctyp kind;
  bool accepting;           // the source of the current branch is compiled
  tpreprocstack* enclosing;
  sstring<127> shown_text;  // the identifier, the switch or the value shown in messages
  std::int32_t line = 0;        // of the directive that last changed the block
  std::int32_t file_index = 0;  // of that directive

  tpreprocstack(preproctyp kind, bool accepting, tpreprocstack* enclosing);
};

// A directive handler: reads its own arguments through active_scanner.
using tdirectiveproc = void (*)();

// The table(s) a directive is registered in: both, the general one only, or
// the Mac one only.
enum tdirectivemode : std::uint8_t { directive_all, directive_turbo, directive_mac };

// One entry of a directive table, listed under the directive's upper-case
// name.
class tdirectiveitem : public TKZHashObject {
  QXC_CLASS(tdirectiveitem, TKZHashObject)

  bool conditional;  // opens, switches or closes a conditional block
  tdirectiveproc handler;

  tdirectiveitem(TKZHashObjectList* list, const shortstring& name, bool conditional, tdirectiveproc handler);
};

// The owning directive tables, from init_scanner to done_scanner: the
// general one (used unless m_mac is on) and the Mac one (used while it is).
extern TKZHashObjectList* general_directives;
extern TKZHashObjectList* mac_directives;
// The table of the current dialect.
TKZHashObjectList* current_directive_table();

// Registers a directive under its (upper-cased) name in the table(s) of the
// mode.
void register_directive(std::string_view name, tdirectivemode mode, tdirectiveproc handler);
void register_conditional_directive(std::string_view name, tdirectivemode mode, tdirectiveproc handler);

// Once per run, by the parser's start-up and shutdown: the wide token text
// and both directive tables with the scanner's own directives (conditional
// compilation, macros, includes and output names); done_scanner frees them.
void init_scanner();
void done_scanner();

// The condition of IF, ELSEIF, IFC and ELIFC: reads the compile-time
// expression of the directive, returns whether it is true and sets the text
// shown in messages (the value as text).  A value that is no boolean is
// error 02072 and counts as false.
bool evaluate_if_expression(shortstring& shown_text);

// The handlers of the macro and include directives that init_scanner
// registers; they come with the macros and include files.
void directive_define();     // DEFINE
void directive_definec();    // DEFINEC
void directive_undefine();   // UNDEF, UNDEFC
void directive_setc();       // SETC
void directive_include();    // I, INCLUDE
void directive_libprefix();  // LIBPREFIX
void directive_libsuffix();  // LIBSUFFIX
void directive_extension();  // EXTENSION

// ---------------------------------------------------------------------------
// Token recording and replay.

// The kinds of the extra records of a recorded token stream.
enum tspecialgenerictoken : std::uint8_t { ST_LOADSETTINGS, ST_LINE, ST_COLUMN, ST_FILEINDEX, ST_LOADMESSAGES };

// One suspended replay: the token state, settings and replay buffer that
// were in force when a nested replay started.
class treplaystack : public TObject {
  QXC_CLASS(treplaystack, TObject)

  ttoken token;
  ttoken id_token;
  shortstring original_text;
  shortstring upper_text;
  std::string string_text;
  tcompilerwidecharptr wide_text;  // owned
  tsettings settings;
  tdynamicarray* replay_buffer;
  // Where the suspended replay stood in its buffer: a nested replay may read
  // the same buffer (a generic specialised again inside its own replay).
  std::uint32_t replay_position = 0;
  bool replay_needs_swapping;
  treplaystack* below;
  // The character input was stepped back by one when the replay started, so
  // that the current character is read again at its end.
  bool input_stepped_back = false;

  // Takes a copy of the wide text.
  treplaystack(ttoken token, ttoken id_token, const shortstring& original_text, const shortstring& upper_text,
               const std::string& string_text, const _tcompilerwidestring* wide_text, const tsettings& settings,
               tdynamicarray* replay_buffer, bool replay_needs_swapping, treplaystack* below);
  ~treplaystack() override;
};

// Frees the message-state lists that replays installed in the settings
// (done_scanner does it; no settings may point to them afterwards).
void release_replayed_message_states();

// ---------------------------------------------------------------------------
// Preprocessor expressions, macros and include files.

// The compile-time expression of SETC: its value as text, booleans written
// "TRUE" or "FALSE".  A value that is neither boolean nor integer is error
// 02072; its text is returned all the same.
std::string evaluate_setc_expression();
// The integer value of a directive's compile-time expression; otherwise
// 02072 with "Integer", the type found and the directive name, and false.
bool read_integer_expression(std::string_view directive_name, std::int64_t& value);

// Macro texts are expanded at most this many times inside each other.
inline constexpr std::int32_t max_macro_depth = 16;
// The macro texts expanded (inside each other or one after another) hold at
// most this many characters together, each text counted with
// macro_expansion_cost more for its insertion; a text that names its macro
// several times would otherwise grow exponentially within the depth.  Each
// macro name read from a file gives macro_expansion_refill back, up to the
// whole bound: ordinary use never runs short, while a source naming such a
// macro over and over costs time in proportion to its length, not a full
// bound per name.
inline constexpr std::int64_t max_macro_expansion = 1 << 18;
inline constexpr std::int64_t macro_expansion_cost = 32;
inline constexpr std::int64_t macro_expansion_refill = 1024;
// Factors of a compile-time expression (parentheses, NOT, ORD, sets) nest
// at most this deep.
inline constexpr std::int32_t max_expression_nesting = 256;
// Include files nest at most this deep above the main file.
inline constexpr std::int32_t max_include_depth = 16;
// A macro value read by DEFINE stays below this many characters.
inline constexpr std::int32_t macro_buffer_size = 16384;

// DEFINE (plain form: a value follows ":=") and DEFINEC (Mac form: the value
// follows the name).  The value is kept while macro support is on.
void define_macro(bool mac_form);

// Searches an include file: along a rooted directory only; otherwise the
// directory joined with the name along the directory of the current input
// file, the current directory, the current module's local include path and
// the global include path.  `found` is the first hit.
bool find_include_file(const std::string& directory, const std::string& name, std::string& found);

}  // namespace qxc
