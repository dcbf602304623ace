#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a caller outside the window may read and change: the same models and
// worker tasks the pages use, behind calls that never wait for the keyboard.
// A write returns once it is stored and its send is queued; a read answers
// from the models. All calls are made on the UI thread.

enum class ControlError {
    None,
    NoKeyboard,    // the call needs a connected keyboard
    NoSuchProfile, // the profile id names no profile
    InvalidValue,  // a value outside what the keyboard or the call accepts
    Failed,        // the store or a file refused the change
};

// The error's D-Bus name suffix: "NoKeyboard", ...; empty for None.
const char* ControlErrorName(ControlError error);

struct ControlResult {
    ControlError error = ControlError::None;
    std::string message; // for a person; empty on success

    bool Ok() const { return error == ControlError::None; }
    static ControlResult Fail(ControlError error, std::string message) { return {error, std::move(message)}; }
};

// A profile id or light mode number with its display name (UTF-8).
struct NamedNumber {
    int32_t number = 0;
    std::string name;
    bool operator==(const NamedNumber&) const = default;
};

struct ControlState {
    std::string keyboard; // the selected keyboard's name; empty when none is connected
    bool connected = false;
    std::vector<NamedNumber> profiles;
    int32_t currentProfile = 0;
    std::vector<NamedNumber> lightModes; // the modes the selected keyboard is offered
    int32_t lightMode = 0;
    int32_t brightness = 0;
    int32_t speed = 0;
    bool operator==(const ControlState&) const = default;
};

class KeyboardControl {
public:
    virtual ~KeyboardControl() = default;

    virtual ControlState State() = 0;

    // As choosing the profile in the list: made active and current, its key
    // map uploaded.
    virtual ControlResult SetCurrentProfile(int32_t id) = 0;
    // As the lighting page: stored, then sent; values outside the layout's
    // range are refused.
    virtual ControlResult SetLightMode(int32_t mode) = 0;
    virtual ControlResult SetBrightness(int32_t value) = 0;
    virtual ControlResult SetSpeed(int32_t value) = 0;

    // Paths are absolute (UTF-8).
    virtual ControlResult ExportProfile(int32_t id, const std::string& path) = 0;
    // The new profile becomes current and is uploaded; id receives it.
    virtual ControlResult ImportProfile(const std::string& path, int32_t& id) = 0;

    virtual void Show() = 0;
    // The desktop reports the focused application's id; profiles that list
    // it follow. Empty: no application has the focus. An overlong id or one
    // with control characters is refused (InvalidValue).
    virtual ControlResult ApplicationFocused(const std::string& applicationId) = 0;
};
