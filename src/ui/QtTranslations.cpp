/*
 * Keeps at most one QTranslator for Qt's own texts installed in the application, chosen by
 * language id through a fixed table.
 */
#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The locale of Qt's translation files for a language id; empty for English
// and for languages Qt is not translated into here.
QString QtLocaleOf(int32_t languageId)
{
    switch (languageId) {
    case 2052: return QStringLiteral("zh_CN");
    default: return {};
    }
}

} // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    // The translator is removed from the application before the unique_ptr deletes it.
    if (installed_)
        QCoreApplication::removeTranslator(installed_.get());
}

bool QtTranslations::Apply(int32_t languageId)
{
    // Skips the work when the language is unchanged and either its translator is installed or it
    // has no locale here. A language whose load failed is tried again on the next call. Example:
    // calling Apply(2052) twice loads once, and the second call returns true.
    if (languageId == languageId_ && (installed_ || QtLocaleOf(languageId).isEmpty()))
        return installed_ != nullptr;
    languageId_ = languageId;
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
    const QString locale = QtLocaleOf(languageId);
    if (locale.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed_ = std::move(translator);
    return true;
}
