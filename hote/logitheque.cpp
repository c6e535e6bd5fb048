/*
 * Offers the user a way to get a missing component back and reports which way was taken.
 * reparerComposant asks schemaPrisEnCharge whether an installed application handles appstream
 * addresses, a question settled by reading the desktop's own files through valeurs. If none does,
 * or if opening the address fails, the reinstalling command goes to the clipboard instead.
 * brancherReparation exposes this on a channel, and debrancherReparation takes it away again.
 */
#include "hote/logitheque.h"

#include "contrat/canal_fenetre.h"
#include "plateforme/canal.h"
#include "plateforme/trace.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#ifndef KORVA_IDENTIFIANT_APPSTREAM
#error "KORVA_IDENTIFIANT_APPSTREAM comes from the installation's metainfo"
#endif

namespace hote {

namespace {

// Attaching and detaching both use this one name, so they cannot drift apart.
const QString methode = contrat::methode::reparerComposant;

// The value of `cle` in the sections `sections` of a desktop-entry style file.
QStringList valeurs(const QString &chemin, const QStringList &sections, const QString &cle)
{
    QFile fichier(chemin);
    // A missing file gives the same empty list as a missing key; callers count on it, since they
    // try a mimeapps.list in every folder.
    if (!fichier.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList trouvees;
    bool dedans = false;
    QTextStream flot(&fichier);
    // A damaged or huge file is read no further than a desktop's file ever is.
    for (int n = 0; n < 10'000 && !flot.atEnd(); ++n) {
        // With the loop's limit this bounds the reading to 10,000 times 4096 characters.
        const QString ligne = flot.readLine(4096).trimmed();
        if (ligne.startsWith(u'[')) {
            // "[Desktop Entry]" becomes "Desktop Entry"; any other header closes the section.
            dedans = sections.contains(ligne.mid(1, ligne.size() - 2));
            continue;
        }
        if (!dedans)
            continue;
        // Above 0 rules out both a line without "=" and one with an empty key. "MimeType=a/b;c/d;"
        // adds "a/b" and "c/d"; a repeated key adds to the list.
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal > 0 && ligne.left(egal).trimmed() == cle)
            trouvees << ligne.mid(egal + 1).split(u';', Qt::SkipEmptyParts);
    }
    return trouvees;
}

bool applicationInstallee(const QString &nom)
{
    // A name with a slash could lead outside the applications folders. A mimeapps.list may still
    // name an application since removed, hence the look on disk.
    return !nom.contains(u'/') && nom.endsWith(QLatin1String(".desktop"))
        && !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, nom).isEmpty();
}

} // namespace

bool schemaPrisEnCharge(const QString &schema)
{
    const QString type = QStringLiteral("x-scheme-handler/") + schema;
    // The user's and the system's choices, then what each installed application declares.
    QStringList listes;
    for (const QString &dossier : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        listes << dossier + QStringLiteral("/mimeapps.list");
    for (const QString &dossier : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        listes << dossier + QStringLiteral("/mimeapps.list");
    // These few lists come first because the scan below opens each desktop file in turn.
    for (const QString &liste : listes)
        for (const QString &nom :
             valeurs(liste, {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}, type))
            if (applicationInstallee(nom.trimmed()))
                return true;
    for (const QString &dossier : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir applications(dossier);
        for (const QString &nom : applications.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            const QString chemin = applications.filePath(nom);
            // valeurs has split the list, so whole types are compared and a longer scheme starting
            // with the same letters does not match. Hidden=true marks an entry as deleted.
            if (valeurs(chemin, {QStringLiteral("Desktop Entry")}, QStringLiteral("MimeType")).contains(type)
                && !valeurs(chemin, {QStringLiteral("Desktop Entry")}, QStringLiteral("Hidden"))
                        .contains(QStringLiteral("true")))
                return true;
        }
    }
    return false;
}

QString commandeReinstallation() { return QStringLiteral("sudo apt install --reinstall korvalune"); }

Reparation reparerComposant()
{
    // The address is only opened once a handler is known; a false from openUrl still leads to the
    // clipboard.
    if (schemaPrisEnCharge(QStringLiteral("appstream"))
        && QDesktopServices::openUrl(QUrl(QStringLiteral("appstream://" KORVA_IDENTIFIANT_APPSTREAM)))) {
        plateforme::tracer(QStringLiteral("reparation logitheque"));
        return Reparation::logitheque;
    }
    // This replaces what the user had on the clipboard, and needs a running QGuiApplication.
    QGuiApplication::clipboard()->setText(commandeReinstallation());
    plateforme::tracer(QStringLiteral("reparation commande"));
    return Reparation::commande;
}

void brancherReparation(plateforme::Canal &canal)
{
    // The lambda captures nothing, so the coroutine depends on no closure staying alive. The
    // request's argument is ignored.
    canal.definirGestionnaireHote(methode, [](QVariant) -> QCoro::Task<QVariant> {
        co_return QString(reparerComposant() == Reparation::logitheque ? contrat::reparation::logitheque
                                                                        : contrat::reparation::commande);
    });
}

void debrancherReparation(plateforme::Canal &canal) { canal.retirerGestionnaireHote(methode); }

} // namespace hote
