// The award-text pool lives beside the view it pools.
#pragma once

#include "ui/award_effect.hpp"
