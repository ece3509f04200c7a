/*
 * Checks the MD5 class against known digests and then uses it as the reference for MD5Generate.
 * The class tests feed the same messages whole and in pieces and look at how copying, printing and
 * finalizing affect an object. The MD5Generate cases name the part of the data in front of the
 * first marker, and the string, byte vector and stream forms must all give its digest. Special
 * streams record the calls they get, deliver too little or report an impossible size.
 */
#include "Core/Interfaces/MD5.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <limits>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/MemoryStreams.h"

namespace {

using namespace Zelvan::Core;
using Zelvan::Testing::MemoryInput;

struct Known {
  // A std::string and not a C string, so that NUL bytes count as part of the message.
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, then messages around the padding boundaries (one or two final
// blocks) and a message with NUL bytes.
const std::vector<Known> kKnown = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
    {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
    {std::string("abc\0\0\0", 6), "5ca0f0a377a01db4d928c11cdef7f470"},
};

// Uses the sizes in turn, starting over at the end and shortening the last piece: {0, 3, 0, 7}
// cuts the 14 bytes of "message digest" into 0, 3, 0, 7, 0, 3, 0 and 1. At least one size must be
// nonzero, or the loop would not advance. An empty message leads to no update call at all.
std::string InPieces(const std::string& message, const std::vector<size_t>& sizes) {
  MD5 md5;
  size_t at = 0;
  for (size_t i = 0; at < message.size(); ++i) {
    const size_t n = std::min(sizes[i % sizes.size()], message.size() - at);
    md5.update(message.data() + at, n);
    at += n;
  }
  return md5.finalize().hexdigest();
}

TEST(MD5, ReproducesKnownDigestsFedWhole) {
  for (const Known& known : kKnown) {
    SCOPED_TRACE(known.message.size());
    EXPECT_EQ(known.digest, MD5(known.message).hexdigest());
    MD5 md5;
    md5.update(known.message.data(), known.message.size());
    EXPECT_EQ(known.digest, md5.finalize().hexdigest());
  }
}

TEST(MD5, ReproducesKnownDigestsFedInPieces) {
  // Zero-length pieces, single bytes, and pieces that end on and just around 64-byte blocks.
  const std::vector<std::vector<size_t>> patterns = {
      {1}, {0, 3, 0, 7}, {63, 1}, {64}, {65}, {55, 9}, {32, 0, 96}, {127}};
  for (const Known& known : kKnown) {
    for (const auto& pattern : patterns) {
      EXPECT_EQ(known.digest, InPieces(known.message, pattern)) << known.message.size();
    }
    // Includes both ends, where one of the two updates is empty. For 64 bytes or more, one split
    // falls exactly on the end of the first block.
    for (size_t split = 0; split <= known.message.size(); ++split) {
      MD5 md5;
      md5.update(known.message.data(), split);
      md5.update(known.message.data() + split, known.message.size() - split);
      EXPECT_EQ(known.digest, md5.finalize().hexdigest()) << "split at " << split;
    }
  }
}

TEST(MD5, DigestTextIsEmptyUntilFinalized) {
  MD5 md5;
  EXPECT_EQ("", md5.hexdigest());
  md5.update("abc", 3);
  EXPECT_EQ("", md5.hexdigest());
  std::ostringstream out;
  out << md5;
  EXPECT_EQ("", out.str());
  // Printing finishes a copy, never the object itself.
  EXPECT_EQ("", md5.hexdigest());
}

TEST(MD5, FinalizeIsFinal) {
  MD5 md5;
  md5.update("abc", 3);
  md5.finalize();
  // Comes after finalize and must have no effect: the digest below is still that of "abc".
  md5.update("more", 4);
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", md5.finalize().hexdigest());
  std::ostringstream out;
  out << md5;
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", out.str());
}

TEST(MD5, CopyMidMessageContinuesIndependently) {
  MD5 first;
  first.update("message ", 8);
  // Copies a partly filled block. Each object then gets its own ending, so buffers shared between
  // them would spoil at least one digest.
  MD5 second = first;
  first.update("digest", 6);
  second.update("dig", 3);
  EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", first.finalize().hexdigest());
  MD5 assigned;
  assigned = second;
  assigned.update("est", 3);
  EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", assigned.finalize().hexdigest());
}

TEST(MD5, SingleUpdateBeyondFourGibibytesCountsEveryByte) {
  // Untouched anonymous pages read as zeros without being allocated.
  const unsigned long long length = (1ULL << 32) + 3;
  void* zeros = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
  ASSERT_NE(MAP_FAILED, zeros);
  // Only a hint to speed up reading; the result is ignored because the contents are the same if it
  // is refused.
  madvise(zeros, length, MADV_HUGEPAGE);
  MD5 md5;
  md5.update(zeros, length);
  munmap(zeros, length);
  // The MD5 of 2^32 + 3 zero bytes.
  EXPECT_EQ("4ca27e0aa2e7592739ca3de160d1c3a6", md5.finalize().hexdigest());
}

// MD5Generate returns the hex digits as bytes, so they can be compared as text once copied into a
// string.
std::string Digest(const std::vector<unsigned char>& result) {
  return std::string(result.begin(), result.end());
}

struct MarkerCase {
  std::string data;
  std::string marker;
  // The part of data that is expected to be hashed, without the marker.
  std::string hashed;
};

void ExpectHashedInEveryForm(const std::vector<MarkerCase>& cases) {
  for (const MarkerCase& c : cases) {
    // PrintToString makes NULs and high bytes visible in the failure message.
    SCOPED_TRACE(::testing::PrintToString(c.data) + " / " + ::testing::PrintToString(c.marker));
    const std::string expected = MD5(c.hashed).hexdigest();
    EXPECT_EQ(expected, Digest(MD5Generate(c.data, c.marker)));
    EXPECT_EQ(expected,
              Digest(MD5Generate(std::vector<unsigned char>(c.data.begin(), c.data.end()),
                                 c.marker)));
    boost::intrusive_ptr<IDataInput> input = MemoryInput::Create(c.data);
    EXPECT_EQ(expected, Digest(MD5Generate(input, c.marker)));
  }
}

TEST(MD5Generate, HashesUpToTheFirstMarkerInEveryForm) {
  // Besides the plain case: a marker at the very start leaves nothing to hash, while an empty
  // marker, one longer than the data and one cut off at the end ("abcEN") leave the data whole.
  ExpectHashedInEveryForm({
      {"abcENDdef", "END", "abc"},
      {"abcENDdefEND", "END", "abc"},
      {"abcENDdef", "XYZ", "abcENDdef"},
      {"abcENDdef", "", "abcENDdef"},
      {"abcENDdef", "abc", ""},
      {"abcENDdef", "abcENDdef++", "abcENDdef"},
      {"abcEN", "END", "abcEN"},
      {std::string("a\0b", 3), std::string("\0", 1), "a"},
      {"", "END", ""},
  });
}

TEST(MD5Generate, FindsMarkersWithBytesOfTheHighHalf) {
  // Such bytes are negative where char is signed, which a search must allow for when it compares
  // them or uses them as an index. In "ab\xfe\xfe\xff" the first \xfe is a false start; the marker
  // begins at the second, so "ab\xfe" is hashed.
  ExpectHashedInEveryForm({
      {"\xff\xff", "\xff\xff", ""},
      {"abc\x80"
       "def",
       "\x80", "abc"},
      {"x\x7f\x80y", "\x7f\x80", "x"},
      {"caf\xc3\xa9 au lait", "\xc3\xa9", "caf"},
      {"ab\xfe\xfe\xff", "\xfe\xff", "ab\xfe"},
      {"ab\xff", "\xfe", "ab\xff"},
  });
}

TEST(MD5Generate, StreamGetsOneSizeQueryAndOneReadOfThatSize) {
  auto input = MemoryInput::Create("abcdef");
  const boost::intrusive_ptr<IDataInput> held = input;
  // Taken after held was made, so its reference is included and an equal count afterwards means
  // the call kept none.
  const unsigned int countBefore = input->GetRefCount();
  EXPECT_EQ("e80b5017098950fc58aad83c8c14978e", Digest(MD5Generate(held, "")));
  EXPECT_EQ((std::vector<std::string>{"GetSize", "Read(6)"}), input->Calls());
  EXPECT_EQ(countBefore, input->GetRefCount());

  auto empty = MemoryInput::Create("");
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e",
            Digest(MD5Generate(boost::intrusive_ptr<IDataInput>(empty), "")));
  // An empty stream still gets its one read, of zero bytes.
  EXPECT_EQ((std::vector<std::string>{"GetSize", "Read(0)"}), empty->Calls());
}

TEST(MD5Generate, BytesAShortReadLeavesOutAreHashedAsZeros) {
  // The stream reports 6 bytes but delivers 3, so the other half of the buffer is expected to be
  // zeros.
  auto input = MemoryInput::Create("abcdef", 3);
  EXPECT_EQ(MD5(std::string("abc\0\0\0", 6)).hexdigest(),
            Digest(MD5Generate(boost::intrusive_ptr<IDataInput>(input), "")));
  EXPECT_EQ((std::vector<std::string>{"GetSize", "Read(6)"}), input->Calls());
}

TEST(MD5Generate, NullStreamIsAnInvalidArgumentNamingIt) {
  try {
    MD5Generate(boost::intrusive_ptr<IDataInput>(), "END");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("input")) << e.what();
  }
}

// A host's stream that reports a size no buffer can hold.
class OversizedInput : public Zelvan::Testing::CountedLockable<IDataInput> {
 public:
  explicit OversizedInput(std::uint64_t size) : size_(size) {}
  // Counts the attempts, so that the test can tell whether a read was tried in spite of the size.
  std::uint64_t Read(void*, std::uint64_t) override {
    ++reads;
    return 0;
  }
  std::uint64_t GetPosition() override { return 0; }
  std::uint64_t GetSize() override { return size_; }
  bool Seek(std::uint64_t) override { return false; }
  bool IsEndOfStream() override { return true; }

  int reads = 0;

 private:
  std::uint64_t size_;
};

TEST(MD5Generate, SizeNoBufferCanHoldIsReportedAsBadAlloc) {
  // The first size would wrap to 0 if one were added to it; the second is just above the largest
  // signed 64-bit value.
  for (std::uint64_t size : {std::numeric_limits<std::uint64_t>::max(), std::uint64_t(1) << 63}) {
    boost::intrusive_ptr<OversizedInput> input(new OversizedInput(size));
    EXPECT_THROW(MD5Generate(boost::intrusive_ptr<IDataInput>(input), "END"), std::bad_alloc)
        << size;
    // The failure must come before the stream is read.
    EXPECT_EQ(0, input->reads);
  }
}

}  // namespace
