#pragma once

#include <cstdint>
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

}  // namespace Testing
}  // namespace Zelvan
