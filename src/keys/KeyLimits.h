#pragma once

#include "store/ProfileRecords.h"

#include <span>

// The limit group an assignment counts against.
enum class KeyLimitGroup {
    None,      // no limit
    Functions, // every kind but 3 and 7: the twelve places of the remap table
    MacroSlots // kinds 3 and 7: the macro slots
};

KeyLimitGroup LimitGroupOf(int32_t kind);

// Rows of the layer already stored in the kind's group.
int CountInGroup(std::span<const KeyAction> stored, KeyLimitGroup group);

// Whether one more assignment of this kind fits beside the stored rows of the
// layer. The count includes the key being reassigned, so with twelve stored
// a thirteenth is refused even when it would replace one of the twelve.
bool AssignmentFits(std::span<const KeyAction> stored, int32_t kind);
