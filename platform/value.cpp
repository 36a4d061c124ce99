/*
 * Implements the out-of-line parts of Value: reading a number, measuring nesting depth, a
 * plain-text rendering, deep equality and dictionary lookup by key. Equality compares two integers
 * exactly and any other pair of numbers as doubles, so Value(2) equals Value(2.0); every other mix
 * compares the variant alternatives, which keeps a boolean apart from a number.
 */
#include "platform/value.h"

#include <algorithm>
#include <cstdio>

namespace tollwick::platform {

std::optional<double> Value::number() const {
  if (auto* i = asInteger()) return static_cast<double>(*i);
  if (auto* d = asReal()) return *d;
  return std::nullopt;
}

// Recurses into each array element and dictionary value, adding one per level: an array holding a
// dictionary that holds 5 gives 2, and an empty array gives 0.
int depthOf(const Value& value) {
  int deepest = 0;
  if (const Array* array = value.asArray())
    for (const Value& element : *array) deepest = std::max(deepest, 1 + depthOf(element));
  if (const Dict* dict = value.asDict())
    for (const auto& [key, element] : *dict) deepest = std::max(deepest, 1 + depthOf(element));
  return deepest;
}

std::string Value::describe() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "<null>"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", d);
      return buf;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Data& d) const {
      return "<" + std::to_string(d.size()) + " bytes>";
    }
    std::string operator()(const Array& a) const {
      std::string out = "(";
      for (size_t i = 0; i < a.size(); ++i) out += (i ? ", " : "") + a[i].describe();
      return out + ")";
    }
    std::string operator()(const Dict& d) const {
      std::string out = "{";
      bool first = true;
      for (const auto& [k, val] : d) {
        out += (first ? "" : "; ") + k + " = " + val.describe();
        first = false;
      }
      return out + "}";
    }
  };
  return std::visit(Visitor{}, v);
}

bool operator==(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) {
    // Two integers compare as int64, so values beyond double precision that differ by one stay
    // unequal.
    if (a.isInteger() && b.isInteger()) return *a.asInteger() == *b.asInteger();
    return *a.number() == *b.number();
  }
  return a.v == b.v;
}

const Value* find(const Dict& dict, std::string_view key) {
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

}  // namespace tollwick::platform
