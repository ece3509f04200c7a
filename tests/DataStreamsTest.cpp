#include "Core/Interfaces/DataStreams.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "tests/support/HostObject.h"

namespace {

using namespace Zelvan;
using namespace Zelvan::Core;

// One host object serving as both an input and an output stream.
class Pipe : public Testing::CountedLockable<IDataInput, IDataOutput> {
 public:
  std::uint64_t Read(void*, std::uint64_t) override { return 0; }
  std::uint64_t Write(const void*, std::uint64_t size) override { return size; }
  std::uint64_t GetPosition() override { return 0; }
  std::uint64_t GetSize() override { return 0; }
  bool Seek(std::uint64_t) override { return false; }
  bool IsEndOfStream() override { return true; }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  ~Pipe() override = default;
};

TEST(DataStreams, AnObjectOfSeveralInterfacesHasOneCountAndOneLock) {
  boost::intrusive_ptr<IDataInput> input(new Pipe);
  boost::intrusive_ptr<IDataOutput> output(dynamic_cast<IDataOutput*>(input.get()));
  EXPECT_EQ(2u, input->GetRefCount());
  EXPECT_EQ(2u, output->GetRefCount());

  // The lock taken through one interface is the lock seen through the other.
  ASSERT_TRUE(static_cast<ILockable&>(*input).TryLock());
  EXPECT_FALSE(static_cast<ILockable&>(*output).TryLock());
  static_cast<ILockable&>(*input).Unlock();

  input.reset();
  EXPECT_EQ(1u, output->GetRefCount());
}

}  // namespace
