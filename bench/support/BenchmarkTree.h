/*
 * ValueOf turns a position and a shape into one value, and the three builders call it in the same
 * nested loops, so each peer gets the same content in its own form: typed values in Property, text
 * in ptree, and JSON values with the ratios as text. KindOf picks the type and FieldName the key.
 * The values follow from the position alone, so separate runs can be compared. SampleAddresses
 * draws from the default sizes, so its lookups suit trees built with those.
 */
#pragma once

// The trees that the property benchmarks share, built the same way for each peer: 100 groups of
// 100 items of 10 scalar fields, 100,000 values under 10,100 arrays. In the mixed shape each
// scalar type fills two fields; in the numeric shape a quarter of the values are doubles whose
// text takes all 17 digits, a quarter are ratios, and the rest are bools, integers and strings.

#include <boost/property_tree/ptree.hpp>
#include <boost/rational.hpp>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string>
#include <vector>

#include "Core/Interfaces/Property.h"

namespace Zelvan {
namespace Bench {

constexpr int kGroups = 100;
constexpr int kItems = 100;
// The table of names, the five pairs of the mixed shape and the factor 10 in the seed all rest on
// ten fields, so a change here must reach each of them.
constexpr int kFields = 10;

inline std::string GroupName(int g) { return "group" + std::to_string(g); }
inline std::string ItemName(int i) { return "item" + std::to_string(i); }
inline std::string FieldName(int f) {
  // The names follow the pairs of the mixed shape, such as gain and offset for doubles; in the
  // numeric shape a name does not tell the type. f must lie in 0 to 9.
  static const char* const names[kFields] = {"enabled", "visible", "gain",  "offset", "frames",
                                             "bytes",   "title",   "codec", "rate",   "aspect"};
  return names[f];
}

/// A value of field f of item i of group g; one kind per pair of fields.
struct FieldValue {
  // KindOf casts f / 2 to this enum, so the order of the enumerators decides which fields get
  // which type. Members that do not belong to the kind keep their defaults.
  enum Kind { Bool, Double, Int64, String, Ratio } kind;
  bool b = false;
  double d = 0;
  long long n = 0;
  std::string s;
  long long num = 0, den = 1;
};

enum class Shape { Mixed, Numeric };

// The group plays no part, so all groups have the same layout of types. In the mixed shape field 5
// gives 5 / 2 = 2, an Int64.
inline FieldValue::Kind KindOf(Shape shape, int i, int f) {
  if (shape == Shape::Mixed) return static_cast<FieldValue::Kind>(f / 2);
  // Ten fields are not a multiple of 4, so the pattern shifts from item to item: field 0 is a
  // Double in item 0, but in item 1 n is 10, which leaves 2 and picks others[5 % 3], a String.
  const int n = i * kFields + f;
  switch (n % 4) {
    case 0: return FieldValue::Double;
    case 1: return FieldValue::Ratio;
    default: {
      static const FieldValue::Kind others[3] = {FieldValue::Bool, FieldValue::Int64,
                                                 FieldValue::String};
      // Remainders 2 and 3 share n / 2, so these types come in neighbouring pairs: 2 and 3 give
      // Int64, 6 and 7 Bool, 10 and 11 String.
      return others[(n / 2) % 3];
    }
  }
}

inline FieldValue ValueOf(int g, int i, int f, Shape shape = Shape::Mixed) {
  FieldValue v;
  v.kind = KindOf(shape, i, f);
  // Distinct for each position only while i stays below 100: item 100 of group 0 would get the
  // seed of item 0 of group 1.
  const long long seed = 1000LL * g + 10LL * i + f;
  switch (v.kind) {
    case FieldValue::Bool: v.b = (seed % 3) == 0; break;
    // In the numeric shape seed 4 gives 13 / 3, scaled by 2 to the power 4 - 60 = -56.
    case FieldValue::Double:
      // A third over a whole number, scaled across a wide range of exponents, needs every digit.
      v.d = shape == Shape::Mixed ? static_cast<double>(seed) / 7.0
                                  : std::ldexp(static_cast<double>(3 * seed + 1) / 3.0,
                                               static_cast<int>(seed % 120) - 60);
      break;
    // The offset brings in both signs: seed 63 gives -1103, seed 64 gives 6816.
    case FieldValue::Int64: v.n = seed * 7919LL - 500000LL; break;
    case FieldValue::String: v.s = "text " + std::to_string(seed) + " of the item"; break;
    case FieldValue::Ratio:
      v.num = 30000 + seed % 97;
      v.den = shape == Shape::Mixed ? 1001 : 1001 + seed % 13;
      {
        // Seed 418 in the mixed shape gives 30030 / 1001, which becomes 30 / 1. boost::rational
        // reduces by itself, but the peers that store text would keep the long form.
        const long long common = std::gcd(v.num, v.den);  // the text of every peer in lowest terms
        v.num /= common;
        v.den /= common;
      }
      break;
  }
  return v;
}

inline Core::Property BuildPropertyTree(int groups = kGroups, int items = kItems,
                                        Shape shape = Shape::Mixed) {
  Core::Property root("root");
  for (int g = 0; g < groups; ++g) {
    Core::Property& group = root.AddNamed(Core::Property(GroupName(g)));
    for (int i = 0; i < items; ++i) {
      Core::Property& item = group.AddNamed(Core::Property(ItemName(i)));
      for (int f = 0; f < kFields; ++f) {
        const FieldValue v = ValueOf(g, i, f, shape);
        const std::string name = FieldName(f);
        switch (v.kind) {
          case FieldValue::Bool: item.CreateChildT(name, v.b); break;
          case FieldValue::Double: item.CreateChildT(name, v.d); break;
          case FieldValue::Int64: item.CreateChildT(name, v.n); break;
          case FieldValue::String: item.CreateChildT(name, v.s); break;
          case FieldValue::Ratio:
            item.CreateChildT(name, boost::rational<long long>(v.num, v.den));
            break;
        }
      }
    }
  }
  return root;
}

// A ptree holds its data as strings, so put_value pays for the conversion during the build.
// push_back does not look for an equal name, which is enough here because sibling names differ.
inline boost::property_tree::ptree BuildPtree(int groups = kGroups, int items = kItems,
                                              Shape shape = Shape::Mixed) {
  boost::property_tree::ptree root;
  for (int g = 0; g < groups; ++g) {
    boost::property_tree::ptree& group =
        root.push_back({GroupName(g), boost::property_tree::ptree()})->second;
    for (int i = 0; i < items; ++i) {
      boost::property_tree::ptree& item =
          group.push_back({ItemName(i), boost::property_tree::ptree()})->second;
      for (int f = 0; f < kFields; ++f) {
        const FieldValue v = ValueOf(g, i, f, shape);
        boost::property_tree::ptree field;
        switch (v.kind) {
          case FieldValue::Bool: field.put_value(v.b); break;
          case FieldValue::Double: field.put_value(v.d); break;
          case FieldValue::Int64: field.put_value(v.n); break;
          case FieldValue::String: field.put_value(v.s); break;
          case FieldValue::Ratio:
            field.put_value(std::to_string(v.num) + "/" + std::to_string(v.den));
            break;
        }
        item.push_back({FieldName(f), std::move(field)});
      }
    }
  }
  return root;
}

// The default JSON object sorts its keys, so item10 comes before item2, unlike the insertion order
// of the ptree.
inline nlohmann::json BuildJson(int groups = kGroups, int items = kItems,
                                Shape shape = Shape::Mixed) {
  nlohmann::json root = nlohmann::json::object();
  for (int g = 0; g < groups; ++g) {
    // operator[] inserts a null first; assigning an object keeps a group without items as {}
    // rather than null.
    nlohmann::json& group = root[GroupName(g)] = nlohmann::json::object();
    for (int i = 0; i < items; ++i) {
      nlohmann::json& item = group[ItemName(i)] = nlohmann::json::object();
      for (int f = 0; f < kFields; ++f) {
        const FieldValue v = ValueOf(g, i, f, shape);
        nlohmann::json& field = item[FieldName(f)];
        switch (v.kind) {
          case FieldValue::Bool: field = v.b; break;
          case FieldValue::Double: field = v.d; break;
          case FieldValue::Int64: field = v.n; break;
          case FieldValue::String: field = v.s; break;
          case FieldValue::Ratio:
            field = std::to_string(v.num) + "/" + std::to_string(v.den);
            break;
        }
      }
    }
  }
  return root;
}

/// The group, item and field of `count` lookups spread over the whole tree.
struct Address {
  int group, item, field;
};

// The fixed start value gives the same addresses on each run; repeats among them are possible.
inline std::vector<Address> SampleAddresses(int count = 10000) {
  std::vector<Address> addresses;
  std::uint32_t state = 12345;
  auto next = [&state](int bound) {
    // The unsigned state wraps at 32 bits. Its lowest bit merely alternates, so the shift drops
    // the weak low bits before the remainder is taken.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(bound));
  };
  // Braces evaluate from left to right, so group, item and field take their numbers in a fixed
  // order.
  for (int n = 0; n < count; ++n) addresses.push_back({next(kGroups), next(kItems), next(kFields)});
  return addresses;
}

}  // namespace Bench
}  // namespace Zelvan
