#pragma once

#include <exception>
#include <string>
#include <utility>

namespace balance {

// A failure that carries its own text, for the program's own errors.
//
// It derives from std::exception alone, not from std::runtime_error: the
// library's runtime_error keeps its text in the old reference-counted
// string, and using it links that whole string class (some 45 KiB of the
// Windows executable) into a program that otherwise has no use for it.
class TextError : public std::exception {
 public:
  explicit TextError(std::string what) : m_what(std::move(what)) {}
  const char* what() const noexcept override { return m_what.c_str(); }

 private:
  std::string m_what;
};

}  // namespace balance
