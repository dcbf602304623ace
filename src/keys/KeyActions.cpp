/*
 * Forwards key assignment reads, writes and limit checks to the profile database, presetting the
 * key's identity on a record before each lookup.
 */
#include "keys/KeyActions.h"

#include "keys/KeyLimits.h"
#include "store/ProfileDatabase.h"

int KeyActions::Save(const KeyAction& action)
{
    return db_.SaveKeyAction(action);
}

KeyAction KeyActions::Get(int32_t profile, int32_t layer, int32_t keyCode)
{
    // The identity is set before the lookup, so a key without a row still comes back naming its
    // profile, layer and key code.
    KeyAction action;
    action.profile = profile;
    action.fn_layer = layer;
    action.key_code = keyCode;
    db_.GetKeyAction(profile, layer, keyCode, action);
    return action;
}

std::vector<KeyAction> KeyActions::List(int32_t profile, int32_t layer)
{
    std::vector<KeyAction> list;
    db_.ListKeyActions(profile, layer, list);
    return list;
}

void KeyActions::ClearProfile(int32_t profile)
{
    db_.ClearProfileKeyActions(profile);
}

bool KeyActions::Fits(int32_t profile, int32_t layer, int32_t kind)
{
    // Kinds with no limit group skip reading the layer's rows.
    if (LimitGroupOf(kind) == KeyLimitGroup::None)
        return true;
    return AssignmentFits(List(profile, layer), kind);
}

OtherKeySave KeyActions::SaveOther(const KeyAction& action, const Text& description, const Text& parameter)
{
    return db_.SaveOtherKeyAction(action, description, parameter);
}

KeyOtherData KeyActions::OtherData(int32_t id)
{
    KeyOtherData data;
    data.id = id;
    db_.GetKeyOtherData(id, data.description, data.parameter, data.type);
    return data;
}
