// Feeds arbitrary bytes to the JSON reader and writes back what it accepts; the written text
// must read again.

#include <boost/intrusive_ptr.hpp>
#include <boost/rational.hpp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/PropertySerializer.h"
#include "tests/support/HostObject.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

class BytesInput : public Testing::CountedLockable<IDataInput> {
 public:
  BytesInput(const std::uint8_t* data, size_t size) : data(data), size(size) {}
  std::uint64_t Read(void* buffer, std::uint64_t n) override {
    const size_t taken = n < size ? static_cast<size_t>(n) : size;
    if (taken > 0) std::memcpy(buffer, data, taken);
    return taken;
  }
  std::uint64_t GetPosition() override { return 0; }
  std::uint64_t GetSize() override { return size; }
  bool Seek(std::uint64_t) override { return false; }
  bool IsEndOfStream() override { return false; }

 private:
  ~BytesInput() override = default;
  const std::uint8_t* data;
  size_t size;
};

class TextOutput : public Testing::CountedLockable<IDataOutput> {
 public:
  std::uint64_t Write(const void* bytes, std::uint64_t n) override {
    text.append(static_cast<const char*>(bytes), n);
    return n;
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  std::uint64_t GetPosition() override { return text.size(); }
  bool Seek(std::uint64_t) override { return false; }
  std::uint64_t GetSize() override { return text.size(); }

  std::string text;

 private:
  ~TextOutput() override = default;
};

std::string Written(const Property& tree) {
  boost::intrusive_ptr<TextOutput> out(new TextOutput);
  PropertySerializer::Serialize(tree, out, false);
  return out->text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Property tree;
  try {
    PropertySerializer::Deserialize(tree, new BytesInput(data, size), false);
  } catch (const JsonException&) {
    return 0;
  } catch (const std::invalid_argument&) {  // a member name that is empty up to its first NUL
    return 0;
  } catch (const boost::bad_rational&) {  // a "frameRateRatio" text with a zero denominator
    return 0;
  }
  const std::string text = Written(tree);
  Property again;
  const auto* written = reinterpret_cast<const std::uint8_t*>(text.data());
  PropertySerializer::Deserialize(again, new BytesInput(written, text.size()), false);
  if (again.Count() != tree.Count()) std::abort();
  return 0;
}
