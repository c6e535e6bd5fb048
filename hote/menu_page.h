#pragma once

// The program's own menu over the shop page and its pop-ups: French, in the theme, built from what
// the user asked it on. Never the engine's (back, reload, view source, save page, new window).

#include "hote/vue_web.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QMenu;
class QWidget;

namespace korva {
struct Palette;
}

namespace hote {

struct SocleHote;

// What the menu's entries do once chosen.
struct ActionsMenuPage {
    std::function<void(ActionMenu)> executer;
    std::function<void(const QString &mot)> remplacerMot;
    std::function<void(const QUrl &lien)> ouvrirLien;
};

// The menu for `demande`, or none when nothing of it applies: in a field the spelling suggestions
// (five at most) then the editing entries; elsewhere the link's, the image's and the selection's.
QMenu *creerMenuPage(const DemandeMenu &demande, const korva::Palette &palette, ActionsMenuPage actions,
                     QWidget *parent);

// The host's part: shows the menu the page's views ask for, one at a time, while their page is
// shown; the engine does what was chosen, and only the user's click takes a link outside.
class MenuPage {
public:
    // `geste` counts the click in the menu as the user's gesture in the page; `ouvrirLien` takes an
    // address outside by the same rules as the page's own links.
    MenuPage(SocleHote &socle, std::function<void()> geste, std::function<void(const QUrl &)> ouvrirLien);
    MenuPage(const MenuPage &) = delete;
    MenuPage &operator=(const MenuPage &) = delete;
    ~MenuPage();

    void demande(const DemandeMenu &demande, QWidget *vue);
    // Takes the menu down, if one is up (the page covered, the host going).
    void fermer();

private:
    SocleHote &socle;
    std::function<void()> geste;
    std::function<void(const QUrl &)> ouvrirLien;
    QPointer<QMenu> ouvert;
};

} // namespace hote
