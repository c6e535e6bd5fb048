#pragma once

#include "hote/reglages.h"
#include "hote/telechargements.h"
#include "hote/vue_web.h"
#include "plateforme/canal.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;

namespace hote {

class Spouleur;

struct OptionsHote {
    QString fichierReglages;   // the settings file
    QString dossierDonnees;    // the web profile's storage
    QString dossierCache;
    QString composant;         // the web view component, a library name without its suffix
    // Stands in for the component when set (tests of the host without the web engine).
    std::function<VueWeb *(const ParametresVue &, SuiviVue &, QWidget *parent)> fabrique;

    // How long the view stays live under our screens after a load, before it rests.
    qint64 delaiReposUs = 10'000'000;
    // A script with no answer by then gets nothing, and its page is taken for hung.
    qint64 delaiScriptUs = 30'000'000;
    // A load that reports nothing by then is stopped and counts as a network failure.
    qint64 delaiChargementUs = 30'000'000;
    // The retry after a renderer's death waits this long, twice as long after each further death
    // in a row (up to eight times as long).
    qint64 delaiApresRenduMortUs = 2'000'000;

    // Where the page's downloads are saved (made when missing).
    QString dossierTelechargements;
    // How long the downloads panel stays after the last one ended.
    qint64 delaiPanneauUs = 8'000'000;
    // Reads the free space of the disk that holds a folder (the system's reading when not set).
    std::function<EspaceDisque(const QString &dossier)> espaceDisque;
    // The D-Bus bus the notifications go to (the session bus when empty).
    QString busNotifications;
    // Stands in for the print card when set (tests of the host). Must not block: it calls `suite`
    // later with whether to print on `imprimante`.
    std::function<void(QPrinter *imprimante, QWidget *parent, std::function<void(bool)> suite)> dialogueImpression;
    // The print spooler the printers come from (the system's CUPS when not set).
    std::shared_ptr<Spouleur> spouleur;
    // Asks the user whether the page may use a device or save files unasked (our own dialog when
    // not set). Must not block: it calls `suite` later with the answer.
    std::function<void(const QString &question, QWidget *parent, std::function<void(bool)> suite)> dialoguePermission;
    // Ends the program once the way out was taken (closing the window, Ctrl+Q), every loop
    // included, even those a page's dialog runs (QCoreApplication::quit() when not set).
    std::function<void()> quitter;

    static OptionsHote depuisEnvironnement();
};

class FenetreHote;

// The native runner behind the channel "korvalune/fenetre": the OS window, the web view and the
// settings file. The program reaches it only through the channel. Timers run on the channel's clock.
class Hote {
public:
    Hote(plateforme::Canal &canal, OptionsHote options);
    ~Hote();
    Hote(const Hote &) = delete;
    Hote &operator=(const Hote &) = delete;

    // Process-wide settings needed before the application object exists.
    static void preparerProcessus();

    // The program's root widget, below the web view.
    void installerProgramme(QWidget *racine);
    // Shows the window where and as the user left it last time.
    void montrer();
    // `suite` runs once the window's first frame is out (its plain background, in the theme kept
    // last time), or after a few seconds if the window is never shown (started minimised): what
    // the first frame does not show is made after it.
    void apresPremiereImage(std::function<void()> suite);
    // Brings the window to the front, out of the taskbar if it was minimised.
    void ramener();
    QWidget *fenetre() const;
    // The downloads panel, once a download was asked for.
    PanneauTelechargements *telechargements() const;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};

} // namespace hote
