#pragma once

// The one macro that marks what libzelvan.so exports; everything else is hidden.

/// Marks a class, function or object as part of the library's exported interface.
#define ZELVAN_API __attribute__((visibility("default")))
