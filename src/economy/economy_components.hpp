// Registers the economy's scene components under their type names.
#pragma once

namespace economy {

void RegisterEconomyComponents();

}  // namespace economy
