/*
 * Serves reads from one string and gathers writes into another, noting calls so that tests can
 * check how a stream was used. Reads advance a position that Seek can move, while output only ever
 * appends. Objects come from the Create functions, since the constructors are private, and live
 * until their reference count drops to 0.
 */
#include "tests/support/MemoryStreams.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Zelvan {
namespace Testing {

boost::intrusive_ptr<MemoryInput> MemoryInput::Create(std::string content, long long deliver) {
  return boost::intrusive_ptr<MemoryInput>(new MemoryInput(std::move(content), deliver));
}

MemoryInput::MemoryInput(std::string content, long long deliver)
    : content_(std::move(content)), deliver_(deliver) {}
MemoryInput::~MemoryInput() = default;

std::uint64_t MemoryInput::Read(void* buffer, std::uint64_t size) {
  calls_.push_back("Read(" + std::to_string(size) + ")");
  std::uint64_t available = content_.size() - std::min<std::uint64_t>(position_, content_.size());
  // The cap applies to each call, not to the whole stream: with 10 bytes of content and a cap of
  // 4, successive reads of 100 return 4, 4, 2 and then 0.
  if (deliver_ >= 0) available = std::min<std::uint64_t>(available, deliver_);
  const std::uint64_t n = std::min(size, available);
  if (n > 0) std::memcpy(buffer, content_.data() + position_, n);
  position_ += n;
  return n;
}
std::uint64_t MemoryInput::GetPosition() { return position_; }
std::uint64_t MemoryInput::GetSize() {
  calls_.push_back("GetSize");
  return content_.size();
}
bool MemoryInput::Seek(std::uint64_t position) {
  // Seeking exactly to the end is allowed, and a refused seek leaves the position unchanged.
  if (position > content_.size()) return false;
  position_ = position;
  return true;
}
bool MemoryInput::IsEndOfStream() { return position_ >= content_.size(); }

boost::intrusive_ptr<MemoryOutput> MemoryOutput::Create() {
  return boost::intrusive_ptr<MemoryOutput>(new MemoryOutput());
}

MemoryOutput::MemoryOutput() = default;
MemoryOutput::~MemoryOutput() = default;

std::uint64_t MemoryOutput::Write(const void* data, std::uint64_t size) {
  writeSizes_.push_back(size);
  content_.append(static_cast<const char*>(data), size);
  return size;
}
void MemoryOutput::Cancel() { ++otherCalls_; }
bool MemoryOutput::Flush() {
  ++otherCalls_;
  return true;
}
bool MemoryOutput::Close() {
  ++otherCalls_;
  return true;
}
std::uint64_t MemoryOutput::GetPosition() {
  ++otherCalls_;
  return content_.size();
}
bool MemoryOutput::Seek(std::uint64_t) {
  ++otherCalls_;
  return false;
}
std::uint64_t MemoryOutput::GetSize() {
  ++otherCalls_;
  return content_.size();
}

}  // namespace Testing
}  // namespace Zelvan
