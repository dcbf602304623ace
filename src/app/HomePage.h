#pragma once

#include "pagekit/PageModule.h"

// The home page: the connection status, the keyboard selector, the program
// version and the notice line. The controller writes the status and picks
// the keyboard the selector shows; this module makes and places them.
class HomePage final : public PageModule {
public:
    explicit HomePage(PageContext& context) : PageModule(context) {}

    std::string Name() const override { return "home"; }
    std::optional<PageTab> Tab() const override;
    void Build() override;
    void Place(int width, int height) override;
};
