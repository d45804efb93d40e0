// What std::terminate does in this program: end it at once, as the default
// handler does after writing the uncaught exception's type, demangled, to
// standard error. A GUI program has no standard error to write to, and the
// name demangler that the default handler brings along is some 45 KiB of
// the executable. libstdc++ reads the handler from this variable; defining
// it here keeps the library's own definition, and with it the default
// handler and the demangler, out of the link.
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void EndAtOnce() noexcept { std::abort(); }

}  // namespace

namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = EndAtOnce;
}  // namespace __cxxabiv1
