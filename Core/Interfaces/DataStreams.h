#pragma once

// Byte streams that hosts implement and hand to the library through boost::intrusive_ptr.
// The library calls only IDataInput::GetSize, IByteDataInput::Read and IByteDataOutput::Write;
// it never locks a stream, so a host that shares one between threads locks it itself.
// Their exported special members are defined in DataStreams.cpp.

#include <cstdint>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/Lockable.h"
#include "Core/Interfaces/RefCountable.h"

namespace Zelvan {
namespace Core {

/// The byte-reading side of an input stream.
class IByteDataInput : public virtual IRefCountable {
 public:
  /// Places the next `size` bytes of the source into `buffer`; returns how many it placed.
  virtual std::uint64_t Read(void* buffer, std::uint64_t size) = 0;
  /// Asks a pending read to stop; does nothing unless the host overrides it.
  virtual void Cancel() {}
};

/// A counted, lockable input byte stream.
class ZELVAN_API IDataInput : public virtual IByteDataInput,
                              public virtual IRefCountable,
                              public virtual ILockable {
 protected:
  ~IDataInput() override;

 public:
  /// The position of the next byte to be read, from the start of the source.
  virtual std::uint64_t GetPosition() = 0;
  /// The number of bytes the source holds.
  virtual std::uint64_t GetSize() = 0;
  /// Moves the next read to `position`; false when the source cannot go there.
  virtual bool Seek(std::uint64_t position) = 0;
  /// Whether every byte of the source has been read.
  virtual bool IsEndOfStream() = 0;

  IDataInput();
  IDataInput(const IDataInput&);
  IDataInput& operator=(const IDataInput&);
};

/// The byte-writing side of an output stream.
class ZELVAN_API IByteDataOutput : public virtual IRefCountable {
 protected:
  ~IByteDataOutput() override;

 public:
  /// Consumes the `size` bytes at `data`; returns how many it took.
  virtual std::uint64_t Write(const void* data, std::uint64_t size) = 0;
  /// Asks the sink to drop what it has not yet committed; does nothing unless overridden.
  virtual void Cancel();

  IByteDataOutput();
  IByteDataOutput(const IByteDataOutput&);
  IByteDataOutput& operator=(const IByteDataOutput&);
};

/// A counted, lockable output byte stream.
class ZELVAN_API IDataOutput : public virtual IByteDataOutput,
                               public virtual IRefCountable,
                               public virtual ILockable {
 protected:
  ~IDataOutput() override;

 public:
  /// Commits what was written so far; false on failure.
  virtual bool Flush() = 0;
  /// Flushes and closes the sink; false on failure.
  virtual bool Close() = 0;
  /// The position of the next byte to be written.
  virtual std::uint64_t GetPosition() = 0;
  /// Moves the next write to `position`; false when the sink cannot go there.
  virtual bool Seek(std::uint64_t position) = 0;
  /// The number of bytes the sink holds.
  virtual std::uint64_t GetSize() = 0;

  IDataOutput();
  IDataOutput(const IDataOutput&);
  IDataOutput& operator=(const IDataOutput&);
};

}  // namespace Core
}  // namespace Zelvan
