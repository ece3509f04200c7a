#pragma once

/// Marks a class, function or object as part of the library's exported interface.
#define ZELVAN_API __attribute__((visibility("default")))
