// A small host of the library: it uses only the installed headers and the shared library.
//
// Its main road: two processing modules report their statistics, the host writes the tree as
// JSON to a file through a stream of its own, reads it back into a fresh tree, prints and
// compares both, and catches a misuse of a property. Then it shows one of its own failures
// reported with the library's exceptions and call-stack text.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/throw_exception.hpp>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Exception.h"
#include "Core/Interfaces/Lockable.h"
#include "Core/Interfaces/PerformanceStatistics.h"
#include "Core/Interfaces/Property.h"
#include "Core/Interfaces/PropertySerializer.h"
#include "Core/Interfaces/RefCountable.h"
#include "Core/Interfaces/StackTrace.h"

namespace {

using Zelvan::Core::Property;
using Zelvan::Core::PropertyException;
using CallStack = boost::error_info<Zelvan::TagCallStack, std::string>;
using Description = boost::error_info<Zelvan::TagDescription, std::string>;
using PropertyName = boost::error_info<PropertyException::TagPropertyName, std::string>;
using PropertyType = boost::error_info<PropertyException::TagPropertyType, Zelvan::PropertyTypes>;
using RequestedType =
    boost::error_info<PropertyException::TagRequestedType, Zelvan::PropertyTypes>;

// Counting and locking, as every stream the host hands to the library has them.
template <class Interface>
class HostObject : public Interface {
 public:
  unsigned int AddRef() const override { return count.AddRefImpl(); }
  unsigned int GetRefCount() const override { return count.GetRefCountImpl(); }
  unsigned int Release() const override {
    const unsigned int n = count.ReleaseImpl();
    if (n == 0) delete this;
    return n;
  }
  void Lock() override { lock.Lock_Impl(); }
  bool TryLock() override { return lock.TryLock_Impl(); }
  void Unlock() override { lock.Unlock_Impl(); }

 protected:
  ~HostObject() override = default;

 private:
  Zelvan::RefCountImpl count;
  Zelvan::LockImpl lock;
};

// The host's output: a file written as the library hands over its bytes.
class FileOutput : public HostObject<Zelvan::Core::IDataOutput> {
 public:
  explicit FileOutput(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}
  bool IsOpen() const { return file != nullptr; }

  std::uint64_t Write(const void* data, std::uint64_t size) override {
    return std::fwrite(data, 1, size, file);
  }
  bool Flush() override { return std::fflush(file) == 0; }
  bool Close() override {
    const bool closed = file == nullptr || std::fclose(file) == 0;
    file = nullptr;
    return closed;
  }
  std::uint64_t GetPosition() override { return static_cast<std::uint64_t>(std::ftell(file)); }
  bool Seek(std::uint64_t position) override {
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
  }
  std::uint64_t GetSize() override { return GetPosition(); }

 private:
  ~FileOutput() override { Close(); }
  std::FILE* file;
};

// The host's input: a whole file.
class FileInput : public HostObject<Zelvan::Core::IDataInput> {
 public:
  explicit FileInput(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
  bool IsOpen() const { return file != nullptr; }

  std::uint64_t Read(void* buffer, std::uint64_t size) override {
    return std::fread(buffer, 1, size, file);
  }
  std::uint64_t GetPosition() override { return static_cast<std::uint64_t>(std::ftell(file)); }
  std::uint64_t GetSize() override {
    const long position = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, position, SEEK_SET);
    return size < 0 ? 0 : static_cast<std::uint64_t>(size);
  }
  bool Seek(std::uint64_t position) override {
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0;
  }
  bool IsEndOfStream() override { return std::feof(file) != 0; }

 private:
  ~FileInput() override {
    if (file != nullptr) std::fclose(file);
  }
  std::FILE* file;
};

// Two modules report how long they worked on how many frames (times in microseconds).
Property GatherStatistics() {
  Property statistics("Statistics");
  statistics.CopyDataFrom(Zelvan::Core::GetRootItem());
  statistics.Add(Zelvan::Core::MakeStatistics("Decoder::Process", 2400000, 120));
  statistics.Add(Zelvan::Core::MakeStatistics("Scaler::Process", 900000, 120));
  return statistics;
}

bool WriteAndReadBack(const Property& written, const std::string& path, Property& read) {
  boost::intrusive_ptr<FileOutput> out(new FileOutput(path));
  if (!out->IsOpen()) return false;
  Zelvan::Core::PropertySerializer::Serialize(written, out, true);
  if (!out->Close()) return false;

  boost::intrusive_ptr<FileInput> in(new FileInput(path));
  if (!in->IsOpen()) return false;
  Zelvan::Core::PropertySerializer::Deserialize(read, in, true);
  return true;
}

// A host asks for a text where the tree holds a number.
bool ShowPropertyMisuse(const Property& statistics) {
  try {
    std::cout << statistics["0"]["Processed data count"].GetString() << '\n';
  } catch (const PropertyException& e) {
    const std::string* name = boost::get_error_info<PropertyName>(e);
    const Zelvan::PropertyTypes* type = boost::get_error_info<PropertyType>(e);
    const Zelvan::PropertyTypes* requested = boost::get_error_info<RequestedType>(e);
    const std::string* stack = boost::get_error_info<CallStack>(e);
    if (name == nullptr || type == nullptr || requested == nullptr || stack == nullptr) return false;
    std::cout << "Caught a property misuse: '" << *name << "' holds type " << *type
              << ", type " << *requested << " was asked for. Call stack:\n"
              << *stack << '\n';
    return true;
  }
  return false;
}

[[noreturn]] __attribute__((noinline)) void OpenDevice(const std::string& name) {
  // A host reports its own failures with the library's exceptions and call-stack text.
  BOOST_THROW_EXCEPTION(Zelvan::Core::IONotReadyException()
                        << Description("device '" + name + "' is not ready")
                        << CallStack(Zelvan::GetCallStack()));
}

__attribute__((noinline)) void StartCapture() {
  Zelvan::Core::StackDebugInfo::Descr marker(__FILE__, "StartCapture");
  OpenDevice("camera0");
}

bool ShowHostFailure() {
  try {
    StartCapture();
  } catch (const Zelvan::Core::IOException& e) {
    std::cout << "Caught an input/output error.\n" << boost::diagnostic_information(e) << '\n';
    const std::string* stack = boost::get_error_info<CallStack>(e);
    return stack != nullptr && stack->find(" StackDebugInfo:") != std::string::npos;
  }
  return false;
}

}  // namespace

int main() {
  Zelvan::Core::StackDebugInfo::Descr marker(__FILE__, "main");

  const Property statistics = GatherStatistics();
  const std::string path =
      (std::filesystem::temp_directory_path() / "zelvan-example-statistics.json").string();
  Property readBack;
  const bool stored = WriteAndReadBack(statistics, path, readBack);
  std::filesystem::remove(path);
  if (!stored) {
    std::cerr << "could not write or read " << path << '\n';
    return 1;
  }

  std::cout << "Written:\n";
  Zelvan::Core::PrintCorePropertyValue(statistics, 0, std::cout, true, true);
  std::cout << "Read back:\n";
  Zelvan::Core::PrintCorePropertyValue(readBack, 0, std::cout, true, true);
  const bool same = statistics == readBack;
  std::cout << (same ? "The trees are equal.\n" : "The trees differ.\n");

  const bool misuseCaught = ShowPropertyMisuse(readBack);
  const bool failureShown = ShowHostFailure();
  return same && misuseCaught && failureShown ? 0 : 1;
}
