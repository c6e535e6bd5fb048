#pragma once

#include <QPointer>

class QShortcut;

namespace hote {

class BarreRecherche;
struct SocleHote;

// Finding in the shop's page: Ctrl+F opens the bar (or puts the keyboard back in its field), F3
// and Shift+F3 go to the next and the previous match while it is open. These keys are the page's,
// on and off with its other keys: over our screens and under a dialog they do nothing.
class RecherchePage {
public:
    explicit RecherchePage(SocleHote &socle);
    RecherchePage(const RecherchePage &) = delete;
    RecherchePage &operator=(const RecherchePage &) = delete;

    void activer(bool actifs);
    void ouvrir();
    // Closes the bar without the user: another document came, or our screens cover the page.
    void fermer();
    // The theme changed: an open bar takes it at once.
    void suivreTheme();
    // Once opened.
    BarreRecherche *barre() const;

private:
    void chercher(const QString &texte, bool arriere);
    void fermee();
    void activerSuivants();

    SocleHote &socle;
    QPointer<BarreRecherche> barreRecherche;
    QShortcut *ouverture = nullptr;
    QShortcut *suivant = nullptr;
    QShortcut *precedent = nullptr;
    bool actifs = false;
};

} // namespace hote
