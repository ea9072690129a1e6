/*
 * Turns runtime type information into a class name without namespaces.
 */
#include "sdk/scene_singleton.h"

#include <cxxabi.h>

#include <cstdlib>

std::string PlainTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string full = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  std::size_t angle = full.find('<');
  // Searching back from '<' skips the template arguments: a::B<c::D> becomes B<c::D>.
  std::size_t cut = full.rfind("::", angle);
  return cut == std::string::npos ? full : full.substr(cut + 2);
}
