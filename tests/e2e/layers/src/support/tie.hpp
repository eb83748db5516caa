// The tie names two headers of ui, not the folder.
#include "ui/strings_template.hpp"
#include "ui/text_getter.hpp"
