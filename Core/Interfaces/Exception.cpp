#include "Core/Interfaces/Exception.h"

namespace Zelvan {

// Moving is copying: the source keeps its text, tags and location, as boost::exception shares
// its error-info container between copies anyway.
#define ZELVAN_DEFAULT_MEMBERS(Class)                                                    \
  Class::Class(const Class&) = default;                                                  \
  Class::Class(Class&& other) : Class(static_cast<const Class&>(other)) {}               \
  Class& Class::operator=(const Class&) = default;                                       \
  Class& Class::operator=(Class&& other) { return *this = static_cast<const Class&>(other); } \
  Class::~Class() = default

Exception::Exception() = default;
Exception::Exception(const Exception&) = default;
Exception::Exception(Exception&& other) : Exception(static_cast<const Exception&>(other)) {}
Exception::~Exception() = default;

// Every class of the family assigns its two roots only through here. The guard matters:
// boost::exception drops its own container before it takes the source's, so an object that
// alone holds its tags would free them on self-assignment and then use them.
Exception& Exception::operator=(const Exception& other) {
  if (this != &other) {
    std::exception::operator=(other);
    boost::exception::operator=(other);
  }
  return *this;
}
Exception& Exception::operator=(Exception&& other) {
  return *this = static_cast<const Exception&>(other);
}

namespace Core {

#define ZELVAN_DEFAULT_CLASS(Class) \
  Class::Class() = default;         \
  ZELVAN_DEFAULT_MEMBERS(Class)

ZELVAN_DEFAULT_CLASS(CoreException);
ZELVAN_DEFAULT_CLASS(IOException);
ZELVAN_DEFAULT_CLASS(IONotReadyException);
ZELVAN_DEFAULT_CLASS(JsonException);
ZELVAN_DEFAULT_CLASS(PropertyException);
ZELVAN_DEFAULT_CLASS(ChildNameIsNotFound);
ZELVAN_DEFAULT_CLASS(ComparedPropertiesHaveDifferentTypes);
ZELVAN_DEFAULT_CLASS(IndexIsOutOfBound);
ZELVAN_DEFAULT_CLASS(MethodIsNotApplicable);
ZELVAN_DEFAULT_CLASS(WrongTypeIsRequested);
ZELVAN_DEFAULT_CLASS(ComputingResourceException);
ZELVAN_DEFAULT_CLASS(NotEnoughResource);

MemoryException::MemoryException(const std::string& description, unsigned long long blockSize) {
  *this << boost::error_info<TagDescription, std::string>(description)
        << boost::error_info<TagBlockSize, unsigned long long>(blockSize);
}
ZELVAN_DEFAULT_MEMBERS(MemoryException);

}  // namespace Core
}  // namespace Zelvan
