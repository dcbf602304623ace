/*
 * Builds the one Manager on first use and fills its control registry with a factory for each
 * control class, keyed by that class's kClassName. Skin file names are joined onto the skin folder
 * with their separators normalized. The list of open windows is read and changed only under
 * windowsMutex_, and GetWindows hands out a copy. The free function at the end waits on the
 * manager's call queue.
 */
#include "ui/Manager.h"

#include "ui/CArea.h"
#include "ui/CCheckButton.h"
#include "ui/CGifPicture.h"
#include "ui/CImageButton.h"
#include "ui/CRadioButton.h"
#include "ui/CDeviceCtrl.h"
#include "ui/CRecordList.h"
#include "ui/DListBox.h"
#include "ui/KeyboardCtrl.h"
#include "ui/KeyFuncControl.h"
#include "ui/MButton.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MIcon.h"
#include "ui/MTextArea.h"
#include "ui/MPicture.h"
#include "ui/MSlider.h"
#include "ui/MTabCtrl.h"
#include "ui/MTabLayout.h"
#include "ui/MText.h"
#include "ui/MWindow.h"
#include "ui/UpgradeButton.h"

#include <algorithm>

namespace {

// Registers, under T::kClassName, a factory that makes a default-constructed T, so a control can
// be created from its class name alone.
template <typename T>
void RegisterClass(ControlRegistry& registry)
{
    registry.Register(T::kClassName, [] { return std::make_unique<T>(); });
}

} // namespace

Manager& Manager::Instance()
{
    // A function-local static is built once, on the first call, and C++ makes concurrent first
    // calls wait for that one construction.
    static Manager manager;
    return manager;
}

Manager::Manager()
{
    RegisterClass<MText>(controls_);
    RegisterClass<MButton>(controls_);
    RegisterClass<CImageButton>(controls_);
    RegisterClass<MPicture>(controls_);
    RegisterClass<CArea>(controls_);
    RegisterClass<MComboBox>(controls_);
    RegisterClass<MEdit>(controls_);
    RegisterClass<MIcon>(controls_);
    RegisterClass<MTextArea>(controls_);
    RegisterClass<CCheckButton>(controls_);
    RegisterClass<CRadioButton>(controls_);
    RegisterClass<MSlider>(controls_);
    RegisterClass<MTabCtrl>(controls_);
    RegisterClass<MTabLayout>(controls_);
    RegisterClass<CGifPicture>(controls_);
    RegisterClass<DListBox>(controls_);
    RegisterClass<CDeviceCtrl>(controls_);
    RegisterClass<UpgradeButton>(controls_);
    RegisterClass<KeyboardCtrl>(controls_);
    RegisterClass<KeyFuncControl>(controls_);
    RegisterClass<CRecordList>(controls_);
}

void Manager::SetSkinFolder(const Text& folder)
{
    skinFolder_ = folder;
}

const Text& Manager::GetSkinFolder() const
{
    return skinFolder_;
}

Text Manager::GetTheme() const
{
    // The theme is fixed: Manager has no member that changes it.
    return u"dark";
}

Text Manager::SkinPath(const Text& file) const
{
    Text path = skinFolder_;
    // Example: folder F/ and file \a\\b.png. Every backslash becomes '/', and a '/' that arrives
    // while the path already ends in '/' is skipped, so the result is F/a/b.png. With an empty
    // folder, a leading separator is kept.
    for (char16_t c : file) {
        if (c == u'\\')
            c = u'/';
        if (c == u'/' && !path.empty() && path.back() == u'/')
            continue;
        path.push_back(c);
    }
    return path;
}

void Manager::AddWindow(MWindow* window)
{
    std::lock_guard lock(windowsMutex_);
    windows_.push_back(window);
}

void Manager::RemoveWindow(MWindow* window)
{
    std::lock_guard lock(windowsMutex_);
    std::erase(windows_, window);
}

MWindow* Manager::FindWindowByTitle(const Text& title) const
{
    std::lock_guard lock(windowsMutex_);
    // Windows are appended as they open and the search runs from the end, so the newest window
    // with that title wins.
    const auto it = std::find_if(windows_.rbegin(), windows_.rend(),
                                 [&](const MWindow* w) { return w->GetTitle() == title; });
    return it == windows_.rend() ? nullptr : *it;
}

std::vector<MWindow*> Manager::GetWindows() const
{
    std::lock_guard lock(windowsMutex_);
    return windows_;
}

bool WaitServingUiCalls(const std::function<bool()>& done, int timeoutMs)
{
    return Manager::Instance().Calls().Wait(done, timeoutMs);
}
