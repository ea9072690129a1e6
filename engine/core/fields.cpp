/*
 * Turns a field value into text by visiting whichever alternative the variant holds; objects
 * appear by their path, and components add their type name in brackets.
 */
#include "engine/core/fields.h"

#include <cstdio>

#include "engine/core/game_object.h"

namespace engine {

std::string FormatFieldValue(const FieldValue& value) {
  struct Visitor {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[32];
      // %g keeps six significant digits, so 1234567 becomes 1.23457e+06; the text is for reading,
      // not for restoring the exact number.
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Vec3& v) const {
      char buf[96];
      std::snprintf(buf, sizeof buf, "%g %g %g", v.x, v.y, v.z);
      return buf;
    }
    std::string operator()(Object* o) const {
      if (!o) return "null";
      if (auto* go = dynamic_cast<GameObject*>(o)) return go->path();
      if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject().path() + " (" + c->typeName() + ")";
      return "object";
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace engine
