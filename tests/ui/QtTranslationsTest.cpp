/*
 * Checks that a QtTranslations object makes Qt's own texts (a standard Cancel button and the file
 * dialog's Open label) follow the interface language, and that they revert when the language
 * changes back or the object is destroyed.
 */
#include "ui/QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

// Builds a throwaway button box on each call, so the text read is whatever translation is
// installed at that moment.
QString CancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

// Qt's file dialogs and standard buttons speak the interface language, and
// switch back with it.
TEST(QtTranslations, QtTextsFollowTheInterfaceLanguage)
{
    const QString english = CancelText();
    const QString openEnglish = QCoreApplication::translate("QFileDialog", "&Open");
    {
        QtTranslations translations;
        ASSERT_TRUE(translations.Apply(2052)) << "Qt's Chinese translation is installed";
        EXPECT_NE(CancelText(), english);
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "&Open"), openEnglish);
        // Apply(1033) is expected to return false, yet the untranslated texts must still come
        // back.
        EXPECT_FALSE(translations.Apply(1033));
        EXPECT_EQ(CancelText(), english);
        ASSERT_TRUE(translations.Apply(2052));
        EXPECT_NE(CancelText(), english);
    }
    EXPECT_EQ(CancelText(), english) << "the translation goes with its owner";
}

} // namespace
