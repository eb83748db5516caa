// Spacing, system headers and a header beside its user are not judged.
  #  include "support/spaced.hpp"
#include <vector>
#include "near.hpp"
#include "board/down_but_not_allowed.hpp"
