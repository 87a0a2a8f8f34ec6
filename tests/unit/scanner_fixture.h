// A test fixture that runs the scanner over small source files in a scratch
// directory, with a compact dump of the tokens read and of the messages
// given, each with the source position it was given at.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/comphook.h"
#include "driver/finput.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/widechars.h"
#include "modules/fmodule.h"
#include "scanner/scanner.h"
#include "scanner/tokens.h"

namespace qxc::testing_scanner {

struct shown_message {
  std::int32_t number;
  tfileposinfo position;  // the current file position when it was given
  std::string text;       // without the number
};

inline std::vector<shown_message> shown_messages;
inline tmodule* test_module = nullptr;

// Keeps the numbered messages; the texts carry their number as "(2005) ...".
// Unnumbered texts (the file searches) are left out.
inline bool capture_message(std::uint32_t /*level*/, const std::string& text) {
  std::size_t close = text.find(") ");
  if (text.empty() || text[0] != '(' || close == std::string::npos) return false;
  shown_messages.push_back(
      shown_message{std::atoi(text.substr(1, close - 1).c_str()), current_file_position, text.substr(close + 2)});
  return false;
}

// Characters 33 to 126 as they are (but "#"), every other one as "#<code>".
inline std::string shown_bytes(const std::string& s) {
  std::string out;
  for (char c : s) {
    unsigned code = static_cast<unsigned char>(c);
    if (code > 32 && code < 127 && c != '#')
      out += c;
    else
      out.append("#").append(std::to_string(code));
  }
  return out;
}

inline std::string shown_units(const _tcompilerwidestring* ws) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::int64_t i = 0; i < widestring_unit_count(ws); ++i) {
    unsigned u = widestring_unit_at(ws, i);
    out += '$';
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
  }
  return out;
}

// The current token in a few characters: words and operators by their
// text, "ID:", "INT:", "REAL:", "STR:", "CHAR:", "WSTR:", "WCHAR:" with the
// token's text, "<gen" and ">gen" for the generic brackets.
inline std::string current_token_dump() {
  switch (current_token) {
    case _ID: return "ID:" + token_upper_text.str();
    case _INTCONST: return "INT:" + token_upper_text.str();
    case _REALNUMBER: return "REAL:" + token_upper_text.str();
    case _CSTRING: return "STR:" + shown_bytes(string_token_text);
    case _CCHAR: return "CHAR:" + shown_bytes(string_token_text);
    case _CWSTRING: return "WSTR:" + shown_units(wide_token_text);
    case _CWCHAR: return "WCHAR:" + shown_units(wide_token_text);
    case _EOF: return "EOF";
    case _LSHARPBRACKET: return "<gen";
    case _RSHARPBRACKET: return ">gen";
    default: return std::string(token_text(current_token));
  }
}

inline std::string position_text(const tfileposinfo& p) {
  std::string s = std::to_string(p.line) + ":" + std::to_string(p.column);
  if (p.file_index != 0) s = std::to_string(p.file_index) + "/" + s;
  return s;
}

class ScannerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_globals_state();
    current_settings = default_settings;
    initial_settings = default_settings;
    reset_comphook_state();
    reset_messageout_state();
    init_messages();
    compiler_status.verbosity = vl_all;
    compiler_status.show_message_numbers = true;
    comment_hook = capture_message;
    status_hook = [] { return false; };
    open_input_file_hook = [](const std::string& name) -> tinputfile* { return create<tdosinputfile>(name); };
    reset_scanner_state();
    create_keyword_index();
    shown_messages.clear();
    test_module = nullptr;
    reset_fmodule_state();
    std::string pattern = (std::filesystem::temp_directory_path() / "qxc_scanner_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }

  void TearDown() override {
    if (scanner != nullptr) free_object(scanner);
    scanner = nullptr;
    if (test_module != nullptr) free_object(test_module);
    test_module = nullptr;
    reset_fmodule_state();
    std::filesystem::remove_all(dir_);
    reset_scanner_state();
    reset_messageout_state();
    reset_comphook_state();
    reset_globals_state();
  }

  // Positions carry file indexes from here on: the files are enlisted with
  // a current module, a program that is the main module.
  void use_module() {
    test_module = create<tmodule>(nullptr, shortstring(), dir_ + "main.pp", false);
    main_source_module = test_module;
    make_module_current(test_module);
  }

  std::string write_file(const std::string& name, const std::string& contents) {
    std::string path = dir_ + name;
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path;
  }

  // A scanner on a file "main.pp" with the contents, its first character read.
  void open(const std::string& contents) {
    scanner = create<tscannerfile>(write_file("main.pp", contents));
    active_scanner = scanner;
    scanner->open_first_file();
  }

  // Reads one token; fatal messages end it with false.
  bool next() {
    try {
      scanner->read_next_token(true);
      return true;
    } catch (const ECompilerAbort&) {
      return false;
    }
  }

  // Every token up to and with the end of file, or "ABORT" after a fatal
  // message; with positions "TOKEN@line:column" (file index first when it
  // is not 0).
  std::string dump(bool with_positions = false) {
    std::string out;
    for (int guard = 0; guard < 10000; ++guard) {
      if (!out.empty()) out += ' ';
      if (!next()) return out + "ABORT";
      out += current_token_dump();
      if (with_positions) out.append("@").append(position_text(current_token_position));
      if (current_token == _EOF) break;
    }
    return out;
  }

  // The messages given so far: "number@line:column" each.
  static std::string messages() {
    std::string out;
    for (const shown_message& m : shown_messages) {
      if (!out.empty()) out += ' ';
      out += std::to_string(m.number) + "@" + position_text(m.position);
    }
    return out;
  }

  static std::string message_text(std::int32_t number) {
    for (const shown_message& m : shown_messages)
      if (m.number == number) return m.text;
    return "(not given)";
  }

  // Does what an include directive does between two tokens: the file
  // becomes the input, and the character under the scanner is read again
  // once it ends.
  void push_include(const std::string& name, const std::string& contents) {
    tinputfile* file = open_input_file_hook(write_file(name, contents));
    if (test_module != nullptr) test_module->source_files->enlist_file(file);
    --scanner->read_pointer;
    scanner->push_input_file(file);
    ASSERT_TRUE(scanner->open_input());
    ++scanner->include_depth;
    current_char = 0;
    scanner->advance_input();
  }

  tscannerfile* scanner = nullptr;

 private:
  std::string dir_;
};

}  // namespace qxc::testing_scanner
