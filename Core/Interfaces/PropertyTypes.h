#pragma once

// The type codes of Property values, on their own so that the exceptions can include them
// without the tree. Declarations only: nothing to implement.

namespace Zelvan {

/// Type codes of a Property value.
enum PropertyTypes : int {
  Empty = 0,
  Bool = 1,
  Double = 2,
  Int64 = 3,
  String = 4,
  Ratio = 5,
  Array = 6,
};

}  // namespace Zelvan
