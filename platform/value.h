// Property values as the system's object model carries them: preferences, user
// defaults, HID properties and notification user info all use this one type.
// A boolean is not a number; equality follows the system's deep equality
// (an integer and a real of the same value are equal, a boolean and a number are not).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tollwick::platform {

struct Value;
using Array = std::vector<Value>;
using Dict = std::map<std::string, Value, std::less<>>;
using Data = std::vector<std::uint8_t>;

struct Value {
  // monostate is the null object (NSNull / kCFNull).
  using Storage =
      std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Array, Dict>;
  Storage v;

  Value() = default;
  Value(bool b) : v(b) {}
  Value(int i) : v(std::int64_t{i}) {}
  Value(long i) : v(std::int64_t{i}) {}
  Value(long long i) : v(static_cast<std::int64_t>(i)) {}
  Value(double d) : v(d) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(std::string_view s) : v(std::string(s)) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(Data d) : v(std::move(d)) {}
  Value(Array a) : v(std::move(a)) {}
  Value(Dict d) : v(std::move(d)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v); }
  bool isBool() const { return std::holds_alternative<bool>(v); }
  bool isInteger() const { return std::holds_alternative<std::int64_t>(v); }
  bool isReal() const { return std::holds_alternative<double>(v); }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isString() const { return std::holds_alternative<std::string>(v); }
  bool isData() const { return std::holds_alternative<Data>(v); }
  bool isArray() const { return std::holds_alternative<Array>(v); }
  bool isDict() const { return std::holds_alternative<Dict>(v); }

  const bool* asBool() const { return std::get_if<bool>(&v); }
  const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&v); }
  const double* asReal() const { return std::get_if<double>(&v); }
  const std::string* asString() const { return std::get_if<std::string>(&v); }
  const Data* asData() const { return std::get_if<Data>(&v); }
  const Array* asArray() const { return std::get_if<Array>(&v); }
  const Dict* asDict() const { return std::get_if<Dict>(&v); }

  // An integer or a real as a double; none for anything else.
  std::optional<double> number() const;

  // Plain text form: integers in decimal, reals as %g, strings as they are,
  // booleans "true"/"false", collections in parentheses/braces.
  std::string describe() const;

  friend bool operator==(const Value& a, const Value& b);
  friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
};

// Collections nest at most this deep in the system's stores: a value with an
// element further down is neither written nor read.
inline constexpr int kMaxValueDepth = 32;
// How far down the deepest element sits: 0 for a lone value, one more for
// each collection around it.
int depthOf(const Value& value);

// Looks a key up in a dictionary; none when absent.
const Value* find(const Dict& dict, std::string_view key);
// A temporary dictionary would leave the result dangling.
const Value* find(Dict&& dict, std::string_view key) = delete;

}  // namespace tollwick::platform
