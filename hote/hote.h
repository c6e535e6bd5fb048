#pragma once

#include "hote/reglages.h"
#include "plateforme/canal.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace hote {

struct OptionsHote {
    QString fichierReglages;   // the settings file
    QString dossierDonnees;    // the web profile's storage
    QString dossierCache;
    static OptionsHote depuisEnvironnement();
};

class FenetreHote;

// The native runner behind the channel "korvalune/fenetre": the OS window, the web view and the
// settings file. The program reaches it only through the channel.
class Hote {
public:
    Hote(plateforme::Canal &canal, OptionsHote options);
    ~Hote();

    // Process-wide settings needed before the application object exists.
    static void preparerProcessus();

    // The program's root widget, below the web view.
    void installerProgramme(QWidget *racine);
    void montrer();
    QWidget *fenetre() const;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};

} // namespace hote
