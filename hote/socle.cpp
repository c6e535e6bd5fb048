/*
 * Sets up the host's shared state and answers from it: the palette follows the theme setting, read
 * again at each call.
 */
#include "hote/socle.h"

#include "contrat/canal_fenetre.h"
#include "hote/dialogue_page.h"
#include "hote/permissions.h"

namespace hote {

// The settings path is read from `this->options`, because the parameter of the same name has
// already been moved from.
SocleHote::SocleHote(plateforme::Canal &canal, OptionsHote options)
    : canal(canal), horloge(canal.horloge()), options(std::move(options)), reglages(this->options.fichierReglages),
      appels(horloge)
{
}

bool SocleHote::themeClair() const { return contrat::theme::estClair(reglages.lire(contrat::cle::theme)); }

const korva::Palette &SocleHote::paletteCourante() const { return korva::paletteDe(themeClair()); }

void SocleHote::demanderAccord(const QString &question, std::function<void(bool)> suite)
{
    if (options.dialoguePermission)
        options.dialoguePermission(question, fenetre.get(), std::move(suite));
    else
        dialoguePermission(question, fenetre.get(), std::move(suite), &paletteCourante());
}

} // namespace hote
