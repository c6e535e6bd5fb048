// The toolkit's own texts in the desktop's language: a native field's standard menu, opened with
// a right click, speaks French on a French desktop; and the engine is told the same language.
#include "hote/traductions.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

void retirerTraductions()
{
    for (QTranslator *t : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

// The entries of the menu the field opens on a right click, without their accelerator marks.
QStringList menuDuChamp()
{
    QLineEdit champ;
    champ.setText(QStringLiteral("Pagne wax"));
    champ.show();
    champ.activateWindow();
    QApplication::setActiveWindow(&champ);
    if (!QTest::qWaitForWindowActive(&champ))
        return {QStringLiteral("pas de fenetre active")};
    champ.setFocus();
    champ.selectAll();
    // A right click as the window system gives it: the window makes the menu request of it.
    QTest::mouseClick(champ.windowHandle(), Qt::RightButton, {}, champ.rect().center());
    QStringList entrees;
    if (!QTest::qWaitFor([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, 5000))
        return {QStringLiteral("pas de menu")};
    if (QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                entrees << action->text().section(u'\t', 0, 0).remove(u'&');
        menu->close();
    }
    return entrees;
}

TEST(Traductions, LeMenuDUnChampSuitLaLangueDuBureau)
{
    struct Cas {
        QLocale langue;
        QStringList attendues;
        QString fichier; // the toolkit's translation loaded, if any
    };
    const std::vector<Cas> cas = {
        {QLocale(QLocale::French, QLocale::France),
         {QStringLiteral("Annuler"), QStringLiteral("Rétablir"), QStringLiteral("Couper"), QStringLiteral("Copier"),
          QStringLiteral("Coller"), QStringLiteral("Supprimer"), QStringLiteral("Tout sélectionner")},
         QStringLiteral("qtbase_fr.qm")},
        {QLocale(QLocale::French, QLocale::Belgium), {QStringLiteral("Copier")}, QStringLiteral("qtbase_fr.qm")},
        {QLocale(QLocale::German, QLocale::Germany), {QStringLiteral("Kopieren")}, QStringLiteral("qtbase_de.qm")},
        {QLocale(QLocale::English, QLocale::UnitedStates), {QStringLiteral("Copy")}, {}},
        {QLocale::c(), {QStringLiteral("Copy")}, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.langue.name().toStdString());
        const QStringList chargees = hote::chargerTraductions(c.langue);
        if (!c.fichier.isEmpty()) {
            ASSERT_FALSE(chargees.isEmpty());
            EXPECT_TRUE(chargees.first().endsWith(u'/' + c.fichier)) << chargees.join(u' ').toStdString();
        }
        const QStringList menu = menuDuChamp();
        for (const QString &entree : c.attendues)
            EXPECT_TRUE(menu.contains(entree)) << entree.toStdString() << " in " << menu.join(u',').toStdString();
        retirerTraductions();
    }
}

TEST(Traductions, LeMoteurParleLaLangueDuBureauSaufAvisContraire)
{
    const QByteArray avant = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    struct Cas {
        QByteArray options;
        QLocale langue;
        QByteArray attendues;
    };
    const std::vector<Cas> cas = {
        {{}, QLocale(QLocale::French, QLocale::France), "--lang=fr-FR"},
        {"--log-level=3", QLocale(QLocale::French, QLocale::Canada), "--log-level=3 --lang=fr-CA"},
        {{}, QLocale::c(), "--lang=en-US"},
        {"--lang=de", QLocale(QLocale::French, QLocale::France), "--lang=de"},
    };
    for (const Cas &c : cas) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", c.options);
        hote::langueDuMoteur(c.langue);
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), c.attendues);
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", avant);
}

} // namespace
