#include "platform/macos/cf_value.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace tollwick::platform::macos {

namespace {

std::optional<Value> read(CFTypeRef object, int depth);

CfType make(const Value& value, int depth);

std::optional<Value> readArray(CFArrayRef array, int depth) {
  Array out;
  const CFIndex count = CFArrayGetCount(array);
  out.reserve(static_cast<std::size_t>(count));
  for (CFIndex i = 0; i < count; ++i)
    if (auto element = read(CFArrayGetValueAtIndex(array, i), depth + 1))
      out.push_back(std::move(*element));
  return Value(std::move(out));
}

std::optional<Value> readDictionary(CFDictionaryRef dict, int depth) {
  const CFIndex count = CFDictionaryGetCount(dict);
  std::vector<const void*> keys(static_cast<std::size_t>(count));
  std::vector<const void*> values(static_cast<std::size_t>(count));
  CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
  Dict out;
  for (CFIndex i = 0; i < count; ++i) {
    auto key = stringFrom(keys[static_cast<std::size_t>(i)]);
    if (!key) continue;
    if (auto value = read(values[static_cast<std::size_t>(i)], depth + 1))
      out.insert_or_assign(std::move(*key), std::move(*value));
  }
  return Value(std::move(out));
}

std::optional<Value> read(CFTypeRef object, int depth) {
  if (!object || depth > kMaxValueDepth) return std::nullopt;
  const CFTypeID type = CFGetTypeID(object);
  // A CFBoolean is tested before CFNumber: a boolean is not a number.
  if (type == CFNullGetTypeID()) return Value();
  if (type == CFBooleanGetTypeID())
    return Value(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0);
  if (type == CFNumberGetTypeID()) {
    auto number = static_cast<CFNumberRef>(object);
    if (CFNumberIsFloatType(number)) {
      double real = 0;
      CFNumberGetValue(number, kCFNumberDoubleType, &real);
      return Value(real);
    }
    std::int64_t integer = 0;
    // False when the value does not fit (an unsigned 64-bit number above the
    // signed range): read it as the real it is instead of a wrapped integer.
    if (!CFNumberGetValue(number, kCFNumberSInt64Type, &integer)) {
      double real = 0;
      CFNumberGetValue(number, kCFNumberDoubleType, &real);
      return Value(real);
    }
    return Value(integer);
  }
  if (type == CFStringGetTypeID()) {
    auto text = stringFrom(object);
    if (!text) return std::nullopt;
    return Value(std::move(*text));
  }
  if (type == CFDataGetTypeID()) {
    auto data = static_cast<CFDataRef>(object);
    const UInt8* bytes = CFDataGetBytePtr(data);
    const CFIndex length = CFDataGetLength(data);
    if (!bytes || length <= 0) return Value(Data{});
    return Value(Data(bytes, bytes + length));
  }
  if (type == CFArrayGetTypeID()) return readArray(static_cast<CFArrayRef>(object), depth);
  if (type == CFDictionaryGetTypeID())
    return readDictionary(static_cast<CFDictionaryRef>(object), depth);
  return std::nullopt;
}

CfType makeArray(const Array& array, int depth) {
  std::vector<CfType> owned;
  owned.reserve(array.size());
  std::vector<const void*> refs;
  refs.reserve(array.size());
  for (const Value& element : array) {
    owned.push_back(make(element, depth + 1));
    if (!owned.back()) return CfType();
    refs.push_back(owned.back().get());
  }
  // The array retains each element; ours are released when `owned` goes.
  return CfType::adopt(CFArrayCreate(kCFAllocatorDefault, refs.data(),
                                     static_cast<CFIndex>(refs.size()), &kCFTypeArrayCallBacks));
}

CfType makeDict(const Dict& dict, int depth) {
  std::vector<CfType> owned;
  owned.reserve(dict.size() * 2);
  std::vector<const void*> keys;
  std::vector<const void*> values;
  keys.reserve(dict.size());
  values.reserve(dict.size());
  for (const auto& [key, value] : dict) {
    CfString keyRef = makeString(key);
    if (!keyRef) return CfType();
    keys.push_back(keyRef.get());
    owned.push_back(CfType::adopt(keyRef.release()));
    owned.push_back(make(value, depth + 1));
    if (!owned.back()) return CfType();
    values.push_back(owned.back().get());
  }
  return CfType::adopt(CFDictionaryCreate(
      kCFAllocatorDefault, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
      &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

CfType make(const Value& value, int depth) {
  if (depth > kMaxValueDepth) return CfType();
  if (value.isNull()) return CfType::retain(kCFNull);
  if (const bool* b = value.asBool()) return CfType::retain(*b ? kCFBooleanTrue : kCFBooleanFalse);
  if (const std::int64_t* i = value.asInteger())
    return CfType::adopt(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, i));
  if (const double* d = value.asReal())
    return CfType::adopt(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, d));
  if (const std::string* s = value.asString()) return CfType::adopt(makeString(*s).release());
  if (const Data* data = value.asData()) {
    if (data->size() > static_cast<std::size_t>(std::numeric_limits<CFIndex>::max()))
      return CfType();
    return CfType::adopt(
        CFDataCreate(kCFAllocatorDefault, data->data(), static_cast<CFIndex>(data->size())));
  }
  if (const Array* array = value.asArray()) return makeArray(*array, depth);
  if (const Dict* dict = value.asDict()) return makeDict(*dict, depth);
  return CfType();
}

}  // namespace

CfString makeString(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<CFIndex>::max()))
    return CfString();
  return CfString::adopt(
      CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()),
                              static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false));
}

std::optional<std::string> stringFrom(CFTypeRef object) {
  if (!object || CFGetTypeID(object) != CFStringGetTypeID()) return std::nullopt;
  auto string = static_cast<CFStringRef>(object);
  const CFIndex capacity =
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8);
  // kCFNotFound (negative) when the size overflows.
  if (capacity < 0) return std::nullopt;
  std::string buffer(static_cast<std::size_t>(capacity) + 1, '\0');
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()),
                          kCFStringEncodingUTF8))
    return std::nullopt;
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

CfType makeObject(const Value& value) {
  return make(value, 0);
}

CfDictionary makeDictionary(const Dict& dict) {
  return CfDictionary::adopt(static_cast<CFDictionaryRef>(makeDict(dict, 0).release()));
}

std::optional<Value> valueFrom(CFTypeRef object) {
  return read(object, 0);
}

}  // namespace tollwick::platform::macos
