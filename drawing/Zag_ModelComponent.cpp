#include "drawing/Zag_ModelComponent.h"

// Out of line, so that the class's virtual table lives in one object file.
Zag_ModelComponent::~Zag_ModelComponent() = default;
