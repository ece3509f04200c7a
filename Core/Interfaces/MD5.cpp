/*
 * Computes MD5 digests piece by piece and builds the marker-bounded MD5Generate helpers on top. A
 * message enters through update, which keeps an unfinished block in buffer and sends full 64-byte
 * blocks to TransformBlocks, where they are mixed into state. Then finalize pads the message,
 * appends its length and copies state into digest, the only field hexdigest reads besides the
 * finalized flag. The text and stream overloads of MD5Generate both gather their bytes in a vector
 * and end in the vector overload, which cuts at the marker.
 */
#include "Core/Interfaces/MD5.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "Core/Interfaces/detail/Throw.h"

namespace Zelvan {
namespace Core {
namespace {

// The exported helpers below may be interposed, so the compiler would not inline them into the
// block loop; the loop uses these file-local forms instead.
inline std::uint32_t Rotl(std::uint32_t x, int n) {
  // The masks keep both shifts within 0 to 31, since shifting a 32-bit value by 32 is undefined.
  // With n = 7 the shifts are 7 and 25; with n = 0 both are 0 and x comes back unchanged.
  return (x << (n & 31)) | (x >> ((32 - n) & 31));
}
// F, G, H and I of RFC 1321, in forms with fewer operations and the same results.
inline std::uint32_t FunF(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // Works as a bitwise choice: where x has a 1 the two z terms cancel and y remains, where x has a
  // 0 the result is z.
  return z ^ (x & (y ^ z));
}
inline std::uint32_t FunG(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // The same choice with z as the selector: x where z has a 1, y where it has a 0.
  return y ^ (z & (x ^ y));
}
inline std::uint32_t FunH(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t FunI(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return y ^ (x | ~z);
}

// One step of a round: a = b + ((a + f(b, c, d) + x + ac) <<< s).
template <std::uint32_t (*f)(std::uint32_t, std::uint32_t, std::uint32_t)>
inline void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x, std::uint32_t s, std::uint32_t ac) {
  a = b + Rotl(a + f(b, c, d) + x + ac, static_cast<int>(s));
}

// Reads four bytes, lowest first, on either kind of machine: 01 02 03 04 becomes 0x04030201.
inline std::uint32_t LoadLittleEndian(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint32_t word;
  // Copied rather than read through a cast pointer, because p may point anywhere in the caller's
  // data and need not be aligned for a 32-bit word.
  std::memcpy(&word, p, sizeof word);
  return word;
#else
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
#endif
}

// Shifts instead of copying memory, so the byte order of the output does not depend on the
// machine. Each cast keeps just the low eight bits.
inline void StoreLittleEndian(unsigned char* p, std::uint32_t word) {
  p[0] = static_cast<unsigned char>(word);
  p[1] = static_cast<unsigned char>(word >> 8);
  p[2] = static_cast<unsigned char>(word >> 16);
  p[3] = static_cast<unsigned char>(word >> 24);
}

// Takes the message words from an array named x in the scope where it is expanded. The sums rely
// on unsigned arithmetic wrapping modulo 2^32.
#define ZELVAN_MD5_STEP(f, a, b, c, d, k, s, ac) \
  a = b + Rotl(a + f(b, c, d) + x[k] + (ac), s)

// Runs the four rounds of RFC 1321 over `blocks` consecutive 64-byte blocks.
void TransformBlocks(unsigned int state[4], const unsigned char* data, std::size_t blocks) {
  // The chaining values live in locals across all blocks and are stored back once at the end; with
  // zero blocks, state keeps its values.
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blocks > 0; --blocks, data += 64) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
    // Kept because the steps overwrite a to d, while the values from before the block are needed
    // again after the last round.
    const std::uint32_t aa = a, bb = b, cc = c, dd = d;

    // Round one takes the words in order. The four variables change places from step to step, so
    // each is updated once in every four steps, and the order of the lines matters because each
    // step uses the result of the one before.
    ZELVAN_MD5_STEP(FunF, a, b, c, d, 0, 7, 0xd76aa478);
    ZELVAN_MD5_STEP(FunF, d, a, b, c, 1, 12, 0xe8c7b756);
    ZELVAN_MD5_STEP(FunF, c, d, a, b, 2, 17, 0x242070db);
    ZELVAN_MD5_STEP(FunF, b, c, d, a, 3, 22, 0xc1bdceee);
    ZELVAN_MD5_STEP(FunF, a, b, c, d, 4, 7, 0xf57c0faf);
    ZELVAN_MD5_STEP(FunF, d, a, b, c, 5, 12, 0x4787c62a);
    ZELVAN_MD5_STEP(FunF, c, d, a, b, 6, 17, 0xa8304613);
    ZELVAN_MD5_STEP(FunF, b, c, d, a, 7, 22, 0xfd469501);
    ZELVAN_MD5_STEP(FunF, a, b, c, d, 8, 7, 0x698098d8);
    ZELVAN_MD5_STEP(FunF, d, a, b, c, 9, 12, 0x8b44f7af);
    ZELVAN_MD5_STEP(FunF, c, d, a, b, 10, 17, 0xffff5bb1);
    ZELVAN_MD5_STEP(FunF, b, c, d, a, 11, 22, 0x895cd7be);
    ZELVAN_MD5_STEP(FunF, a, b, c, d, 12, 7, 0x6b901122);
    ZELVAN_MD5_STEP(FunF, d, a, b, c, 13, 12, 0xfd987193);
    ZELVAN_MD5_STEP(FunF, c, d, a, b, 14, 17, 0xa679438e);
    ZELVAN_MD5_STEP(FunF, b, c, d, a, 15, 22, 0x49b40821);

    // Round two starts at word 1 and moves on by 5 modulo 16: 1, 6, 11, then 16 wraps to 0.
    ZELVAN_MD5_STEP(FunG, a, b, c, d, 1, 5, 0xf61e2562);
    ZELVAN_MD5_STEP(FunG, d, a, b, c, 6, 9, 0xc040b340);
    ZELVAN_MD5_STEP(FunG, c, d, a, b, 11, 14, 0x265e5a51);
    ZELVAN_MD5_STEP(FunG, b, c, d, a, 0, 20, 0xe9b6c7aa);
    ZELVAN_MD5_STEP(FunG, a, b, c, d, 5, 5, 0xd62f105d);
    ZELVAN_MD5_STEP(FunG, d, a, b, c, 10, 9, 0x02441453);
    ZELVAN_MD5_STEP(FunG, c, d, a, b, 15, 14, 0xd8a1e681);
    ZELVAN_MD5_STEP(FunG, b, c, d, a, 4, 20, 0xe7d3fbc8);
    ZELVAN_MD5_STEP(FunG, a, b, c, d, 9, 5, 0x21e1cde6);
    ZELVAN_MD5_STEP(FunG, d, a, b, c, 14, 9, 0xc33707d6);
    ZELVAN_MD5_STEP(FunG, c, d, a, b, 3, 14, 0xf4d50d87);
    ZELVAN_MD5_STEP(FunG, b, c, d, a, 8, 20, 0x455a14ed);
    ZELVAN_MD5_STEP(FunG, a, b, c, d, 13, 5, 0xa9e3e905);
    ZELVAN_MD5_STEP(FunG, d, a, b, c, 2, 9, 0xfcefa3f8);
    ZELVAN_MD5_STEP(FunG, c, d, a, b, 7, 14, 0x676f02d9);
    ZELVAN_MD5_STEP(FunG, b, c, d, a, 12, 20, 0x8d2a4c8a);

    // Round three starts at word 5 and moves on by 3 modulo 16: 5, 8, 11, 14, then 17 wraps to 1.
    ZELVAN_MD5_STEP(FunH, a, b, c, d, 5, 4, 0xfffa3942);
    ZELVAN_MD5_STEP(FunH, d, a, b, c, 8, 11, 0x8771f681);
    ZELVAN_MD5_STEP(FunH, c, d, a, b, 11, 16, 0x6d9d6122);
    ZELVAN_MD5_STEP(FunH, b, c, d, a, 14, 23, 0xfde5380c);
    ZELVAN_MD5_STEP(FunH, a, b, c, d, 1, 4, 0xa4beea44);
    ZELVAN_MD5_STEP(FunH, d, a, b, c, 4, 11, 0x4bdecfa9);
    ZELVAN_MD5_STEP(FunH, c, d, a, b, 7, 16, 0xf6bb4b60);
    ZELVAN_MD5_STEP(FunH, b, c, d, a, 10, 23, 0xbebfbc70);
    ZELVAN_MD5_STEP(FunH, a, b, c, d, 13, 4, 0x289b7ec6);
    ZELVAN_MD5_STEP(FunH, d, a, b, c, 0, 11, 0xeaa127fa);
    ZELVAN_MD5_STEP(FunH, c, d, a, b, 3, 16, 0xd4ef3085);
    ZELVAN_MD5_STEP(FunH, b, c, d, a, 6, 23, 0x04881d05);
    ZELVAN_MD5_STEP(FunH, a, b, c, d, 9, 4, 0xd9d4d039);
    ZELVAN_MD5_STEP(FunH, d, a, b, c, 12, 11, 0xe6db99e5);
    ZELVAN_MD5_STEP(FunH, c, d, a, b, 15, 16, 0x1fa27cf8);
    ZELVAN_MD5_STEP(FunH, b, c, d, a, 2, 23, 0xc4ac5665);

    // Round four starts at word 0 and moves on by 7 modulo 16: 0, 7, 14, then 21 wraps to 5.
    ZELVAN_MD5_STEP(FunI, a, b, c, d, 0, 6, 0xf4292244);
    ZELVAN_MD5_STEP(FunI, d, a, b, c, 7, 10, 0x432aff97);
    ZELVAN_MD5_STEP(FunI, c, d, a, b, 14, 15, 0xab9423a7);
    ZELVAN_MD5_STEP(FunI, b, c, d, a, 5, 21, 0xfc93a039);
    ZELVAN_MD5_STEP(FunI, a, b, c, d, 12, 6, 0x655b59c3);
    ZELVAN_MD5_STEP(FunI, d, a, b, c, 3, 10, 0x8f0ccc92);
    ZELVAN_MD5_STEP(FunI, c, d, a, b, 10, 15, 0xffeff47d);
    ZELVAN_MD5_STEP(FunI, b, c, d, a, 1, 21, 0x85845dd1);
    ZELVAN_MD5_STEP(FunI, a, b, c, d, 8, 6, 0x6fa87e4f);
    ZELVAN_MD5_STEP(FunI, d, a, b, c, 15, 10, 0xfe2ce6e0);
    ZELVAN_MD5_STEP(FunI, c, d, a, b, 6, 15, 0xa3014314);
    ZELVAN_MD5_STEP(FunI, b, c, d, a, 13, 21, 0x4e0811a1);
    ZELVAN_MD5_STEP(FunI, a, b, c, d, 4, 6, 0xf7537e82);
    ZELVAN_MD5_STEP(FunI, d, a, b, c, 11, 10, 0xbd3af235);
    ZELVAN_MD5_STEP(FunI, c, d, a, b, 2, 15, 0x2ad7d2bb);
    ZELVAN_MD5_STEP(FunI, b, c, d, a, 9, 21, 0xeb86d391);

    // Adding the values from before the block chains it to its predecessors; the next block starts
    // from these sums.
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

#undef ZELVAN_MD5_STEP

// Expects a finalized object, for which the result has 32 bytes; otherwise hexdigest is empty and
// so is the vector.
std::vector<unsigned char> HexOf(const MD5& md5) {
  const std::string hex = md5.hexdigest();
  return std::vector<unsigned char>(hex.begin(), hex.end());
}

}  // namespace

MD5::MD5() { init(); }

MD5::MD5(const std::string& text) {
  init();
  update(text.data(), text.size());
  finalize();
}

// All fields are plain values and arrays, so a copy taken in mid-message carries the pending bytes
// and can go on independently. A move copies as well and leaves its source usable.
MD5::MD5(const MD5&) = default;
MD5::MD5(MD5&&) = default;
MD5& MD5::operator=(const MD5&) = default;
MD5& MD5::operator=(MD5&&) = default;
MD5::~MD5() = default;

// Both constructors that start a message call this first, because update and finalize read count,
// state and finalized.
void MD5::init() {
  finalized = false;
  count[0] = count[1] = 0;
  state[0] = 0x67452301;
  state[1] = 0xefcdab89;
  state[2] = 0x98badcfe;
  state[3] = 0x10325476;
  std::memset(buffer, 0, sizeof buffer);
  std::memset(digest, 0, sizeof digest);
}

void MD5::update(const void* input, unsigned long long length) {
  const auto* bytes = static_cast<const unsigned char*>(input);
  // Position in the current block, taken before count is changed. After 70 bytes the count is 560
  // bits, and (560 >> 3) & 63 gives 6. The low word is enough, as 2^32 bits are a whole number of
  // blocks.
  unsigned long long index = (count[0] >> 3) & 63;

  // The bit count is one 64-bit number modulo 2^64, kept as two words.
  const unsigned long long bits =
      ((static_cast<unsigned long long>(count[1]) << 32) | count[0]) + length * 8;
  count[0] = static_cast<unsigned int>(bits);
  count[1] = static_cast<unsigned int>(bits >> 32);

  unsigned long long done = 0;
  // Between 1 and 64: the bytes needed to complete the buffered block. With index 60 and length
  // 200, 4 bytes complete it, 3 whole blocks take 192 more, and the last 4 wait in buffer.
  const unsigned long long firstPart = 64 - index;
  if (length >= firstPart) {
    std::memcpy(buffer + index, bytes, firstPart);
    transform(buffer);
    done = firstPart;
    // Whole blocks straight from the caller's memory.
    const unsigned long long blocks = (length - done) / 64;
    TransformBlocks(state, bytes + done, blocks);
    done += blocks * 64;
    index = 0;
  }
  // What is left always ends before the buffer does. The test also keeps memcpy from being called
  // for an empty input, whose pointer may be null.
  if (length > done) std::memcpy(buffer + index, bytes + done, length - done);
}

MD5& MD5::finalize() {
  // The first byte sets the single 1 bit that ends the message; the other 63 are zero.
  static const unsigned char padding[64] = {0x80};
  // Padding a second time would feed more blocks into state and replace the digest.
  if (finalized) return *this;

  unsigned char bits[8];
  // The length must be encoded before padding, because the update calls below add to count.
  encode(bits, count, 8);
  const unsigned int index = (count[0] >> 3) & 63;
  // Leaves exactly 8 bytes for the length at the end of a block. Index 3 gives 53, and 3 + 53 + 8
  // = 64; index 60 has no room left, so it gives 60 and the message ends at 128. The result stays
  // within 1 to 64, the size of padding.
  const unsigned int padLength = index < 56 ? 56 - index : 120 - index;
  update(padding, padLength);
  update(bits, 8);
  // The digest is a separate copy, so a later update changes state but not what hexdigest returns.
  encode(digest, state, 16);

  std::memset(buffer, 0, sizeof buffer);
  count[0] = count[1] = 0;
  finalized = true;
  return *this;
}

std::string MD5::hexdigest() const {
  if (!finalized) return std::string();
  static const char digits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    // High half first, so the byte 0x3f becomes "3f".
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 0x0f];
  }
  return text;
}

void MD5::transform(const unsigned char block[64]) { TransformBlocks(state, block, 1); }

void MD5::decode(unsigned int* output, const unsigned char* input, unsigned int length) {
  for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) output[i] = LoadLittleEndian(input + j);
}

// The length counts output bytes and must be a multiple of 4: 8 writes the two count words, 16 the
// four state words.
void MD5::encode(unsigned char* output, const unsigned int* input, unsigned int length) {
  for (unsigned int i = 0, j = 0; j < length; ++i, j += 4) StoreLittleEndian(output + j, input[i]);
}

unsigned int MD5::F(unsigned int x, unsigned int y, unsigned int z) { return FunF(x, y, z); }
unsigned int MD5::G(unsigned int x, unsigned int y, unsigned int z) { return FunG(x, y, z); }
unsigned int MD5::H(unsigned int x, unsigned int y, unsigned int z) { return FunH(x, y, z); }
unsigned int MD5::I(unsigned int x, unsigned int y, unsigned int z) { return FunI(x, y, z); }

unsigned int MD5::rotate_left(unsigned int x, int n) { return Rotl(x, n); }

#define ZELVAN_MD5_STEP_MEMBER(Name, f)                                                        \
  void MD5::Name(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x, \
                 unsigned int s, unsigned int ac) {                                              \
    Step<f>(a, b, c, d, x, s, ac);                                                               \
  }

ZELVAN_MD5_STEP_MEMBER(FF, FunF)
ZELVAN_MD5_STEP_MEMBER(GG, FunG)
ZELVAN_MD5_STEP_MEMBER(HH, FunH)
ZELVAN_MD5_STEP_MEMBER(II, FunI)

#undef ZELVAN_MD5_STEP_MEMBER

std::vector<unsigned char> MD5Generate(const std::vector<unsigned char>& data,
                                       const std::string& marker) {
  // Stays at the end of the data when there is no marker, and std::search returns the same
  // position when it finds none. The marker itself is not hashed: "abcXdef" with marker "X" hashes
  // "abc".
  auto end = data.end();
  if (!marker.empty()) {
    // Byte for byte: a plain char holding 0x80 or more would never equal the data's byte.
    end = std::search(data.begin(), data.end(), marker.begin(), marker.end(),
                      [](unsigned char byte, char markerByte) {
                        return byte == static_cast<unsigned char>(markerByte);
                      });
  }
  MD5 md5;
  md5.update(data.data(), static_cast<unsigned long long>(end - data.begin()));
  return HexOf(md5.finalize());
}

std::vector<unsigned char> MD5Generate(const std::string& text, const std::string& marker) {
  return MD5Generate(std::vector<unsigned char>(text.begin(), text.end()), marker);
}

std::vector<unsigned char> MD5Generate(const boost::intrusive_ptr<IDataInput>& input,
                                       const std::string& marker) {
  // Tested before the first use of the stream, so that null gives a described exception.
  if (!input) {
    ZELVAN_THROW_EXCEPTION(
        AppendCallStackToWhat(std::invalid_argument("MD5Generate: input is a null stream")));
  }
  const std::uint64_t size = input->GetSize();
  // A size no vector can hold is memory that cannot be had, not a length error.
  if (size > std::vector<unsigned char>().max_size()) throw std::bad_alloc();
  std::vector<unsigned char> data(size);  // zeros stand where a short read leaves bytes out
  static_cast<IByteDataInput&>(*input).Read(data.data(), size);
  return MD5Generate(data, marker);
}

}  // namespace Core
}  // namespace Zelvan
