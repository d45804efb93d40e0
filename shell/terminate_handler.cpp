// What std::terminate does in this program: end it at once, as libstdc++'s
// default handler does after writing the uncaught exception's type,
// demangled, to standard error. A GUI program has no standard error to
// write to, and the name demangler that the default handler brings along is
// some 45 KiB of the executable. The library refers to its default handler
// by this name; defining it here keeps the library's own, and with it the
// demangler, out of the link (a second definition would fail the link
// loudly, should a later library pull its own in after all).
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
