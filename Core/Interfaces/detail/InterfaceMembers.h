#pragma once

// Interfaces hold no data: their exported special members copy nothing.
#define ZELVAN_INTERFACE_MEMBERS(Class)            \
  Class::Class() = default;                        \
  Class::Class(const Class&) = default;            \
  Class& Class::operator=(const Class&) = default; \
  Class::~Class() = default
