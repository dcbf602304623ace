/*
 * Turns a ControlError into the suffix of its D-Bus error name.
 */
#include "service/KeyboardControl.h"

const char* ControlErrorName(ControlError error)
{
    switch (error) {
    case ControlError::None: return "";
    case ControlError::NoKeyboard: return "NoKeyboard";
    case ControlError::NoSuchProfile: return "NoSuchProfile";
    case ControlError::InvalidValue: return "InvalidValue";
    case ControlError::Failed: return "Failed";
    }
    // A value outside the enumerators still gets a name.
    return "Failed";
}
