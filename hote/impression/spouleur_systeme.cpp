// The system's spooler from a module of its own, loaded at its first use off the window's thread:
// the print client library and the dozen libraries it links are not loaded before the first frame.

#include "hote/impression/spouleur.h"

#include <QLibrary>

#include <mutex>

namespace hote {

namespace {

const QString sansModule = QStringLiteral("L’impression n’est pas disponible : un fichier du programme manque. Réinstallez KorvaLune.");

class SpouleurDiffere final : public Spouleur {
public:
    explicit SpouleurDiffere(QString module) : module(std::move(module)) {}

    std::vector<Imprimante> imprimantes() override
    {
        Spouleur *s = reel();
        return s ? s->imprimantes() : std::vector<Imprimante>{};
    }
    EtatImprimante etat(const QString &nom) override
    {
        Spouleur *s = reel();
        return s ? s->etat(nom) : EtatImprimante{nom, sansModule};
    }
    Envoi envoyer(const QString &nom, const QString &libelle, const QString &pdf, const QString &titre,
                  const QString &papier, int copies) override
    {
        Spouleur *s = reel();
        return s ? s->envoyer(nom, libelle, pdf, titre, papier, copies) : Envoi{0, sansModule};
    }
    FaitsTravail suivre(const QString &nom, int travail) override
    {
        Spouleur *s = reel();
        if (s)
            return s->suivre(nom, travail);
        FaitsTravail faits;
        faits.reponse = FaitsTravail::Reponse::inconnu;
        return faits;
    }
    void retirer(const QString &nom, int travail) override
    {
        if (Spouleur *s = reel())
            s->retirer(nom, travail);
    }

private:
    Spouleur *reel()
    {
        std::call_once(charge, [this] {
            // Never unloaded: the spooler it makes lives as long as the program.
            QLibrary bibliotheque(module);
            using Fabrique = Spouleur *(*)();
            if (const auto fabrique = reinterpret_cast<Fabrique>(bibliotheque.resolve("korva_spouleur_cups")))
                spouleur.reset(fabrique());
        });
        return spouleur.get();
    }

    QString module;
    std::once_flag charge;
    std::unique_ptr<Spouleur> spouleur;
};

} // namespace

std::shared_ptr<Spouleur> spouleurSysteme(const QString &module) { return std::make_shared<SpouleurDiffere>(module); }

} // namespace hote
