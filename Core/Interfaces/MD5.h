#pragma once

// The MD5 digest and the helpers that hash text, bytes and host streams up to a marker.
// Implemented in MD5.cpp.

#include <ostream>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Interfaces/DataStreams.h"
#include "Core/Interfaces/Export.h"

namespace Zelvan {
namespace Core {

/// The MD5 digest of a message fed in any number of pieces.
class ZELVAN_API MD5 {
 public:
  MD5();
  /// The finished digest of all bytes of `text`, embedded NULs included.
  explicit MD5(const std::string& text);
  MD5(const MD5&);
  MD5(MD5&&);
  MD5& operator=(const MD5&);
  MD5& operator=(MD5&&);
  ~MD5();

  /// Feeds `length` bytes from `input`; does nothing visible after finalize.
  void update(const void* input, unsigned long long length);
  /// Pads the message and computes the digest; a second call does nothing.
  MD5& finalize();
  /// The digest as 32 lower-case hexadecimal digits; empty before finalize.
  std::string hexdigest() const;

 private:
  void init();
  void transform(const unsigned char block[64]);
  static void decode(unsigned int* output, const unsigned char* input, unsigned int length);
  static void encode(unsigned char* output, const unsigned int* input, unsigned int length);
  static unsigned int F(unsigned int x, unsigned int y, unsigned int z);
  static unsigned int G(unsigned int x, unsigned int y, unsigned int z);
  static unsigned int H(unsigned int x, unsigned int y, unsigned int z);
  static unsigned int I(unsigned int x, unsigned int y, unsigned int z);
  static void FF(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x,
                 unsigned int s, unsigned int ac);
  static void GG(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x,
                 unsigned int s, unsigned int ac);
  static void HH(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x,
                 unsigned int s, unsigned int ac);
  static void II(unsigned int& a, unsigned int b, unsigned int c, unsigned int d, unsigned int x,
                 unsigned int s, unsigned int ac);
  static unsigned int rotate_left(unsigned int x, int n);

  bool finalized;
  unsigned char buffer[64];  // bytes of the current block not yet transformed
  unsigned int count[2];     // message length in bits, low word first, modulo 2^64
  unsigned int state[4];     // the chaining values A, B, C, D
  unsigned char digest[16];
};

/// Writes the hexadecimal digest of a copy of `md5` (empty unless finalized).
inline std::ostream& operator<<(std::ostream& out, MD5 md5) { return out << md5.hexdigest(); }

/// The hexadecimal MD5 digest of all of `text`.
inline std::string MD5Hex(const std::string& text) { return MD5(text).hexdigest(); }

/// The 32 hexadecimal digits, as bytes, of the MD5 of `data` up to the first `marker` (all of
/// it when the marker is empty or absent).
ZELVAN_API std::vector<unsigned char> MD5Generate(const std::vector<unsigned char>& data,
                                                   const std::string& marker);
/// As above, over the bytes of `text`.
ZELVAN_API std::vector<unsigned char> MD5Generate(const std::string& text,
                                                   const std::string& marker);
/// As above, over the bytes of `input`: one GetSize, then one Read of that size into a
/// zero-filled buffer. The stream's count is not touched. A null `input` throws
/// std::invalid_argument naming it.
ZELVAN_API std::vector<unsigned char> MD5Generate(const boost::intrusive_ptr<IDataInput>& input,
                                                   const std::string& marker);

}  // namespace Core
}  // namespace Zelvan
