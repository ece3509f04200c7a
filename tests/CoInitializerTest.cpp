/*
 * Checks that apartment initialization is counted per thread and that each CoInitializer gives
 * back exactly the level it took, or none if it was refused. The tests watch the count through
 * ApartmentDepth and bring it back to 0 before they end, because a leftover level would carry over
 * into the next test on the same thread. Where a refusal is needed, the test first puts the thread
 * in the multithreaded model by hand, which CoInitializer's own request conflicts with.
 */
#include "Core/Interfaces/CoInitializer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Core/Interfaces/linux/Apartment.h"

namespace {

using namespace Zelvan::Core;
using platform::ApartmentDepth;
using platform::ApartmentModel;
using platform::InitializeApartment;
using platform::UninitializeApartment;

TEST(Apartment, AnswersLikeComAndCountsNestedInitializations) {
  EXPECT_EQ(platform::kApartmentInitialized, InitializeApartment(ApartmentModel::SingleThreaded));
  EXPECT_EQ(platform::kApartmentAlreadyInitialized,
            InitializeApartment(ApartmentModel::SingleThreaded));
  // A refused change of model adds no level: of the three calls only two count, so the depth is 2
  // and two uninitializations bring it to 0.
  EXPECT_EQ(platform::kApartmentChangedMode, InitializeApartment(ApartmentModel::MultiThreaded));
  EXPECT_FALSE(platform::IsSuccess(platform::kApartmentChangedMode));
  EXPECT_EQ(2, ApartmentDepth());

  UninitializeApartment();
  UninitializeApartment();
  UninitializeApartment();  // one too many is ignored
  EXPECT_EQ(0, ApartmentDepth());
  // Fully uninitialized, the thread may take the other model.
  EXPECT_EQ(platform::kApartmentInitialized, InitializeApartment(ApartmentModel::MultiThreaded));
  UninitializeApartment();
}

TEST(CoInitializer, NestedObjectsEachBalanceTheirOwn) {
  {
    CoInitializer outer;
    EXPECT_EQ(1, ApartmentDepth());
    {
      CoInitializer inner;
      EXPECT_EQ(2, ApartmentDepth());
    }
    EXPECT_EQ(1, ApartmentDepth());
  }
  EXPECT_EQ(0, ApartmentDepth());
}

TEST(CoInitializer, ThreadInTheOtherModelIsLeftAsItWas) {
  ASSERT_EQ(platform::kApartmentInitialized, InitializeApartment(ApartmentModel::MultiThreaded));
  { CoInitializer refused; }
  EXPECT_EQ(1, ApartmentDepth());
  EXPECT_EQ(platform::kApartmentAlreadyInitialized,
            InitializeApartment(ApartmentModel::MultiThreaded));
  UninitializeApartment();
  UninitializeApartment();
}

TEST(CoInitializer, CopyAssignmentKeepsEachObjectsOwnBalance) {
  ASSERT_EQ(platform::kApartmentInitialized, InitializeApartment(ApartmentModel::MultiThreaded));
  // Held by pointer so that the refused object can outlive the successful one and be destroyed at
  // a chosen moment.
  auto refused = std::make_unique<CoInitializer>();
  UninitializeApartment();
  {
    CoInitializer initialized;
    initialized = *refused;
    *refused = initialized;
  }
  EXPECT_EQ(0, ApartmentDepth()) << "the successful object must still balance its own";

  // This level belongs to the test itself. Had assignment passed on the successful state,
  // destroying the refused object would take the depth from 1 to 0.
  ASSERT_EQ(platform::kApartmentInitialized, InitializeApartment(ApartmentModel::SingleThreaded));
  refused.reset();
  EXPECT_EQ(1, ApartmentDepth()) << "the refused object must not take back another's";
  UninitializeApartment();
}

TEST(CoInitializer, EachThreadBalancesItsOwn) {
  CoInitializer mainThread;
  // Thread t writes only slots 3t to 3t+2 and the vector never grows, so no lock is needed; -1
  // marks a slot that was not written.
  std::vector<int> depths(4 * 3, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &depths] {
      int* seen = &depths[t * 3];
      {
        CoInitializer outer;
        CoInitializer inner;
        seen[0] = ApartmentDepth();
      }
      seen[1] = ApartmentDepth();
      // The other model is free again once this thread has balanced its own.
      seen[2] = InitializeApartment(ApartmentModel::MultiThreaded);
      UninitializeApartment();
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(2, depths[t * 3]) << t;
    EXPECT_EQ(0, depths[t * 3 + 1]) << t;
    EXPECT_EQ(platform::kApartmentInitialized, depths[t * 3 + 2]) << t;
  }
  EXPECT_EQ(1, ApartmentDepth());
}

}  // namespace
