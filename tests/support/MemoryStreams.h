#pragma once

// A host's streams over memory. MemoryInput and MemoryOutput record the calls they get, for
// tests (MemoryStreams.cpp); TextInput and TextOutput record nothing and need nothing but this
// header, for benchmarks and fuzz targets, which link no test framework.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Interfaces/DataStreams.h"
#include "tests/support/HostObject.h"

namespace Zelvan {
namespace Testing {

/// A host's input stream over bytes in memory that records the calls it gets.
class MemoryInput : public CountedLockable<Core::IDataInput> {
 public:
  /// `deliver` bytes of `content` reach a Read (all of them when negative), so a short read
  /// can be staged; GetSize always answers content.size().
  static boost::intrusive_ptr<MemoryInput> Create(std::string content, long long deliver = -1);

  /// The calls in order: "GetSize" and "Read(<size>)".
  const std::vector<std::string>& Calls() const { return calls_; }

  std::uint64_t Read(void* buffer, std::uint64_t size) override;
  std::uint64_t GetPosition() override;
  std::uint64_t GetSize() override;
  bool Seek(std::uint64_t position) override;
  bool IsEndOfStream() override;

 private:
  MemoryInput(std::string content, long long deliver);
  ~MemoryInput() override;

  std::string content_;
  long long deliver_;
  std::uint64_t position_ = 0;
  std::vector<std::string> calls_;
};

/// A host's output stream that keeps what it is given and the size of every Write.
class MemoryOutput : public CountedLockable<Core::IDataOutput> {
 public:
  static boost::intrusive_ptr<MemoryOutput> Create();

  const std::string& Content() const { return content_; }
  /// The size of every Write, in order.
  const std::vector<std::uint64_t>& WriteSizes() const { return writeSizes_; }
  /// Calls of anything but Write and the counting and locking operations.
  int OtherCalls() const { return otherCalls_; }

  std::uint64_t Write(const void* data, std::uint64_t size) override;
  void Cancel() override;
  bool Flush() override;
  bool Close() override;
  std::uint64_t GetPosition() override;
  bool Seek(std::uint64_t position) override;
  std::uint64_t GetSize() override;

 private:
  MemoryOutput();
  ~MemoryOutput() override;

  std::string content_;
  std::vector<std::uint64_t> writeSizes_;
  int otherCalls_ = 0;
};

/// A host's input stream over bytes that the caller keeps alive, from the first byte on.
class TextInput : public CountedLockable<Core::IDataInput> {
 public:
  TextInput(const void* data, std::size_t size)
      : data(static_cast<const char*>(data)), size(size) {}
  explicit TextInput(const std::string& text) : TextInput(text.data(), text.size()) {}

  std::uint64_t Read(void* buffer, std::uint64_t wanted) override {
    const std::size_t left = size - position;
    const std::size_t taken = wanted < left ? static_cast<std::size_t>(wanted) : left;
    if (taken > 0) std::memcpy(buffer, data + position, taken);
    position += taken;
    return taken;
  }
  std::uint64_t GetPosition() override { return position; }
  std::uint64_t GetSize() override { return size; }
  bool Seek(std::uint64_t to) override {
    if (to > size) return false;
    position = static_cast<std::size_t>(to);
    return true;
  }
  bool IsEndOfStream() override { return position == size; }

 private:
  ~TextInput() override = default;

  const char* data;
  std::size_t size;
  std::size_t position = 0;
};

/// A host's output stream that appends what it is given to a text the caller keeps alive.
class TextOutput : public CountedLockable<Core::IDataOutput> {
 public:
  explicit TextOutput(std::string& text) : text(text) {}

  // The library hands over one byte per call, so that case goes first.
  std::uint64_t Write(const void* bytes, std::uint64_t size) override {
    if (size == 1) {
      text.push_back(*static_cast<const char*>(bytes));
    } else {
      text.append(static_cast<const char*>(bytes), size);
    }
    return size;
  }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  std::uint64_t GetPosition() override { return text.size(); }
  bool Seek(std::uint64_t) override { return false; }
  std::uint64_t GetSize() override { return text.size(); }

 protected:
  ~TextOutput() override = default;

 private:
  std::string& text;
};

}  // namespace Testing
}  // namespace Zelvan
