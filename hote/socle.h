#pragma once

#include "hote/appels.h"
#include "hote/fenetre.h"
#include "hote/gestes.h"
#include "hote/hote.h"
#include "hote/presence.h"
#include "hote/reglages.h"
#include "hote/vue_web.h"
#include "plateforme/canal.h"
#include "plateforme/vie.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace korva {
struct Palette;
}

namespace hote {

// What every part of the host shares: the channel and its clock, the options, the settings file,
// the window, the web view once it is made, and whether the host or the program is ending.
struct SocleHote {
    SocleHote(plateforme::Canal &canal, OptionsHote options);

    plateforme::Canal &canal;
    plateforme::Horloge &horloge;
    OptionsHote options;
    Reglages reglages;
    std::unique_ptr<FenetreHote> fenetre = std::make_unique<FenetreHote>();
    AppelsEnCours appels;
    std::unique_ptr<VueWeb> vue;
    // Every delayed call and answer checks it: it ends with the host.
    plateforme::Vie vie;
    // The host is going: the page's requests get nothing more.
    bool fin = false;
    // The way out was taken: the page's dialogs and prints are refused until the program ends.
    bool sortie = false;
    QUrl adresseService; // the only origin the page's requests may be granted to
    PresenceVue presence{horloge, *fenetre, options.delaiReposUs};
    Gestes gestes{horloge};

    // The program writes its theme here at every change, the page's included; a first run reads
    // the contract's default, as the program does.
    bool themeClair() const;
    const korva::Palette &paletteCourante() const;
    // Asks the user whether the page may do something; never blocks: `suite` gets the answer.
    void demanderAccord(const QString &question, std::function<void(bool)> suite);
};

} // namespace hote
