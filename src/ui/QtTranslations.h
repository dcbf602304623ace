#pragma once

#include <cstdint>
#include <memory>

class QTranslator;

// Qt's own texts (file dialogs, their overwrite question, standard buttons)
// in the interface language: Qt's translation of the language is installed
// while this object lives, and replaced when the language changes. Languages
// without a translation, and English, leave Qt's texts as Qt writes them.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs Qt's translation for the language id (2052 Simplified Chinese);
    // false when the language has none here (Qt's texts are then English).
    bool Apply(int32_t languageId);

private:
    std::unique_ptr<QTranslator> installed_;
    int32_t languageId_ = 0;
};
