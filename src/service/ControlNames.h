#pragma once

// The program's one application id: its session-bus name, desktop entry and
// software-centre component are all named after it.
namespace control_names {
inline constexpr char kApplicationId[] = "org.orva87.Keyboard";
inline constexpr char kObjectPath[] = "/org/orva87/Keyboard";
inline constexpr char kInterface[] = "org.orva87.Keyboard1";
inline constexpr char kErrorPrefix[] = "org.orva87.Keyboard1.Error.";
} // namespace control_names
