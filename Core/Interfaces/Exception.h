#pragma once

// The library's exception classes and the error-info tags they carry.
// Implemented in Exception.cpp; the library throws them through detail/Throw.h.

#include <exception>
#include <string>

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>

#include "Core/Interfaces/Export.h"
#include "Core/Interfaces/PropertyTypes.h"

namespace Zelvan {

/// Tag of a free text that describes the failure.
struct TagDescription {};
/// Tag of the call-stack text taken when the exception was thrown.
struct TagCallStack {};

/// Root of the library's exceptions: a standard exception that carries its details as tags.
class ZELVAN_API Exception : public virtual std::exception, public virtual boost::exception {
 public:
  Exception();
  Exception(const Exception&);
  Exception(Exception&&);
  Exception& operator=(const Exception&);
  Exception& operator=(Exception&&);
  ~Exception() override;
};

namespace Core {

// Every class of the family exports its special members so hosts can copy and destroy them.
#define ZELVAN_EXCEPTION_MEMBERS(Class) \
  Class();                              \
  Class(const Class&);                  \
  Class(Class&&);                       \
  Class& operator=(const Class&);       \
  Class& operator=(Class&&);            \
  ~Class() override

/// Common base of the library's core exceptions.
class ZELVAN_API CoreException : public virtual Zelvan::Exception {
 public:
  ZELVAN_EXCEPTION_MEMBERS(CoreException);
};

/// Input/output failure.
class ZELVAN_API IOException : public virtual CoreException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(IOException);
};

/// Input/output attempted on something that is not ready.
class ZELVAN_API IONotReadyException : public virtual IOException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(IONotReadyException);
};

/// Memory failure; carries the description and the size of the block concerned.
class ZELVAN_API MemoryException : public virtual CoreException {
 public:
  /// Tag of the block size given to the constructor.
  struct TagBlockSize {};

  MemoryException(const std::string& description, unsigned long long blockSize);
  MemoryException(const MemoryException&);
  MemoryException(MemoryException&&);
  MemoryException& operator=(const MemoryException&);
  MemoryException& operator=(MemoryException&&);
  ~MemoryException() override;
};

/// Failure while reading JSON text.
class ZELVAN_API JsonException : public virtual CoreException {
 public:
  /// Tag of what went wrong while reading.
  struct TagParseError {};

  ZELVAN_EXCEPTION_MEMBERS(JsonException);
};

/// Misuse of a Property.
class ZELVAN_API PropertyException : public virtual CoreException {
 public:
  struct TagMethodName {};         ///< Property operation that cannot be applied.
  struct TagPropertyName {};       ///< Name of the Property concerned.
  struct TagPropertyType {};       ///< Type code of the Property concerned.
  struct TagRequestedType {};      ///< Type code a typed getter asked for.
  struct TagOtherPropertyType {};  ///< Type code of the other Property of a comparison.
  struct TagRequestedChildName {}; ///< Child name asked for and not found.
  struct TagChildCount {};         ///< Number of children of the Property concerned.
  struct TagRequestedChildIndex {};///< Child index asked for.

  ZELVAN_EXCEPTION_MEMBERS(PropertyException);
};

/// A child of the requested name does not exist.
class ZELVAN_API ChildNameIsNotFound : public PropertyException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(ChildNameIsNotFound);
};

/// Two Properties of different types were compared.
class ZELVAN_API ComparedPropertiesHaveDifferentTypes : public PropertyException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(ComparedPropertiesHaveDifferentTypes);
};

/// A child index past the last child was requested.
class ZELVAN_API IndexIsOutOfBound : public PropertyException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(IndexIsOutOfBound);
};

/// The operation does not apply to a Property of this type.
class ZELVAN_API MethodIsNotApplicable : public PropertyException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(MethodIsNotApplicable);
};

/// A typed getter asked for another type than the Property holds.
class ZELVAN_API WrongTypeIsRequested : public PropertyException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(WrongTypeIsRequested);
};

/// Failure of a computing resource.
class ZELVAN_API ComputingResourceException : public virtual CoreException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(ComputingResourceException);
};

/// A computing resource has not enough capacity.
class ZELVAN_API NotEnoughResource : public ComputingResourceException {
 public:
  ZELVAN_EXCEPTION_MEMBERS(NotEnoughResource);
};

#undef ZELVAN_EXCEPTION_MEMBERS

}  // namespace Core
}  // namespace Zelvan
