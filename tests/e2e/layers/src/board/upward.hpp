// An upward reach: the model may not know the UI.
#include "common/log.hpp"
#include "ui/ui_manager.hpp"
