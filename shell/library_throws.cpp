// How the C++ library's own failures are thrown in this program.
//
// The library's inline code (strings, vectors, new) reports a failure by
// calling one of these functions. The library's own definitions sit in one
// object file that throws the standard logic errors, and those keep their
// text in the library's old reference-counted string: linking them brings
// that whole string class, and std::random_device with it, into the
// executable (some 50 KiB). Here a length, logic or range failure is thrown
// as the program's own text error instead; the program catches every
// failure as std::exception and shows its text, so the box reads the same.
// Allocation failures stay std::bad_alloc.
//
// Defined only for the program's executable. Should a new use in the
// program or a library call a function of the library's set that is not
// defined here, the linker pulls the library's object file in and fails on
// the functions defined twice: add the missing one here.
#include <cstdarg>
#include <new>

#include "balance/text_error.h"
#include "shell/library_failures.h"

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }

void __throw_length_error(const char* what) { throw balance::TextError(what); }

void __throw_logic_error(const char* what) { throw balance::TextError(what); }

void __throw_out_of_range_fmt(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text;
  try {
    text = shell::LibraryFailureText(format, arguments);
  } catch (...) {
    va_end(arguments);
    throw;
  }
  va_end(arguments);
  throw balance::TextError(std::move(text));
}

}  // namespace std
