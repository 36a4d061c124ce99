/*
 * Checks property lists against the PlistLimits bounds both before parsing and before writing. Raw
 * bytes that start with "bplist" are walked by BinaryWalk from the trailer through the offset
 * table, following references as a reader would expand them. Any other bytes are treated as XML
 * and checked for nesting depth only. Values are checked by ValueWalk, which counts objects and
 * depth the way BinaryWalk does and validates every string and key as UTF-8. plistCost gives an
 * upper estimate of a value's binary size.
 */
#include "sim/store/plist_guard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

namespace tollwick::sim {

using platform::Value;

bool isValidText(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned c = *p++;
    if (c == 0) return false;
    if (c < 0x80) continue;
    // The lead byte gives the number of continuation bytes; 0x80 to 0xBF is a stray continuation
    // byte and gives -1.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (more < 0 || c > 0xF4 || end - p < more) return false;
    // Keeps the payload bits of the lead byte. For "é", bytes C3 A9: more is 1, code starts at
    // 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    std::uint32_t code = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    p += more;
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF, and UTF-16
    // surrogates.
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
  }
  return true;
}

namespace {

// Walks a binary list from its root the way a reader expands it, counting
// every reference, and checks each object's bounds and text once.
class BinaryWalk {
 public:
  explicit BinaryWalk(std::string_view bytes) : b_(bytes) {}

  bool run() {
    // Needs at least the 8-byte header and the 32-byte trailer.
    if (b_.size() < 8 + 32) return false;
    const std::size_t t = b_.size() - 32;
    // The trailer holds the offset and reference widths at bytes 6 and 7, then the object count,
    // the root index and the table offset as 8-byte big-endian numbers.
    offsetSize_ = byte(t + 6);
    refSize_ = byte(t + 7);
    std::uint64_t count = be(t + 8, 8), root = be(t + 16, 8);
    tableAt_ = be(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return false;
    if (count == 0 || root >= count || tableAt_ < 8 || tableAt_ > t) return false;
    // The whole offset table must lie between tableAt_ and the trailer.
    if (count > (t - tableAt_) / offsetSize_) return false;
    count_ = count;
    checked_.assign(count, false);
    return visit(root, 0);
  }

 private:
  std::string_view b_;
  unsigned offsetSize_ = 0, refSize_ = 0;
  std::uint64_t tableAt_ = 0, count_ = 0;
  std::vector<bool> checked_;
  // Counts every reference, so a shared object counts once per reference. A reference cycle stops
  // when it exceeds kMaxDepth.
  std::size_t visits_ = 0;
  std::uint64_t payload_ = 0;

  unsigned byte(std::uint64_t at) const { return static_cast<unsigned char>(b_[at]); }
  std::uint64_t be(std::uint64_t at, unsigned n) const {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | byte(at + i);
    return v;
  }
  // Objects live between the header and the offset table.
  bool fits(std::uint64_t at, std::uint64_t n) const {
    // Written as a subtraction so that at plus n cannot wrap.
    return at <= tableAt_ && n <= tableAt_ - at;
  }

  // The length of an object with marker info; at moves past an extended length.
  bool length(unsigned info, std::uint64_t& at, std::uint64_t& n) const {
    if (info != 0xF) {
      n = info;
      return true;
    }
    if (!fits(at, 1) || (byte(at) & 0xF0) != 0x10) return false;
    // The low nibble picks a width of 1, 2, 4 or 8 bytes; a marker of 0x12, for example, gives a
    // 4-byte length.
    unsigned width = 1u << (byte(at) & 0x0F);
    if (width > 8 || !fits(at + 1, width)) return false;
    n = be(at + 1, width);
    at += 1 + width;
    return true;
  }

  bool utf16Valid(std::uint64_t at, std::uint64_t units) const {
    for (std::uint64_t i = 0; i < units; ++i) {
      unsigned u = static_cast<unsigned>(be(at + 2 * i, 2));
      // Refuses a zero unit and a low surrogate with no high one before it; a high surrogate must
      // be followed by a low one.
      if (u == 0 || (u >= 0xDC00 && u <= 0xDFFF)) return false;
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (i + 1 >= units) return false;
        unsigned low = static_cast<unsigned>(be(at + 2 * (i + 1), 2));
        if (low < 0xDC00 || low > 0xDFFF) return false;
        ++i;
      }
    }
    return true;
  }

  bool isKey(std::uint64_t index) const {
    std::uint64_t at = be(tableAt_ + index * offsetSize_, offsetSize_);
    // A dictionary key must be an ASCII (0x5) or UTF-16 (0x6) string.
    return fits(at, 1) && ((byte(at) >> 4) == 0x5 || (byte(at) >> 4) == 0x6);
  }

  bool visit(std::uint64_t index, std::size_t depth) {
    if (index >= count_ || depth > PlistLimits::kMaxDepth) return false;
    if (++visits_ > PlistLimits::kMaxObjects) return false;
    std::uint64_t at = be(tableAt_ + index * offsetSize_, offsetSize_);
    // An offset below 8 would point into the header.
    if (at < 8 || !fits(at, 1)) return false;
    unsigned marker = byte(at), type = marker >> 4, info = marker & 0x0F;
    ++at;
    std::uint64_t n = 0;
    switch (type) {
      case 0x0:
        // Accepts null (0), false (8), true (9) and fill (F).
        return info == 0x0 || info == 0x8 || info == 0x9 || info == 0xF;
      case 0x1:
        // Integers take 1, 2, 4, 8 or 16 bytes; reals take 4 or 8, dates 8, and a UID takes info +
        // 1 bytes.
        return info <= 4 && fits(at, 1u << info);
      case 0x2:
        return (info == 2 || info == 3) && fits(at, 1u << info);
      case 0x3:
        return info == 3 && fits(at, 8);
      case 0x8:
        return info < 8 && fits(at, info + 1);
      case 0x4:
      case 0x5:
      case 0x6: {
        if (!length(info, at, n)) return false;
        std::uint64_t size = type == 0x6 ? n * 2 : n;
        // Refusing n larger than tableAt_ also refuses any length whose doubling would wrap.
        if ((type == 0x6 && n > tableAt_) || !fits(at, size)) return false;
        // A shared object expands into a copy per reference.
        payload_ += size;
        // Bounds the text and data a reader would produce after expanding shared objects, at four
        // times the file limit.
        if (payload_ > 4 * PlistLimits::kMaxBytes) return false;
        // A shared string's text is validated only once, though its size counts at each reference.
        if (checked_[index]) return true;
        checked_[index] = true;
        if (type == 0x5) return isValidText(b_.substr(at, size));
        if (type == 0x6) return utf16Valid(at, n);
        return true;
      }
      case 0xA:
      case 0xD: {
        if (!length(info, at, n)) return false;
        // A dictionary holds n key references followed by n value references.
        std::uint64_t refs = type == 0xD ? 2 * n : n;
        if (n > tableAt_ || !fits(at, refs * refSize_)) return false;
        for (std::uint64_t i = 0; i < refs; ++i) {
          std::uint64_t child = be(at + i * refSize_, refSize_);
          // Only the first n references, the keys, must point at strings.
          if (type == 0xD && i < n && (child >= count_ || !isKey(child))) return false;
          if (!visit(child, depth + 1)) return false;
        }
        return true;
      }
      default:
        return false;
    }
  }
};

bool startsWith(std::string_view s, std::size_t at, std::string_view word) {
  return s.size() - at >= word.size() && s.compare(at, word.size(), word) == 0;
}

// Counts <array> and <dict> nesting; comments and the like can only make the
// count larger, never hide depth.
bool xmlDepthAcceptable(std::string_view s) {
  std::size_t depth = 0;
  for (std::size_t at = s.find('<'); at != std::string_view::npos; at = s.find('<', at + 1)) {
    bool closing = at + 1 < s.size() && s[at + 1] == '/';
    std::size_t name = at + 1 + (closing ? 1 : 0);
    std::size_t after = 0;
    if (startsWith(s, name, "array"))
      after = name + 5;
    else if (startsWith(s, name, "dict"))
      after = name + 4;
    else
      continue;
    // The name must end at this point, so a tag such as "<dictionary>" is not counted.
    if (after < s.size() && s[after] != '>' && s[after] != '/' && s[after] != ' ' &&
        s[after] != '\t' && s[after] != '\n' && s[after] != '\r')
      continue;
    std::size_t end = s.find('>', after);
    // A self-closed "<dict/>" or "<array/>" adds no nesting.
    bool empty = end != std::string_view::npos && end > 0 && s[end - 1] == '/';
    if (closing) {
      // A closing tag at depth zero is ignored instead of going below zero.
      if (depth > 0) --depth;
    } else if (!empty && ++depth > PlistLimits::kMaxDepth) {
      return false;
    }
  }
  return true;
}

// Counts as BinaryWalk does: the value, and in a dictionary each key as an
// object of its own, at the level of its value.
struct ValueWalk {
  std::size_t objects = 0;
  bool visit(const Value& value, std::size_t depth) {
    if (value.isNull()) return true;  // left out of the list
    // The top-level value counts as an object at depth 0.
    if (depth > PlistLimits::kMaxDepth || ++objects > PlistLimits::kMaxObjects) return false;
    if (const std::string* s = value.asString()) return isValidText(*s);
    if (const platform::Array* a = value.asArray()) {
      for (const Value& item : *a)
        if (!visit(item, depth + 1)) return false;
    }
    if (const platform::Dict* d = value.asDict()) {
      for (const auto& [key, item] : *d)
        if ((!item.isNull() && ++objects > PlistLimits::kMaxObjects) || !isValidText(key) ||
            !visit(item, depth + 1))
          return false;
    }
    return true;
  }
};

// Every object of a list within kMaxBytes: a marker, an offset-table entry
// and a reference to it of up to 4 bytes each; text, data and containers
// also a length of up to 9 bytes.
constexpr std::size_t kScalarOverhead = 1 + 4 + 4;
// This gives 9 bytes for a scalar and 18 for text, data or a container, before their contents.
constexpr std::size_t kObjectOverhead = kScalarOverhead + 9;

// Text may be written as UTF-16: at most two bytes for each byte of UTF-8.
std::size_t textCost(std::size_t utf8) {
  // For "abc", the cost is 18 + 2 × 3 = 24 bytes.
  return kObjectOverhead + 2 * utf8;
}

// The fewest of 1, 2, 4 or 8 bytes that hold it; a negative one takes 8.
std::size_t integerBytes(std::int64_t i) {
  if (i < 0) return 8;
  // For example, 300 needs 2 bytes and gives a cost of 9 + 2 = 11.
  return i <= 0xFF ? 1 : i <= 0xFFFF ? 2 : i <= 0xFFFFFFFFll ? 4 : 8;
}

struct CostWalk {
  PlistCost operator()(std::monostate) const { return {}; }
  PlistCost operator()(bool) const { return {1, kScalarOverhead, 0}; }
  PlistCost operator()(std::int64_t i) const { return {1, kScalarOverhead + integerBytes(i), 0}; }
  PlistCost operator()(double) const { return {1, kScalarOverhead + 8, 0}; }
  PlistCost operator()(const std::string& s) const { return {1, textCost(s.size()), 0}; }
  PlistCost operator()(const platform::Data& d) const { return {1, kObjectOverhead + d.size(), 0}; }
  PlistCost operator()(const platform::Array& a) const {
    PlistCost cost{1, kObjectOverhead, 0};
    for (const Value& item : a) add(cost, plistCost(item));
    return cost;
  }
  PlistCost operator()(const platform::Dict& d) const {
    PlistCost cost{1, kObjectOverhead, 0};
    for (const auto& [key, item] : d) add(cost, plistEntryCost(key, item));
    return cost;
  }
  static void add(PlistCost& into, const PlistCost& child) {
    into.objects += child.objects;
    into.bytes += child.bytes;
    // A scalar has depth 0 and each container adds one level; an array holding one integer has
    // depth 1.
    into.depth = std::max(into.depth, child.depth + 1);
  }
};

}  // namespace

PlistCost plistCost(const Value& value) {
  return std::visit(CostWalk{}, value.v);
}

PlistCost plistEntryCost(std::string_view key, const Value& value) {
  // A null value adds nothing, and neither does its key.
  if (value.isNull()) return {};  // left out of the list
  PlistCost cost = plistCost(value);
  cost.objects += 1;
  // The key costs as text, on top of its value.
  cost.bytes += textCost(key.size());
  return cost;
}

bool plistBytesAcceptable(std::string_view bytes) {
  if (bytes.size() > PlistLimits::kMaxBytes) return false;
  // Bytes without the binary prefix get only the depth check here; the parser and
  // plistValueAcceptable check the rest.
  if (startsWith(bytes, 0, "bplist")) return BinaryWalk(bytes).run();
  return xmlDepthAcceptable(bytes);
}

bool plistValueAcceptable(const Value& value) {
  return ValueWalk{}.visit(value, 0);
}

}  // namespace tollwick::sim
