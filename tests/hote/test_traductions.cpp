// The toolkit's own texts in the desktop's language: a native field's standard menu, opened with
// a right click, speaks French on a French desktop.
#include "hote/orthographe.h"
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

// Which of the built dictionaries the desktop's languages call for.
TEST(Orthographe, LesDictionnairesDesLanguesDuBureau)
{
    const QStringList construits = {QStringLiteral("en-US"), QStringLiteral("fr")};
    struct Cas {
        const char *bureau; // as hote::languesDuBureau() says it
        const char *attendues;
    };
    const std::vector<Cas> cas = {
        {"fr-FR,fr", "fr"},
        {"fr-CA,fr", "fr"},
        {"en-US,en", "en-US"},
        {"en-GB,en", "en-US"},
        {"fr,fr-FR,en,en-US", "fr,en-US"},
        {"en-us", "en-US"},
        {"de-DE,de", ""},
        {"de-DE,de,fr", "fr"},
        {"", ""},
    };
    for (const Cas &c : cas) {
        const QString bureau = QString::fromLatin1(c.bureau);
        EXPECT_EQ(hote::languesOrthographe(bureau.isEmpty() ? QStringList() : bureau.split(u','), construits)
                      .join(u','),
                  QString::fromLatin1(c.attendues))
            << c.bureau;
    }
    EXPECT_TRUE(hote::languesOrthographe({QStringLiteral("fr-FR")}, {}).isEmpty());
}

// Built with the web component only (the sanitizer build leaves it out).
#ifdef KORVA_DOSSIER_DICTIONNAIRES
TEST(Orthographe, LesDictionnairesConstruitsSontLa)
{
    // The build converts Debian's French and English dictionaries beside the program.
    const QStringList noms = hote::dictionnairesDisponibles(QStringLiteral(KORVA_DOSSIER_DICTIONNAIRES));
    EXPECT_TRUE(noms.contains(QStringLiteral("fr"))) << noms.join(u',').toStdString();
    EXPECT_TRUE(noms.contains(QStringLiteral("en-US"))) << noms.join(u',').toStdString();
}
#endif

} // namespace
