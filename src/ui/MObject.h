#pragma once

#include "base/Text.h"

// The root of the UI library's objects: every object knows its class name,
// the name dialogs create controls by.
class MObject {
public:
    virtual ~MObject() = default;
    virtual Text GetClass() const = 0;
};
